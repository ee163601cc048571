#pragma once
// The drawn row of dice: it paints its dice model (each die a square with
// pips) into a kept picture, and reports presses on a die. Every script
// member of the dice is here too and passes to the model, so the control
// reads as it always has to scripts and language packs.

#include <QPixmap>
#include <QPointer>
#include <QVariantList>
#include <QWidget>

#include "controls/clsPropertyBag.h"
#include "model/clsDices.h"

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
    // Paints a model of its own until it is given another.
    explicit usrDices(QWidget* parent = nullptr);

    // The dice painted; never null (the control's own when the one it was
    // given is gone). A null Model goes back to the control's own.
    clsDices* model() const { return model_ ? model_.data() : own_; }
    void setModel(clsDices* Model);

    Q_INVOKABLE int DiceCount() const { return model()->DiceCount(); }
    Q_INVOKABLE void setDiceCount(int value) { model()->setDiceCount(value); }
    Q_INVOKABLE int DiceWidth() const { return model()->DiceWidth(); }
    Q_INVOKABLE void setDiceWidth(int value) { model()->setDiceWidth(value); }
    Q_INVOKABLE int DiceHeight() const { return model()->DiceHeight(); }
    Q_INVOKABLE void setDiceHeight(int value) { model()->setDiceHeight(value); }
    Q_INVOKABLE int DiceSpace() const { return model()->DiceSpace(); }
    Q_INVOKABLE void setDiceSpace(int value) { model()->setDiceSpace(value); }
    Q_INVOKABLE int DiceStartValue() const { return model()->DiceStartValue(); }
    Q_INVOKABLE void setDiceStartValue(int value) { model()->setDiceStartValue(value); }
    Q_INVOKABLE bool DiceResetValue() const { return model()->DiceResetValue(); }
    Q_INVOKABLE void setDiceResetValue(bool value) { model()->setDiceResetValue(value); }

    Q_INVOKABLE int DiceValue(int Index) const { return model()->DiceValue(Index); }
    Q_INVOKABLE void setDiceValue(int Index, int value) { model()->setDiceValue(Index, value); }
    Q_INVOKABLE int DiceBackColor(int Index) const { return model()->DiceBackColor(Index); }
    Q_INVOKABLE void setDiceBackColor(int Index, int value) { model()->setDiceBackColor(Index, value); }
    Q_INVOKABLE int DiceBorderColor(int Index) const { return model()->DiceBorderColor(Index); }
    Q_INVOKABLE void setDiceBorderColor(int Index, int value) { model()->setDiceBorderColor(Index, value); }
    Q_INVOKABLE int DiceCircleColor(int Index) const { return model()->DiceCircleColor(Index); }
    Q_INVOKABLE void setDiceCircleColor(int Index, int value) { model()->setDiceCircleColor(Index, value); }
    Q_INVOKABLE int DiceCircleBorder(int Index) const { return model()->DiceCircleBorder(Index); }
    Q_INVOKABLE void setDiceCircleBorder(int Index, int value) { model()->setDiceCircleBorder(Index, value); }

    Q_INVOKABLE void AllocateDices(int Amout) { model()->AllocateDices(Amout); }
    static constexpr int MaxDiceCount = clsDices::MaxDiceCount;
    Q_INVOKABLE bool IsDice(int Index) const { return model()->IsDice(Index); }
    Q_INVOKABLE void ResetDices(int SelectColor) { model()->ResetDices(SelectColor); }
    Q_INVOKABLE QVariantList DiceArray() const { return model()->DiceArray(); }
    Q_INVOKABLE QString ToString() const { return model()->ToString(); }

    // Paints the whole row from the model.
    Q_INVOKABLE void DrawAll();

    // Draws one die with its top-left corner at (x, y). A PointSpace of 0 or
    // less becomes 2.5 pip radii and is written back.
    static void DrawDice(QPainter& Control, double x, double y, double Width, double Height, int Number,
                         double& PointSpace, int Background = 16777215, int CircleColor = 0,
                         int CircleBorder = 0, int BorderColor = 0);
    // The same for scripts, as the dice model's DrawDice: PointSpace is
    // written back to the script's variable, and Control is any drawing
    // surface (see drawOnSurface).
    Q_INVOKABLE void DrawDice(QObject* Control, double x, double y, double Width, double Height, int Number)
    {
        model()->DrawDice(Control, x, y, Width, Height, Number);
    }
    Q_INVOKABLE void DrawDice(QObject* Control, double x, double y, double Width, double Height, int Number,
                              double& PointSpace, int Background = 16777215, int CircleColor = 0,
                              int CircleBorder = 0, int BorderColor = 0)
    {
        model()->DrawDice(Control, x, y, Width, Height, Number, PointSpace, Background, CircleColor, CircleBorder,
                          BorderColor);
    }

    // Draws one die on a window or control, into a drawing that persists
    // between repaints: a dice control's picture, a picture box's (a label's)
    // picture, or for any other widget a transparent layer over it that lets
    // the mouse through. False for an object that is no widget.
    static bool drawOnSurface(QObject* Control, double x, double y, double Width, double Height, int Number,
                              double PointSpace, int Background, int CircleColor, int CircleBorder, int BorderColor);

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
    void drawOnPicture(double x, double y, double Width, double Height, int Number, double PointSpace,
                       int Background, int CircleColor, int CircleBorder, int BorderColor);
    void fitPicture();

    clsDices* own_;
    QPointer<clsDices> model_;
    QPixmap picture_;
};
