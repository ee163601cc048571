#pragma once
// The dice: each die a face value and four colours, the number of dice, the
// row's layout values and the two throwing settings the game applies. The
// back colour is also a die's state: white is free, yellow held. The turn,
// the computer players and the tools play on this model alone; the drawn
// dice control paints it. Its Q_INVOKABLE members are what scripts reach as
// Game.Dices, with or without a window.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVector>

#include "model/DiceCounts.h"
#include "support/ScriptCaps.h"

class clsDices : public QObject {
    Q_OBJECT
    Q_PROPERTY(int DiceCount READ DiceCount WRITE setDiceCount)
    Q_PROPERTY(int DiceWidth READ DiceWidth WRITE setDiceWidth)
    Q_PROPERTY(int DiceHeight READ DiceHeight WRITE setDiceHeight)
    Q_PROPERTY(int DiceSpace READ DiceSpace WRITE setDiceSpace)
    Q_PROPERTY(int DiceStartValue READ DiceStartValue WRITE setDiceStartValue)
    Q_PROPERTY(bool DiceResetValue READ DiceResetValue WRITE setDiceResetValue)
public:
    // The back colour of a free die and of a held one.
    static constexpr int FreeColor = 16777215;
    static constexpr int HeldColor = 65535;
    // More than MaxDiceCount + 1 dice are refused, from any caller: scripts
    // from a host reach AllocateDices.
    static constexpr int MaxDiceCount = nelvo::caps::DiceCount;

    explicit clsDices(QObject* parent = nullptr);

    // The highest die index: 4 means five dice. A write makes the dice anew.
    Q_INVOKABLE int DiceCount() const { return diceCount_; }
    Q_INVOKABLE void setDiceCount(int value) { AllocateDices(value); }
    // The row's layout, kept here so that scripts and the saved design reach
    // it without a window; writing does not redraw.
    Q_INVOKABLE int DiceWidth() const { return diceWidth_; }
    Q_INVOKABLE void setDiceWidth(int value) { diceWidth_ = value; }
    Q_INVOKABLE int DiceHeight() const { return diceHeight_; }
    Q_INVOKABLE void setDiceHeight(int value) { diceHeight_ = value; }
    // The gap before the first die, between dice and above the row.
    Q_INVOKABLE int DiceSpace() const { return diceSpace_; }
    Q_INVOKABLE void setDiceSpace(int value) { diceSpace_ = value; }
    // Throws granted at the start of a turn.
    Q_INVOKABLE int DiceStartValue() const { return diceStartValue_; }
    Q_INVOKABLE void setDiceStartValue(int value) { diceStartValue_ = value; }
    // True: unused throws are lost at the end of a turn; False: they carry over.
    Q_INVOKABLE bool DiceResetValue() const { return diceResetValue_; }
    Q_INVOKABLE void setDiceResetValue(bool value) { diceResetValue_ = value; }

    // Per die; a read outside the dice gives 0, a write there does nothing.
    // A write redraws the row (Changed).
    Q_INVOKABLE int DiceValue(int Index) const { return read(Index, &Die::value); }
    Q_INVOKABLE void setDiceValue(int Index, int value) { write(Index, &Die::value, value); }
    Q_INVOKABLE int DiceBackColor(int Index) const { return read(Index, &Die::backColor); }
    Q_INVOKABLE void setDiceBackColor(int Index, int value) { write(Index, &Die::backColor, value); }
    Q_INVOKABLE int DiceBorderColor(int Index) const { return read(Index, &Die::borderColor); }
    Q_INVOKABLE void setDiceBorderColor(int Index, int value) { write(Index, &Die::borderColor, value); }
    Q_INVOKABLE int DiceCircleColor(int Index) const { return read(Index, &Die::circleColor); }
    Q_INVOKABLE void setDiceCircleColor(int Index, int value) { write(Index, &Die::circleColor, value); }
    Q_INVOKABLE int DiceCircleBorder(int Index) const { return read(Index, &Die::circleBorder); }
    Q_INVOKABLE void setDiceCircleBorder(int Index, int value) { write(Index, &Die::circleBorder, value); }

    // Dice 0 to Amout, blank and white; none for a negative Amout. Above
    // MaxDiceCount error 5.
    Q_INVOKABLE void AllocateDices(int Amout);
    Q_INVOKABLE bool IsDice(int Index) const { return Index >= 0 && Index <= diceCount_ && Index < dice_.size(); }
    // Blanks every die whose back colour is not SelectColor.
    Q_INVOKABLE void ResetDices(int SelectColor);

    // The scripts' view of Counts(): seven entries, position f (1 to 6) the
    // number of dice showing f as a double, empty where none; 0 always empty.
    Q_INVOKABLE QVariantList DiceArray() const { return Counts().toDiceArray(); }
    // "3,16777215,5,65535,...": each die's value and back colour.
    Q_INVOKABLE QString ToString() const;

    // Asks every view to draw the row again.
    Q_INVOKABLE void DrawAll() { emit Changed(); }
    // Draws one die with its top-left corner at (x, y) on the drawing
    // surface Control: a dice control, this model (the controls that paint
    // it), a picture box or any other window or control. A PointSpace of 0
    // or less becomes 2.5 pip radii (a quarter of Width) and is written back,
    // to a script's variable too, with a window or without one. Without a
    // window nothing is drawn. A Control that is no surface at all raises
    // 424 ("Object required").
    Q_INVOKABLE void DrawDice(QObject* Control, double x, double y, double Width, double Height, int Number);
    Q_INVOKABLE void DrawDice(QObject* Control, double x, double y, double Width, double Height, int Number,
                              double& PointSpace, int Background = FreeColor, int CircleColor = 0,
                              int CircleBorder = 0, int BorderColor = 0);
    // The pip distance a die of Width is drawn with: PointSpace, or 2.5 pip
    // radii when it is 0 or less.
    static double pointSpaceFor(double Width, double PointSpace) { return PointSpace > 0 ? PointSpace : Width / 4; }

    // What draws on surfaces other than this model: set by the controls,
    // which know windows. Returns whether Control was a surface it drew on.
    using SurfacePainter = bool (*)(QObject* Control, double x, double y, double Width, double Height, int Number,
                                    double PointSpace, int Background, int CircleColor, int CircleBorder,
                                    int BorderColor);
    static void setSurfacePainter(SurfacePainter painter);

    // What the game's own code uses.

    // A die is free when its back colour is the free colour; any other is held.
    bool IsFree(int Index) const { return DiceBackColor(Index) == FreeColor; }
    void setHeld(int Index, bool Held) { setDiceBackColor(Index, Held ? HeldColor : FreeColor); }
    DiceCounts Counts() const;

signals:
    // A die or the number of dice changed, or DrawAll was called: views draw the row.
    void Changed();
    // DrawDice with this model as its surface: the views that paint it draw the die.
    void DrawDiceRequested(QObject* Control, double x, double y, double Width, double Height, int Number,
                           double PointSpace, int Background, int CircleColor, int CircleBorder, int BorderColor);

private:
    struct Die {
        int value = 0; // 0 a blank die
        int backColor = FreeColor;
        int borderColor = 0;
        int circleColor = 0;
        int circleBorder = 0;
    };

    int read(int Index, int Die::*field) const { return IsDice(Index) ? dice_[Index].*field : 0; }
    void write(int Index, int Die::*field, int value);

    QVector<Die> dice_;
    int diceCount_ = -1;
    int diceWidth_ = 40;
    int diceHeight_ = 40;
    int diceSpace_ = 8;
    int diceStartValue_ = 3;
    bool diceResetValue_ = true;
};
