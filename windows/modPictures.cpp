#include "windows/modPictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QTransform>

namespace modPictures {
namespace {

// Pip centres of a face in unit coordinates (0 to 1 across the face).
QList<QPointF> pipCentres(int value)
{
    const double a = 0.26, m = 0.5, b = 0.74;
    switch (value) {
    case 1: return {{m, m}};
    case 2: return {{b, a}, {a, b}};
    case 3: return {{b, a}, {m, m}, {a, b}};
    case 4: return {{a, a}, {b, a}, {a, b}, {b, b}};
    case 5: return {{a, a}, {b, a}, {m, m}, {a, b}, {b, b}};
    case 6: return {{a, a}, {a, m}, {a, b}, {b, a}, {b, m}, {b, b}};
    default: return {};
    }
}

// One face drawn into the unit square, which `toFace` maps onto the
// face's quadrilateral, so pips are foreshortened with the face.
void drawFace(QPainter& p, const QPolygonF& quad, int value, const QColor& face,
              const QColor& pip, double shade)
{
    QTransform toFace;
    QPolygonF unit(QRectF(0, 0, 1, 1));
    unit.removeLast();
    QPolygonF target = quad;
    if (target.size() > 4)
        target.removeLast();
    if (!QTransform::quadToQuad(unit, target, toFace))
        return;

    p.save();
    p.setTransform(toFace, true);
    QLinearGradient g(0, 0, 1, 1);
    g.setColorAt(0, face.lighter(int(100 + 25 * shade)));
    g.setColorAt(1, face.darker(int(100 + 10 / std::max(shade, 0.2))));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.04, 0.04, 0.92, 0.92), 0.16, 0.16);
    p.setBrush(pip);
    for (const QPointF& c : pipCentres(value))
        p.drawEllipse(c, 0.085, 0.085);
    p.restore();
}

struct Die {
    QPointF at;     // top-left corner of the front face
    double size;    // edge of the front face
    double angle;   // tilt in degrees
    int front, top, right;
    QColor face, pip;
};

// A die as a cube in oblique projection: front face, top face and right
// face, each darker than the light that comes from the top left.
void drawDie(QPainter& p, const Die& d)
{
    const double s = d.size, k = s * 0.36; // k: depth of the receding edges
    p.save();
    p.translate(d.at + QPointF(s / 2, s / 2));
    p.rotate(d.angle);
    p.translate(-s / 2, -s / 2);

    QPolygonF front({{0, 0}, {s, 0}, {s, s}, {0, s}});
    QPolygonF top({{k, -k}, {s + k, -k}, {s, 0}, {0, 0}});
    QPolygonF right({{s, 0}, {s + k, -k}, {s + k, s - k}, {s, s}});

    // Soft shadow on the cloth, then the dark silhouette that shows
    // between the rounded faces as the die's edges.
    QPolygonF outline({{0, 0}, {k, -k}, {s + k, -k}, {s + k, s - k}, {s, s}, {0, s}});
    for (int i = 4; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 22));
        p.drawPolygon(outline.translated(i * 1.6 + 2, i * 1.4 + 3));
    }
    p.setBrush(d.face.darker(260));
    p.setPen(QPen(d.face.darker(300), 1.0));
    p.drawPolygon(outline);

    drawFace(p, top, d.top, d.face, d.pip, 1.0);
    drawFace(p, right, d.right, d.face.darker(135), d.pip.darker(110), 0.3);
    drawFace(p, front, d.front, d.face, d.pip, 0.6);
    p.restore();
}

// Faint specks that make the background read as cloth.
void drawCloth(QPainter& p, const QRect& r)
{
    QRadialGradient g(r.center() + QPointF(0, -20), r.width() * 0.75);
    g.setColorAt(0, QColor(38, 138, 74));
    g.setColorAt(0.6, QColor(20, 100, 52));
    g.setColorAt(1, QColor(8, 58, 30));
    p.fillRect(r, g);

    QRandomGenerator rng(20240611); // fixed seed: the same picture every time
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 2200; ++i) {
        const int x = int(rng.bounded(r.width())), y = int(rng.bounded(r.height()));
        p.setBrush(rng.bounded(2) ? QColor(255, 255, 255, 10) : QColor(0, 0, 0, 18));
        p.drawRect(x, y, 1, 1);
    }
}

// The name in gold letters, scaled to fill `box` whatever font is present.
void drawName(QPainter& p, const QRectF& box)
{
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setStyleHint(QFont::Serif);
    font.setBold(true);
    font.setPixelSize(64);
    QPainterPath text;
    text.addText(0, 0, font, QStringLiteral("Nelvo"));
    const QRectF b = text.boundingRect();
    if (b.isEmpty())
        return;
    const double scale = std::min(box.width() / b.width(), box.height() / b.height());
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.scale(scale, scale);
    t.translate(-b.center().x(), -b.center().y());
    const QPainterPath path = t.map(text);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 110));
    p.drawPath(path.translated(2.5, 3));

    QLinearGradient gold(0, box.top(), 0, box.bottom());
    gold.setColorAt(0.0, QColor(255, 248, 196));
    gold.setColorAt(0.45, QColor(240, 196, 64));
    gold.setColorAt(0.55, QColor(214, 160, 28));
    gold.setColorAt(1.0, QColor(150, 96, 10));
    p.setBrush(gold);
    p.setPen(QPen(QColor(70, 40, 0), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

} // namespace

QPixmap TitlePicture()
{
    QPixmap pm(TitleWidth, TitleHeight);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r(0, 0, TitleWidth, TitleHeight);
    drawCloth(p, r);

    // A thin gold rule inside the edge, as on a card table.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(214, 172, 70, 200), 1.2));
    p.drawRoundedRect(QRectF(r).adjusted(4.5, 4.5, -4.5, -4.5), 6, 6);
    p.setPen(QPen(QColor(214, 172, 70, 90), 1.0));
    p.drawRoundedRect(QRectF(r).adjusted(7.5, 7.5, -7.5, -7.5), 4, 4);

    drawName(p, QRectF(22, 14, 205, 64));

    const QColor ivory(250, 246, 232), red(200, 30, 36);
    drawDie(p, {{30, 110}, 44, -14, 5, 3, 1, ivory, QColor(25, 25, 25)});
    drawDie(p, {{102, 98}, 46, 7, 6, 2, 4, red, QColor(252, 250, 244)});
    drawDie(p, {{172, 114}, 42, 22, 2, 1, 3, ivory, QColor(25, 25, 25)});
    return pm;
}

QPixmap IconPixmap(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size, m = std::max(0.5, s / 32.0);
    const QRectF body(m, m, s - 2 * m, s - 2 * m);
    QLinearGradient g(body.topLeft(), body.bottomRight());
    g.setColorAt(0, QColor(236, 64, 60));
    g.setColorAt(1, QColor(150, 14, 20));
    p.setBrush(g);
    p.setPen(QPen(QColor(90, 0, 6), std::max(1.0, s / 32.0)));
    p.drawRoundedRect(body, s * 0.18, s * 0.18);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 252, 244));
    for (const QPointF& c : pipCentres(5))
        p.drawEllipse(QPointF(body.left() + c.x() * body.width(), body.top() + c.y() * body.height()),
                      s * 0.085, s * 0.085);
    return pm;
}

QIcon AppIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(IconPixmap(size));
    return icon;
}

} // namespace modPictures
