#pragma once
// The drawn row of dice: each die a face value and four colours, drawn as a
// square with pips into a kept picture, reporting presses, and giving the
// dice to scoring code as counts per face. It also keeps the two throwing
// settings the game applies.

#include <QPixmap>
#include <QVariantList>
#include <QVector>
#include <QWidget>

#include "controls/clsPropertyBag.h"

class QPainter;

class usrDices : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int DiceCount READ DiceCount WRITE setDiceCount)
    Q_PROPERTY(int DiceWidth READ DiceWidth WRITE setDiceWidth)
    Q_PROPERTY(int DiceHeight READ DiceHeight WRITE setDiceHeight)
    Q_PROPERTY(int DiceSpace READ DiceSpace WRITE setDiceSpace)
    Q_PROPERTY(int DiceStartValue READ DiceStartValue WRITE setDiceStartValue)
    Q_PROPERTY(bool DiceResetValue READ DiceResetValue WRITE setDiceResetValue)
public:
    explicit usrDices(QWidget* parent = nullptr);

    // The highest die index: 4 means five dice. A write makes the dice anew.
    Q_INVOKABLE int DiceCount() const { return diceCount_; }
    Q_INVOKABLE void setDiceCount(int value) { AllocateDices(value); }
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
    // A write redraws the row.
    Q_INVOKABLE int DiceValue(int Index) const;
    Q_INVOKABLE void setDiceValue(int Index, int value);
    Q_INVOKABLE int DiceBackColor(int Index) const;
    Q_INVOKABLE void setDiceBackColor(int Index, int value);
    Q_INVOKABLE int DiceBorderColor(int Index) const;
    Q_INVOKABLE void setDiceBorderColor(int Index, int value);
    Q_INVOKABLE int DiceCircleColor(int Index) const;
    Q_INVOKABLE void setDiceCircleColor(int Index, int value);
    Q_INVOKABLE int DiceCircleBorder(int Index) const;
    Q_INVOKABLE void setDiceCircleBorder(int Index, int value);

    // Dice 0 to Amout, blank and white; none for a negative Amout. More than
    // MaxDiceCount + 1 dice are refused (error 5): scripts from a host reach this.
    Q_INVOKABLE void AllocateDices(int Amout);
    static constexpr int MaxDiceCount = 999;
    Q_INVOKABLE bool IsDice(int Index) const { return Index >= 0 && Index <= diceCount_ && Index < dice_.size(); }
    // Blanks every die whose back colour is not SelectColor.
    Q_INVOKABLE void ResetDices(int SelectColor);

    // Seven entries: position f (1 to 6) holds the number of dice showing f
    // as a double, or an empty QVariant when no die shows f; position 0 is
    // always empty.
    Q_INVOKABLE QVariantList DiceArray() const;
    // "3,16777215,5,65535,...": each die's value and back colour.
    Q_INVOKABLE QString ToString() const;

    Q_INVOKABLE void DrawAll();

    // Draws one die with its top-left corner at (x, y). A PointSpace of 0 or
    // less becomes 2.5 pip radii and is written back.
    static void DrawDice(QPainter& Control, double x, double y, double Width, double Height, int Number,
                         double& PointSpace, int Background = 16777215, int CircleColor = 0,
                         int CircleBorder = 0, int BorderColor = 0);
    // The same for scripts: Control must be a dice control, whose picture it draws on.
    Q_INVOKABLE void DrawDice(QObject* Control, double x, double y, double Width, double Height, int Number,
                              double PointSpace = 0, int Background = 16777215, int CircleColor = 0,
                              int CircleBorder = 0, int BorderColor = 0);

    // The six design properties, with their defaults when absent; reading
    // makes the dice (through DiceCount) and draws them.
    void ReadProperties(const clsPropertyBag& PropBag);
    void WriteProperties(clsPropertyBag& PropBag) const;

    // The kept drawing.
    const QPixmap& picture() const { return picture_; }

signals:
    void DiceClick(int DiceIndex);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct DiceRecord {
        int value = 0;       // 0 a blank die
        int backColor = 16777215;
        int borderColor = 0;
        int circleColor = 0;
        int circleBorder = 0;
    };

    void writeDie(int Index, int DiceRecord::*field, int value);
    void fitPicture();

    QVector<DiceRecord> dice_;
    int diceCount_ = -1;
    int diceWidth_ = 40;
    int diceHeight_ = 40;
    int diceSpace_ = 8;
    int diceStartValue_ = 3;
    bool diceResetValue_ = true;
    QPixmap picture_;
};
