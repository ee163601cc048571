#include "controls/usrDices.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "model/modColors.h"

namespace {

int px(double v) { return int(std::nearbyint(v)); }

// A rounded rectangle, filled. Filling two of these (the outline's colour,
// then the face's one pixel in) draws a one-pixel outline at a fraction of
// the cost of stroking it, which counts while the dice roll.
void fillRounded(QPainter& p, const QRectF& box, double radius, const QColor& colour)
{
    if (box.width() <= 0 || box.height() <= 0)
        return;
    QPainterPath path;
    path.addRoundedRect(box, std::max(radius, 0.0), std::max(radius, 0.0));
    p.fillPath(path, colour);
}

// A disc of radius r with a one-pixel outline centred on its edge.
void fillPip(QPainter& p, const QPointF& centre, double r, const QColor& fill, const QColor& outline)
{
    p.setBrush(outline);
    p.drawEllipse(centre, r + 0.5, r + 0.5);
    if (r > 0.5 && fill != outline) {
        p.setBrush(fill);
        p.drawEllipse(centre, r - 0.5, r - 0.5);
    }
}

} // namespace

usrDices::usrDices(QWidget* parent) : QWidget(parent), own_(new clsDices(this))
{
    // Scripts' DrawDice on surfaces other than a dice model, once there are windows.
    clsDices::setSurfacePainter(&usrDices::drawOnSurface);
    setAttribute(Qt::WA_OpaquePaintEvent);
    fitPicture();
    setModel(nullptr);
}

void usrDices::setModel(clsDices* Model)
{
    disconnect(model(), nullptr, this, nullptr);
    model_ = Model;
    clsDices* shown = model();
    connect(shown, &clsDices::Changed, this, &usrDices::DrawAll);
    connect(shown, &clsDices::DrawDiceRequested, this,
            [this](QObject* Control, double x, double y, double Width, double Height, int Number, double PointSpace,
                   int Background, int CircleColor, int CircleBorder, int BorderColor) {
                if (Control == model())
                    drawOnPicture(x, y, Width, Height, Number, PointSpace, Background, CircleColor, CircleBorder,
                                  BorderColor);
            });
    if (shown != own_)
        connect(shown, &QObject::destroyed, this, [this] { setModel(nullptr); });
    DrawAll();
}

void usrDices::DrawAll()
{
    picture_.fill(modColors::toQColor(modColors::vbButtonFace, palette()));
    QPainter p(&picture_);
    const clsDices& m = *model();
    const int width = m.DiceWidth(), height = m.DiceHeight(), space = m.DiceSpace();
    for (int i = 0; m.IsDice(i); ++i) {
        double pointSpace = 0;
        DrawDice(p, space + i * (width + space), space, width, height, m.DiceValue(i), pointSpace,
                 m.DiceBackColor(i), m.DiceCircleColor(i), m.DiceCircleBorder(i), m.DiceBorderColor(i));
    }
    p.end();
    update();
}

// A square with softly rounded corners, filled with Background and outlined
// in BorderColor, both corners included, and the pips of Number: circles of
// a tenth of the width, filled with CircleColor and outlined in CircleBorder,
// PointSpace from the centre along each axis. Any Number outside 1 to 6
// draws the bare square. Everything is antialiased so that the pips are
// round at 100% and the drawing scales with the device pixel ratio.
void usrDices::DrawDice(QPainter& Control, double x, double y, double Width, double Height, int Number,
                        double& PointSpace, int Background, int CircleColor, int CircleBorder, int BorderColor)
{
    const QPalette& palette = QGuiApplication::palette();
    Control.save();
    Control.setRenderHint(QPainter::Antialiasing, true);
    Control.setPen(Qt::NoPen);
    // The outline covers the pixels from px(x) to px(x + Width), both
    // included, so the straight sides stay sharp at any whole pixel ratio.
    const QRectF outer(QPointF(std::min(px(x), px(x + Width)), std::min(px(y), px(y + Height))),
                       QPointF(std::max(px(x), px(x + Width)) + 1, std::max(px(y), px(y + Height)) + 1));
    const double corner = (std::min(outer.width(), outer.height()) - 1) / 8;
    fillRounded(Control, outer, corner + 0.5, modColors::toQColor(BorderColor, palette));
    fillRounded(Control, outer.adjusted(1, 1, -1, -1), corner - 0.5, modColors::toQColor(Background, palette));

    const double r = Width / 10;
    // The centre pixel; its middle is half a pixel further on, where the
    // pips are centred so that each sits evenly on the pixel grid.
    const double cx = std::nearbyint(x + Width / 2) + 0.5;
    const double cy = std::nearbyint(y + Height / 2) + 0.5;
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
    const QColor fill = modColors::toQColor(CircleColor, palette), outline = modColors::toQColor(CircleBorder, palette);
    for (int i = 0; i < count; ++i)
        fillPip(Control, pips[i], r, fill, outline);
    Control.restore();
}

namespace {

// The layer a widget without a picture of its own is drawn on: a label as
// large as the widget, above its children, transparent where nothing is
// drawn and to the mouse. It grows with the widget and keeps its drawing.
class DrawingLayer : public QLabel {
public:
    static constexpr const char* Name = "_nelvo_drawing";

    static DrawingLayer* of(QWidget* widget)
    {
        for (QObject* child : widget->children()) {
            if (auto* layer = dynamic_cast<DrawingLayer*>(child)) {
                layer->raise(); // above controls added since
                return layer;
            }
        }
        return new DrawingLayer(widget);
    }

private:
    explicit DrawingLayer(QWidget* widget) : QLabel(widget)
    {
        setObjectName(QString::fromLatin1(Name));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setGeometry(widget->rect());
        widget->installEventFilter(this);
        show();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
            raise();
        }
        return QLabel::eventFilter(watched, event);
    }
};

// The picture of a label, at least as large as the label; a new one takes
// the fill colour, and what was drawn before is kept.
QPixmap labelPicture(const QLabel& label, const QColor& fill)
{
    const qreal dpr = label.devicePixelRatioF();
    const QPixmap old = label.pixmap();
    const QSize want = label.size().expandedTo(old.deviceIndependentSize().toSize()).expandedTo(QSize(1, 1));
    if (!old.isNull() && old.deviceIndependentSize().toSize() == want && old.devicePixelRatio() == dpr)
        return old;
    QPixmap next(want * dpr);
    next.setDevicePixelRatio(dpr);
    next.fill(fill);
    if (!old.isNull()) {
        QPainter p(&next);
        p.drawPixmap(0, 0, old);
    }
    return next;
}

} // namespace

bool usrDices::drawOnSurface(QObject* Control, double x, double y, double Width, double Height, int Number,
                             double PointSpace, int Background, int CircleColor, int CircleBorder, int BorderColor)
{
    if (auto* dice = qobject_cast<usrDices*>(Control)) {
        dice->drawOnPicture(x, y, Width, Height, Number, PointSpace, Background, CircleColor, CircleBorder,
                            BorderColor);
        return true;
    }
    auto* widget = qobject_cast<QWidget*>(Control);
    if (!widget)
        return false;
    // A picture box draws on its own picture, in its background colour;
    // anything else on a layer of its own.
    auto* label = qobject_cast<QLabel*>(widget);
    QColor fill = Qt::transparent;
    if (!label)
        label = DrawingLayer::of(widget);
    else
        fill = widget->palette().color(widget->backgroundRole());
    QPixmap picture = labelPicture(*label, fill);
    {
        QPainter p(&picture);
        DrawDice(p, x, y, Width, Height, Number, PointSpace, Background, CircleColor, CircleBorder, BorderColor);
    }
    label->setPixmap(picture);
    return true;
}

void usrDices::drawOnPicture(double x, double y, double Width, double Height, int Number, double PointSpace,
                             int Background, int CircleColor, int CircleBorder, int BorderColor)
{
    QPainter p(&picture_);
    DrawDice(p, x, y, Width, Height, Number, PointSpace, Background, CircleColor, CircleBorder, BorderColor);
    p.end();
    update();
}

void usrDices::ReadProperties(const clsPropertyBag& PropBag)
{
    clsDices& m = *model();
    m.setDiceCount(PropBag.ReadProperty(QStringLiteral("DiceCount"), 4).toInt());
    m.setDiceWidth(PropBag.ReadProperty(QStringLiteral("DiceWidth"), 40).toInt());
    m.setDiceHeight(PropBag.ReadProperty(QStringLiteral("DiceHeight"), 40).toInt());
    m.setDiceSpace(PropBag.ReadProperty(QStringLiteral("DiceSpace"), 8).toInt());
    m.setDiceStartValue(PropBag.ReadProperty(QStringLiteral("DiceStartValue"), 3).toInt());
    m.setDiceResetValue(PropBag.ReadProperty(QStringLiteral("DiceResetValue"), true).toBool());
    // The dice were drawn with the sizes of before; show them with the loaded ones.
    DrawAll();
}

void usrDices::WriteProperties(clsPropertyBag& PropBag) const
{
    const clsDices& m = *model();
    PropBag.WriteProperty(QStringLiteral("DiceCount"), m.DiceCount());
    PropBag.WriteProperty(QStringLiteral("DiceWidth"), m.DiceWidth());
    PropBag.WriteProperty(QStringLiteral("DiceHeight"), m.DiceHeight());
    PropBag.WriteProperty(QStringLiteral("DiceSpace"), m.DiceSpace());
    PropBag.WriteProperty(QStringLiteral("DiceStartValue"), m.DiceStartValue());
    PropBag.WriteProperty(QStringLiteral("DiceResetValue"), m.DiceResetValue());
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
    const clsDices& m = *model();
    const int space = m.DiceSpace(), width = m.DiceWidth();
    if (at.y() < space || at.y() > height() - space)
        return;
    for (int k = 0; k <= m.DiceCount(); ++k) {
        const double left = space + double(k) * (width + space);
        if (left <= at.x() && at.x() <= left + width) {
            emit DiceClick(k);
            return;
        }
    }
}
