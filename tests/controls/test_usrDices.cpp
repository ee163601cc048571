#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <climits>
#include <cmath>
#include <set>

#include <QLabel>

#include "controls/usrDices.h"
#include "rules/clsScript.h"
#include "model/modColors.h"
#include "vbscript/Error.h"

namespace {

constexpr int Back = modColors::rgb(250, 240, 200);
constexpr int Border = modColors::rgb(10, 20, 160);
constexpr int Circle = modColors::rgb(200, 0, 0);
constexpr int CircleBorder = modColors::rgb(0, 150, 0);

// The dice as the main window has them: 249 by 57, five dice of 40 with 8 between.
struct Dice : ::testing::Test {
    usrDices dice;
    void SetUp() override { dice.resize(249, 57); }

    QImage shot() { return dice.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QColor at(const QImage& image, int x, int y) { return image.pixelColor(x, y); }
    void colour(int die)
    {
        dice.setDiceBackColor(die, Back);
        dice.setDiceBorderColor(die, Border);
        dice.setDiceCircleColor(die, Circle);
        dice.setDiceCircleBorder(die, CircleBorder);
    }
};

QColor qc(int colour) { return modColors::toQColor(colour); }

} // namespace

TEST_F(Dice, FiveBlankWhiteDiceByDefault)
{
    EXPECT_EQ(dice.DiceCount(), 4);
    EXPECT_TRUE(dice.IsDice(0));
    EXPECT_TRUE(dice.IsDice(4));
    EXPECT_FALSE(dice.IsDice(5));
    EXPECT_FALSE(dice.IsDice(-1));
    EXPECT_EQ(dice.DiceWidth(), 40);
    EXPECT_EQ(dice.DiceHeight(), 40);
    EXPECT_EQ(dice.DiceSpace(), 8);
    EXPECT_EQ(dice.DiceStartValue(), 3);
    EXPECT_TRUE(dice.DiceResetValue());
    EXPECT_EQ(dice.ToString(), QStringLiteral("0,16777215,0,16777215,0,16777215,0,16777215,0,16777215"));
    EXPECT_EQ(dice.DiceBorderColor(0), 0);
    EXPECT_EQ(dice.DiceCircleColor(0), 0);
    EXPECT_EQ(dice.DiceCircleBorder(0), 0);
}

TEST_F(Dice, ToStringPairsValueAndBackColour)
{
    const int values[] = {3, 5, 0, 0, 6};
    for (int i = 0; i < 5; ++i)
        dice.setDiceValue(i, values[i]);
    dice.setDiceBackColor(1, 65535);
    EXPECT_EQ(dice.ToString(), QStringLiteral("3,16777215,5,65535,0,16777215,0,16777215,6,16777215"));
}

TEST_F(Dice, WritesOutsideTheDiceDoNothing)
{
    dice.setDiceValue(0, 4);
    const QImage before = shot();
    for (int index : {5, -1, 100}) {
        dice.setDiceValue(index, 3);
        dice.setDiceBackColor(index, 65535);
        dice.setDiceBorderColor(index, 255);
        dice.setDiceCircleColor(index, 255);
        dice.setDiceCircleBorder(index, 255);
        EXPECT_EQ(dice.DiceValue(index), 0);
        EXPECT_EQ(dice.DiceBackColor(index), 0);
    }
    EXPECT_EQ(dice.ToString(), QStringLiteral("4,16777215,0,16777215,0,16777215,0,16777215,0,16777215"));
    EXPECT_EQ(shot(), before);
}

TEST_F(Dice, AllocateMakesTheDiceAnew)
{
    dice.setDiceValue(1, 6);
    dice.setDiceBackColor(1, 65535);
    dice.setDiceCount(2);
    EXPECT_EQ(dice.ToString(), QStringLiteral("0,16777215,0,16777215,0,16777215"));
    EXPECT_FALSE(dice.IsDice(3));

    colour(0);
    dice.AllocateDices(-1);
    EXPECT_EQ(dice.DiceCount(), -1);
    EXPECT_FALSE(dice.IsDice(0));
    EXPECT_EQ(dice.ToString(), QString());
    EXPECT_EQ(dice.DiceArray(), QVariantList(7));
    const QImage image = shot(); // nothing but the surface
    const QColor face = qc(modColors::vbButtonFace);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            ASSERT_EQ(at(image, x, y), face) << x << "," << y;

    try {
        dice.AllocateDices(usrDices::MaxDiceCount + 1);
        FAIL() << "no error";
    } catch (const vbs::Error& e) {
        EXPECT_EQ(e.number(), 5);
    }
    dice.AllocateDices(usrDices::MaxDiceCount);
    EXPECT_TRUE(dice.IsDice(usrDices::MaxDiceCount));
}

TEST_F(Dice, ResetBlanksTheDiceNotOfTheHeldColour)
{
    for (int i = 0; i < 5; ++i)
        dice.setDiceValue(i, i + 1);
    dice.setDiceBackColor(1, 65535);
    dice.setDiceBackColor(3, 65535);
    dice.setDiceBackColor(4, 255);
    dice.ResetDices(65535);
    EXPECT_EQ(dice.ToString(), QStringLiteral("0,16777215,2,65535,0,16777215,4,65535,0,255"));
}

TEST_F(Dice, DiceArrayCountsEachFaceOrLeavesItEmpty)
{
    const struct { std::vector<int> values; std::vector<double> counts; } cases[] = {
        {{2, 2, 3, 5, 5}, {0, 2, 1, 0, 2, 0}},
        {{6, 6, 6, 6, 6}, {0, 0, 0, 0, 0, 5}},
        {{0, 7, -1, 1, 0}, {1, 0, 0, 0, 0, 0}}, // blank and impossible faces count for nothing
        {{1, 2, 3, 4, 5}, {1, 1, 1, 1, 1, 0}},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 5; ++i)
            dice.setDiceValue(i, c.values[i]);
        const QVariantList array = dice.DiceArray();
        ASSERT_EQ(array.size(), 7);
        EXPECT_FALSE(array[0].isValid());
        for (int f = 1; f <= 6; ++f) {
            if (c.counts[f - 1] == 0) {
                EXPECT_FALSE(array[f].isValid()) << "face " << f;
            } else {
                EXPECT_EQ(array[f].typeId(), QMetaType::Double) << "face " << f;
                EXPECT_EQ(array[f].toDouble(), c.counts[f - 1]) << "face " << f;
            }
        }
    }
}

TEST_F(Dice, DieTwoSpansFrom104To144)
{
    colour(2);
    dice.setDiceValue(2, 0);
    const QImage image = shot();
    const QColor face = qc(modColors::vbButtonFace);
    // The straight part of the sides; the corners are rounded.
    for (int y : {14, 30, 42}) {
        EXPECT_EQ(at(image, 103, y), face) << y;
        EXPECT_EQ(at(image, 104, y), qc(Border)) << y;
        EXPECT_EQ(at(image, 144, y), qc(Border)) << y;
        EXPECT_EQ(at(image, 145, y), face) << y;
    }
    EXPECT_EQ(at(image, 120, 7), face);
    EXPECT_EQ(at(image, 120, 8), qc(Border));
    EXPECT_EQ(at(image, 120, 48), qc(Border));
    EXPECT_EQ(at(image, 120, 49), face);
    EXPECT_EQ(at(image, 105, 30), qc(Back)); // the outline is one pixel wide
    EXPECT_EQ(at(image, 143, 30), qc(Back));
    EXPECT_EQ(at(image, 120, 9), qc(Back));
    EXPECT_EQ(at(image, 120, 47), qc(Back));
    EXPECT_EQ(at(image, 124, 28), qc(Back)); // value 0: no pips
    EXPECT_EQ(at(image, 95, 30), qc(16777215)); // die 1: white, its black border from 56 to 96
    EXPECT_EQ(at(image, 96, 30), qc(0));
    EXPECT_EQ(at(image, 97, 30), face);
}

TEST_F(Dice, EachFaceHasItsPips)
{
    // Die 2: centre (124, 28), pips of radius 4 set 10 from it along each axis.
    const int cx = 124, cy = 28, d = 10;
    const std::map<char, QPoint> spots = {
        {'c', {cx, cy}}, {'a', {cx - d, cy - d}}, {'b', {cx + d, cy - d}}, {'l', {cx - d, cy}},
        {'r', {cx + d, cy}}, {'x', {cx - d, cy + d}}, {'y', {cx + d, cy + d}},
    };
    const struct { int value; const char* pips; } faces[] = {
        {0, ""}, {1, "c"}, {2, "bx"}, {3, "cbx"}, {4, "abxy"}, {5, "cabxy"}, {6, "alxbry"}, {7, ""},
    };
    colour(2);
    for (const auto& face : faces) {
        dice.setDiceValue(2, face.value);
        const QImage image = shot();
        for (const auto& [name, p] : spots) {
            const bool pip = std::strchr(face.pips, name) != nullptr;
            EXPECT_EQ(at(image, p.x(), p.y()), qc(pip ? Circle : Back)) << "value " << face.value << " spot " << name;
            // The pips stay within their radius: diagonally 7 pixels off is the die again.
            EXPECT_EQ(at(image, p.x() + 5, p.y() + 5), qc(Back)) << "value " << face.value << " spot " << name;
            EXPECT_EQ(at(image, p.x() - 5, p.y() - 5), qc(Back)) << "value " << face.value << " spot " << name;
        }
        if (face.value == 1) {
            // The outline is antialiased: count the pixels that are mostly its colour.
            int ring = 0;
            for (int y = cy - 5; y <= cy + 5; ++y)
                for (int x = cx - 5; x <= cx + 5; ++x)
                    ring += at(image, x, y).green() > 100 && at(image, x, y).red() < 120;
            EXPECT_GT(ring, 8) << "the pip's outline";
        }
    }
}

TEST(usrDicesDrawDice, PointSpaceIsFilledInAndHonoured)
{
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter p(&image);
    double space = 0;
    usrDices::DrawDice(p, 0, 0, 40, 40, 1, space);
    EXPECT_DOUBLE_EQ(space, 10.0);
    space = -3;
    usrDices::DrawDice(p, 0, 0, 20, 40, 1, space);
    EXPECT_DOUBLE_EQ(space, 5.0);
    space = 5;
    usrDices::DrawDice(p, 0, 0, 40, 40, 4, space, 16777215, 255, 255, 0);
    p.end();
    EXPECT_DOUBLE_EQ(space, 5.0);
    EXPECT_EQ(image.pixelColor(15, 15), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(25, 25), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(10, 10), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(40, 20), QColor(0, 0, 0));  // the outline, in the border colour
    EXPECT_EQ(image.pixelColor(20, 40), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(41, 20), QColor(0, 0, 255)); // outside: untouched
    EXPECT_EQ(image.pixelColor(41, 41), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(39, 20), QColor(255, 255, 255));
}

// A die drawn as the row draws die 2 (from 104, 8, 40 by 40), on a surface of
// device pixel ratio 1 and 2: the corners are rounded, the straight sides are
// sharp, and a pip is a disc centred on the die's centre pixel, with
// antialiased edges. Every device pixel wholly inside the disc (radius 4 and
// half the outline) is the pip colour, every one wholly outside is the die's.
TEST(usrDicesDrawDice, RoundPipsAndRoundedCornersAtEveryScale)
{
    const QColor surface(0, 0, 255), back(255, 255, 255), pip(200, 0, 0), border(0, 0, 0);
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        QImage image(160 * scale, 60 * scale, QImage::Format_RGB32);
        image.setDevicePixelRatio(scale);
        image.fill(surface);
        QPainter p(&image);
        double space = 0;
        usrDices::DrawDice(p, 104, 8, 40, 40, 1, space, 16777215, modColors::rgb(200, 0, 0),
                           modColors::rgb(200, 0, 0), 0);
        p.end();
        const auto device = [&](int x, int y) { return image.pixelColor(x, y); };

        // Each corner pixel is the surface; the middle of each side is the outline, one pixel thick.
        for (const QPoint corner : {QPoint(104, 8), QPoint(144, 8), QPoint(104, 48), QPoint(144, 48)})
            for (int dx = 0; dx < scale; ++dx)
                EXPECT_EQ(device(corner.x() * scale + dx, corner.y() * scale + dx), surface) << corner.x() << "," << corner.y();
        for (int i = 0; i < scale; ++i) {
            EXPECT_EQ(device(104 * scale + i, 30 * scale), border);
            EXPECT_EQ(device(144 * scale + i, 30 * scale), border);
            EXPECT_EQ(device(120 * scale, 8 * scale + i), border);
            EXPECT_EQ(device(120 * scale, 48 * scale + i), border);
        }
        EXPECT_EQ(device(104 * scale - 1, 30 * scale), surface);
        EXPECT_EQ(device(145 * scale, 30 * scale), surface);
        EXPECT_EQ(device(105 * scale, 30 * scale), back);
        EXPECT_EQ(device(144 * scale - 1, 30 * scale), back);

        // The pip: centred on the middle of pixel (124, 28).
        const double cx = 124.5 * scale, cy = 28.5 * scale, radius = 4.5 * scale, slack = 0.3;
        EXPECT_EQ(device(int(cx), int(cy)), pip);
        int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN, blended = 0;
        for (int y = int(cy - 8 * scale); y <= int(cy + 8 * scale); ++y)
            for (int x = int(cx - 8 * scale); x <= int(cx + 8 * scale); ++x) {
                // The nearest and farthest points of the pixel from the centre.
                const double nx = std::clamp(cx, double(x), x + 1.0) - cx, ny = std::clamp(cy, double(y), y + 1.0) - cy;
                const double fx = std::max(std::abs(x - cx), std::abs(x + 1 - cx));
                const double fy = std::max(std::abs(y - cy), std::abs(y + 1 - cy));
                const QColor c = device(x, y);
                if (std::hypot(fx, fy) <= radius - slack) {
                    EXPECT_EQ(c, pip) << "inside at " << x << "," << y;
                }
                if (std::hypot(nx, ny) >= radius + slack) {
                    EXPECT_EQ(c, back) << "outside at " << x << "," << y;
                }
                if (c != back) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                    blended += c != pip;
                }
            }
        EXPECT_LE(std::abs((right - left) - (bottom - top)), 1) << "a square bounding box";
        EXPECT_NEAR((left + right + 1) / 2.0, cx, 0.5) << "centred";
        EXPECT_NEAR((top + bottom + 1) / 2.0, cy, 0.5) << "centred";
        EXPECT_NEAR(right + 1 - left, 2 * radius, 2);
        EXPECT_GT(blended, 4 * scale) << "antialiased edges";
    }
}

TEST_F(Dice, APressOnADieReportsItsIndex)
{
    QSignalSpy clicks(&dice, &usrDices::DiceClick);
    const struct { int x, y; Qt::MouseButton button; int die; } cases[] = {
        {110, 20, Qt::LeftButton, 2},
        {100, 20, Qt::LeftButton, -1}, // between dice 1 and 2
        {104, 20, Qt::LeftButton, 2},
        {144, 20, Qt::RightButton, 2},
        {145, 20, Qt::LeftButton, -1},
        {8, 8, Qt::MiddleButton, 0},
        {7, 20, Qt::LeftButton, -1},
        {240, 49, Qt::LeftButton, 4},  // the row ends DiceSpace above the bottom
        {240, 50, Qt::LeftButton, -1},
        {120, 7, Qt::LeftButton, -1},
        {248, 20, Qt::LeftButton, -1},
    };
    for (const auto& c : cases) {
        clicks.clear();
        QTest::mousePress(&dice, c.button, {}, QPoint(c.x, c.y));
        QTest::mouseRelease(&dice, c.button, {}, QPoint(c.x, c.y));
        if (c.die < 0) {
            EXPECT_EQ(clicks.count(), 0) << c.x << "," << c.y;
        } else {
            ASSERT_EQ(clicks.count(), 1) << c.x << "," << c.y;
            EXPECT_EQ(clicks[0][0].toInt(), c.die) << c.x << "," << c.y;
        }
    }
}

TEST_F(Dice, ResizingKeepsTheDrawing)
{
    colour(0);
    dice.setDiceValue(0, 5);
    const QImage before = shot();
    dice.resize(300, 80);
    const QImage after = shot();
    EXPECT_EQ(after.size(), QSize(300, 80));
    EXPECT_EQ(after.copy(0, 0, 249, 57), before);
    EXPECT_EQ(at(after, 290, 70), qc(modColors::vbButtonFace));
}

TEST(usrDicesProperties, RoundTripThroughABag)
{
    usrDices designed;
    designed.setDiceCount(5);
    designed.setDiceWidth(30);
    designed.setDiceHeight(32);
    designed.setDiceSpace(4);
    designed.setDiceStartValue(2);
    designed.setDiceResetValue(false);
    clsPropertyBag bag;
    designed.WriteProperties(bag);
    EXPECT_EQ(bag.Names(), (QStringList{"DiceCount", "DiceWidth", "DiceHeight", "DiceSpace", "DiceStartValue", "DiceResetValue"}));

    for (const clsPropertyBag& kept : {bag, clsPropertyBag::fromText(bag.toText())}) {
        usrDices loaded;
        loaded.ReadProperties(kept);
        EXPECT_EQ(loaded.DiceCount(), 5);
        EXPECT_EQ(loaded.DiceWidth(), 30);
        EXPECT_EQ(loaded.DiceHeight(), 32);
        EXPECT_EQ(loaded.DiceSpace(), 4);
        EXPECT_EQ(loaded.DiceStartValue(), 2);
        EXPECT_FALSE(loaded.DiceResetValue());
        EXPECT_TRUE(loaded.IsDice(5));
    }

    // Absent names take the defaults; names match without regard to case.
    clsPropertyBag partial;
    partial.WriteProperty(QStringLiteral("dicecount"), 2);
    partial.WriteProperty(QStringLiteral("DICESPACE"), 12);
    usrDices loaded;
    loaded.setDiceWidth(99);
    loaded.setDiceResetValue(false);
    loaded.ReadProperties(partial);
    EXPECT_EQ(loaded.DiceCount(), 2);
    EXPECT_EQ(loaded.DiceSpace(), 12);
    EXPECT_EQ(loaded.DiceWidth(), 40);
    EXPECT_EQ(loaded.DiceHeight(), 40);
    EXPECT_EQ(loaded.DiceStartValue(), 3);
    EXPECT_TRUE(loaded.DiceResetValue());
}

TEST(usrDicesProperties, LoadedSizesAreWhatIsDrawn)
{
    clsPropertyBag bag;
    bag.WriteProperty(QStringLiteral("DiceWidth"), 20);
    bag.WriteProperty(QStringLiteral("DiceSpace"), 2);
    usrDices dice;
    dice.resize(200, 40);
    dice.ReadProperties(bag);
    const QImage image = dice.grab().toImage();
    // Die 1 starts at 2 + 22 = 24 and ends at 44.
    EXPECT_EQ(image.pixelColor(24, 10), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(44, 10), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(30, 10), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(45, 10), modColors::toQColor(modColors::vbButtonFace));
    EXPECT_EQ(image.pixelColor(46, 10), QColor(0, 0, 0)); // die 2
}

// The control paints the dice model it is given: the game's code and scripts
// change the model, the control follows; when the model goes, the control
// goes back to dice of its own.
TEST_F(Dice, PaintsTheModelItIsGiven)
{
    clsDices* model = new clsDices;
    dice.setModel(model);
    EXPECT_EQ(dice.model(), model);

    model->setDiceValue(2, 6);
    model->setHeld(2, true);
    EXPECT_EQ(dice.DiceValue(2), 6);
    // Die 2's face: yellow between the pips, from x 104.
    EXPECT_EQ(at(shot(), 106, 30), qc(clsDices::HeldColor));

    // A script's DrawDice through the model draws on the control that paints it.
    double space = 0;
    model->DrawDice(model, 0, 0, 20, 20, 0, space, 255);
    EXPECT_EQ(at(shot(), 10, 10), qc(255));
    // One through the control, onto the control, does the same.
    dice.DrawDice(&dice, 0, 0, 20, 20, 0, space, 65280);
    EXPECT_EQ(at(shot(), 10, 10), qc(65280));

    // Writes through the control reach the model.
    dice.setDiceValue(0, 4);
    EXPECT_EQ(model->DiceValue(0), 4);

    delete model;
    EXPECT_NE(dice.model(), nullptr);
    EXPECT_EQ(dice.ToString(), QStringLiteral("0,16777215,0,16777215,0,16777215,0,16777215,0,16777215"));
    dice.setDiceValue(0, 1);
    EXPECT_EQ(dice.DiceValue(0), 1);
}

namespace {
// The colour at (x, y) of what a surface keeps drawn.
QColor keptAt(QWidget* surface, int x, int y)
{
    if (auto* dice = qobject_cast<usrDices*>(surface))
        return dice->picture().toImage().pixelColor(x, y);
    auto* label = qobject_cast<QLabel*>(surface);
    if (!label)
        label = surface->findChild<QLabel*>(QStringLiteral("_nelvo_drawing"), Qt::FindDirectChildrenOnly);
    if (!label || label->pixmap().isNull())
        return QColor();
    return label->pixmap().toImage().pixelColor(x, y);
}
} // namespace

// DrawDice from a script does what it does for our code: a PointSpace of 0
// comes back as a quarter of the width in the script's variable, a given
// one stays, and the die lands on the surface named, whether the call goes
// through the control or the model: the control, the model (the control
// that paints it), a picture box, another control, the window itself.
TEST(usrDicesScripts, DrawDiceWritesPointSpaceBackAndDrawsOnAnySurface)
{
    QWidget window;
    window.resize(300, 140);
    auto* dice = new usrDices(&window);
    dice->setObjectName("Dices");
    dice->resize(249, 57);
    auto* pic = new QLabel(&window);
    pic->setObjectName("Pic");
    pic->setGeometry(0, 60, 60, 60);
    auto* panel = new QWidget(&window);
    panel->setObjectName("Panel");
    panel->setGeometry(100, 60, 60, 60);
    clsScript script;
    script.setHostObjects(dice->model(), &window, nullptr); // Game: the dice model, as Game.Dices

    const struct {
        const char* caller;
        const char* surface;
        QWidget* shows;
        const char* start;
        double space;
    } cases[] = {
        {"Form.Dices", "Form.Dices", dice, "0", 10},
        {"Game", "Game", dice, "-1", 10},
        {"Form.Dices", "Form.Pic", pic, "0", 10},
        {"Game", "Form.Pic", pic, "7", 7},
        {"Game", "Form.Panel", panel, "0", 10},
        {"Form.Dices", "Form", &window, "0", 10},
    };
    int colour = 255;
    for (const auto& c : cases) {
        colour = colour == 255 ? 65280 : 255;
        const QString code = QStringLiteral("s = %1\r\n%2.DrawDice %3, 2, 2, 40, 40, 0, s, %4\r\nValue = s")
                                 .arg(QLatin1String(c.start), QLatin1String(c.caller), QLatin1String(c.surface))
                                 .arg(colour);
        const QVariant v = script.Execute(code, QVariant());
        EXPECT_EQ(script.lastErrorText(), "") << code.toStdString();
        EXPECT_EQ(v.toDouble(), c.space) << code.toStdString();
        EXPECT_EQ(keptAt(c.shows, 20, 20), qc(colour)) << code.toStdString();
    }
    // The drawing stays on a picture box and on the layer when they are painted again.
    pic->repaint();
    EXPECT_EQ(keptAt(pic, 20, 20), qc(255)); // the second case drawn on it
    auto* layer = panel->findChild<QLabel*>(QStringLiteral("_nelvo_drawing"));
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->testAttribute(Qt::WA_TransparentForMouseEvents));

    // Without PointSpace, and without any view: the model alone still answers.
    clsDices alone;
    clsScript headless;
    headless.setHostObjects(&alone, nullptr, nullptr);
    double space = 0;
    alone.DrawDice(&alone, 0, 0, 20, 20, 3, space);
    EXPECT_EQ(space, 5);
    EXPECT_EQ(headless.Execute(QStringLiteral("s = 0 : Game.DrawDice Game, 0, 0, 20, 20, 3, s : Value = s"), QVariant()),
              QVariant(5.0));
    headless.Execute(QStringLiteral("Game.DrawDice Game, 0, 0, 20, 20, 3"), QVariant());
    EXPECT_EQ(headless.lastErrorText(), "");

    // Something that is no surface at all: Nothing, an object that is no window.
    QObject plain;
    for (const char* code : {"s = 0 : Game.DrawDice Nothing, 0, 0, 20, 20, 3, s", "Game.DrawDice Array, 0, 0, 20, 20, 3"}) {
        headless.Execute(QString::fromLatin1(code), QVariant::fromValue<QObject*>(&plain));
        EXPECT_EQ(headless.lastError().number, vbs::err::ObjectRequired) << code;
    }
}
