#include "controls/usrDices.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "model/modColors.h"
#include "support/Text.h"

namespace {

int px(double v) { return int(std::nearbyint(v)); }

// A filled rectangle from (x1, y1) to (x2, y2), both corners included.
void fillBox(QPainter& p, int x1, int y1, int x2, int y2, const QColor& colour)
{
    p.fillRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2))), colour);
}

// The outline of that rectangle, one pixel wide, both corners included.
void outlineBox(QPainter& p, int x1, int y1, int x2, int y2, const QColor& colour)
{
    fillBox(p, x1, y1, x2, y1, colour);
    fillBox(p, x1, y2, x2, y2, colour);
    fillBox(p, x1, y1, x1, y2, colour);
    fillBox(p, x2, y1, x2, y2, colour);
}

} // namespace

usrDices::usrDices(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    fitPicture();
    AllocateDices(4);
}

void usrDices::writeDie(int Index, int DiceRecord::*field, int value)
{
    if (!IsDice(Index))
        return;
    dice_[Index].*field = value;
    DrawAll();
}

int usrDices::DiceValue(int Index) const { return IsDice(Index) ? dice_[Index].value : 0; }
void usrDices::setDiceValue(int Index, int value) { writeDie(Index, &DiceRecord::value, value); }
int usrDices::DiceBackColor(int Index) const { return IsDice(Index) ? dice_[Index].backColor : 0; }
void usrDices::setDiceBackColor(int Index, int value) { writeDie(Index, &DiceRecord::backColor, value); }
int usrDices::DiceBorderColor(int Index) const { return IsDice(Index) ? dice_[Index].borderColor : 0; }
void usrDices::setDiceBorderColor(int Index, int value) { writeDie(Index, &DiceRecord::borderColor, value); }
int usrDices::DiceCircleColor(int Index) const { return IsDice(Index) ? dice_[Index].circleColor : 0; }
void usrDices::setDiceCircleColor(int Index, int value) { writeDie(Index, &DiceRecord::circleColor, value); }
int usrDices::DiceCircleBorder(int Index) const { return IsDice(Index) ? dice_[Index].circleBorder : 0; }
void usrDices::setDiceCircleBorder(int Index, int value) { writeDie(Index, &DiceRecord::circleBorder, value); }

void usrDices::AllocateDices(int Amout)
{
    if (Amout > MaxDiceCount)
        nelvo::raise(vbs::err::InvalidCall, QStringLiteral("usrDices.AllocateDices"));
    dice_.clear();
    if (Amout >= 0)
        dice_.resize(Amout + 1);
    diceCount_ = Amout;
    DrawAll();
}

void usrDices::ResetDices(int SelectColor)
{
    for (int i = 0; i <= diceCount_ && IsDice(i); ++i)
        if (dice_[i].backColor != SelectColor)
            setDiceValue(i, 0);
}

QVariantList usrDices::DiceArray() const
{
    QVariantList counts(7);
    for (const DiceRecord& d : dice_)
        if (d.value >= 1 && d.value <= 6)
            counts[d.value] = counts[d.value].toDouble() + 1.0;
    return counts;
}

QString usrDices::ToString() const
{
    QStringList parts;
    for (const DiceRecord& d : dice_)
        parts << QString::number(d.value) << QString::number(d.backColor);
    return parts.join(QLatin1Char(','));
}

void usrDices::DrawAll()
{
    picture_.fill(modColors::toQColor(modColors::vbButtonFace, palette()));
    QPainter p(&picture_);
    for (int i = 0; i < dice_.size(); ++i) {
        const DiceRecord& d = dice_[i];
        double pointSpace = 0;
        DrawDice(p, diceSpace_ + i * (diceWidth_ + diceSpace_), diceSpace_, diceWidth_, diceHeight_, d.value,
                 pointSpace, d.backColor, d.circleColor, d.circleBorder, d.borderColor);
    }
    p.end();
    update();
}

// A square filled with Background and outlined in BorderColor, both corners
// included, and the pips of Number: circles of a tenth of the width, filled
// with CircleColor and outlined in CircleBorder, PointSpace from the centre
// along each axis. Any Number outside 1 to 6 draws the bare square.
void usrDices::DrawDice(QPainter& Control, double x, double y, double Width, double Height, int Number,
                        double& PointSpace, int Background, int CircleColor, int CircleBorder, int BorderColor)
{
    const QPalette& palette = QGuiApplication::palette();
    fillBox(Control, px(x), px(y), px(x + Width), px(y + Height), modColors::toQColor(Background, palette));
    outlineBox(Control, px(x), px(y), px(x + Width), px(y + Height), modColors::toQColor(BorderColor, palette));

    const double r = Width / 10;
    const double cx = std::nearbyint(x + Width / 2);
    const double cy = std::nearbyint(y + Height / 2);
    if (PointSpace <= 0)
        PointSpace = 2.5 * r;
    const double d = PointSpace;

    QPointF pips[6];
    int count = 0;
    auto add = [&](double dx, double dy) { pips[count++] = QPointF(cx + dx, cy + dy); };
    switch (Number) {
    case 1: add(0, 0); break;
    case 2: add(d, -d); add(-d, d); break;
    case 3: add(0, 0); add(d, -d); add(-d, d); break;
    case 4: add(-d, -d); add(d, -d); add(-d, d); add(d, d); break;
    case 5: add(0, 0); add(-d, -d); add(d, -d); add(-d, d); add(d, d); break;
    case 6: add(-d, -d); add(-d, 0); add(-d, d); add(d, -d); add(d, 0); add(d, d); break;
    default: break;
    }
    if (count == 0)
        return;
    Control.save();
    Control.setRenderHint(QPainter::Antialiasing, false);
    Control.setPen(QPen(modColors::toQColor(CircleBorder, palette), 0));
    Control.setBrush(modColors::toQColor(CircleColor, palette));
    for (int i = 0; i < count; ++i)
        Control.drawEllipse(pips[i], r, r);
    Control.restore();
}

void usrDices::DrawDice(QObject* Control, double x, double y, double Width, double Height, int Number,
                        double PointSpace, int Background, int CircleColor, int CircleBorder, int BorderColor)
{
    auto* target = qobject_cast<usrDices*>(Control);
    if (!target)
        return;
    QPainter p(&target->picture_);
    DrawDice(p, x, y, Width, Height, Number, PointSpace, Background, CircleColor, CircleBorder, BorderColor);
    p.end();
    target->update();
}

void usrDices::ReadProperties(const clsPropertyBag& PropBag)
{
    setDiceCount(PropBag.ReadProperty(QStringLiteral("DiceCount"), 4).toInt());
    diceWidth_ = PropBag.ReadProperty(QStringLiteral("DiceWidth"), 40).toInt();
    diceHeight_ = PropBag.ReadProperty(QStringLiteral("DiceHeight"), 40).toInt();
    diceSpace_ = PropBag.ReadProperty(QStringLiteral("DiceSpace"), 8).toInt();
    diceStartValue_ = PropBag.ReadProperty(QStringLiteral("DiceStartValue"), 3).toInt();
    diceResetValue_ = PropBag.ReadProperty(QStringLiteral("DiceResetValue"), true).toBool();
    // The dice were drawn with the sizes of before; show them with the loaded ones.
    DrawAll();
}

void usrDices::WriteProperties(clsPropertyBag& PropBag) const
{
    PropBag.WriteProperty(QStringLiteral("DiceCount"), diceCount_);
    PropBag.WriteProperty(QStringLiteral("DiceWidth"), diceWidth_);
    PropBag.WriteProperty(QStringLiteral("DiceHeight"), diceHeight_);
    PropBag.WriteProperty(QStringLiteral("DiceSpace"), diceSpace_);
    PropBag.WriteProperty(QStringLiteral("DiceStartValue"), diceStartValue_);
    PropBag.WriteProperty(QStringLiteral("DiceResetValue"), diceResetValue_);
}

// The picture covers the whole control; a larger control keeps what was drawn.
void usrDices::fitPicture()
{
    const qreal dpr = devicePixelRatioF();
    const QSize want = size().expandedTo(QSize(1, 1));
    if (!picture_.isNull() && picture_.deviceIndependentSize().toSize() == want && picture_.devicePixelRatio() == dpr)
        return;
    QPixmap next(want * dpr);
    next.setDevicePixelRatio(dpr);
    next.fill(modColors::toQColor(modColors::vbButtonFace, palette()));
    if (!picture_.isNull()) {
        QPainter p(&next);
        p.drawPixmap(0, 0, picture_);
    }
    picture_ = next;
}

void usrDices::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, picture_);
}

void usrDices::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitPicture();
}

// Any button on a die reports it; the row counts from DiceSpace down to DiceSpace above the bottom.
void usrDices::mousePressEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    if (at.y() < diceSpace_ || at.y() > height() - diceSpace_)
        return;
    for (int k = 0; k <= diceCount_; ++k) {
        const double left = diceSpace_ + double(k) * (diceWidth_ + diceSpace_);
        if (left <= at.x() && at.x() <= left + diceWidth_) {
            emit DiceClick(k);
            return;
        }
    }
}
