/*
 * Tests the sheet control through the pixels it shows, the signals it sends and the sizes it
 * writes back into the clsDatabase it displays. The Board fixture fills that model line by line. A
 * change of the model redraws the board unless IgnoreDrawing is set, so tests with much to prepare
 * suspend drawing, build the sheet, release it and call DrawAll, which lays the cells out. Pixel
 * and mouse checks depend on that layout. The last two tests use plain boards for loading
 * properties and for calls by name.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <optional>

#include "controls/usrBoard.h"
#include "model/modColors.h"

namespace {

// The colours differ from one another, so a single pixel tells which part of which cell was
// painted there.
constexpr int BackA = modColors::rgb(200, 220, 240);
constexpr int BackB = modColors::rgb(240, 200, 180);
constexpr int Light = modColors::rgb(250, 250, 100);
constexpr int Dark = modColors::rgb(60, 60, 60);

QColor qc(int colour) { return modColors::toQColor(colour); }

struct Board : ::testing::Test {
    usrBoard board;
    // Must stay declared after board: members are initialised in order, and this one asks board
    // for its model.
    clsDatabase* db = board.Lines();

    void SetUp() override
    {
        // A fixed size in pixels keeps the measured widths independent of the desktop's default
        // font and the screen's resolution.
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        board.setFont(font);
    }
    // One common format, because QImage's comparison also looks at the format and the tests
    // compare whole images.
    QImage shot() { return board.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QColor at(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

    // Appends a line with the given cells and returns its index. The number beside a text is the
    // gap after that cell; the width passed is 0, so it comes from the layout or from a later
    // setCellWidth.
    int line(const QList<std::pair<QString, int>>& cells, int space = 0)
    {
        const int j = db->AddLine(-1, 0);
        for (const auto& [text, cellSpace] : cells)
            db->AddCell(j, -1, 0, text, cellSpace, 0);
        db->setLineSpace(j, space);
        return j;
    }
    void paint(int j, int i, int background)
    {
        db->setCellBackground(j, i, background);
        db->setCellBorderColorLight(j, i, Light);
        db->setCellBorderColorDark(j, i, Dark);
    }
    // A text of digits and i's whose width in the board's font is close to w.
    std::optional<QString> textOfWidth(double w)
    {
        // Tries up to seven zeros followed by up to eleven i's and takes the first text less than
        // a quarter pixel off, which rounds to w. Nothing is returned when the font offers no such
        // text, and the caller then skips its test.
        const QFontMetricsF metrics(board.font());
        for (int zeros = 0; zeros < 8; ++zeros)
            for (int is = 0; is < 12; ++is) {
                const QString text = QString(zeros, QLatin1Char('0')) + QString(is, QLatin1Char('i'));
                if (!text.isEmpty() && std::fabs(metrics.horizontalAdvance(text) - w) < 0.25)
                    return text;
            }
        return std::nullopt;
    }
    // The box around every pixel that is not the background colour, within a region.
    QRect inkBox(const QImage& image, const QRect& region, const QColor& background)
    {
        // Starts as a null rectangle, which a union ignores. If no pixel differs it stays invalid,
        // so callers check isValid before they use the edges.
        QRect box;
        for (int y = region.top(); y <= region.bottom(); ++y)
            for (int x = region.left(); x <= region.right(); ++x)
                if (image.pixelColor(x, y) != background)
                    box |= QRect(x, y, 1, 1);
        return box;
    }
};

} // namespace

TEST_F(Board, TwoCellsTakeTheirTextWidthAndTheBoardItsSize)
{
    const std::optional<QString> t30 = textOfWidth(30), t20 = textOfWidth(20);
    if (!t30 || !t20)
        GTEST_SKIP() << "no texts of widths 30 and 20 in this font";
    board.setIgnoreDrawing(true);
    const int j = line({{*t30, 8}, {*t20, 0}});
    paint(j, 0, BackA);
    paint(j, 1, BackB);
    board.setIgnoreDrawing(false);
    // On for this one DrawAll, so that the board takes the size of the sheet and later draws leave
    // it alone.
    board.setAutoResize(true);
    board.DrawAll();
    board.setAutoResize(false);

    // The frame of 2 counts on both sides: 30 + 4 = 34 and 20 + 4 = 24. With the gap of 8 the
    // cells end at x 66, and the board is one pixel more, 67. Its height is the line's 17 plus 1.
    EXPECT_EQ(board.size(), QSize(67, 18));
    EXPECT_EQ(db->CellWidth(j, 0), 34);
    EXPECT_EQ(db->CellWidth(j, 1), 24);
    EXPECT_EQ(db->LineHeight(j), 17);

    const QImage image = shot();
    ASSERT_EQ(image.size(), QSize(67, 18));
    const struct { int x, y; int colour; } pixels[] = {
        // cell 0 from x 0 to 34: dark top and left, light bottom and right one pixel inside
        {0, 0, Dark}, {20, 0, Dark}, {0, 8, Dark}, {32, 0, Dark},
        {33, 0, Light}, {33, 8, Light}, {33, 16, Light}, {20, 16, Light}, {0, 16, Light},
        {5, 1, BackA}, {32, 2, BackA}, {34, 0, BackA}, {34, 8, BackA}, {34, 16, BackA}, {20, 17, BackA}, {34, 17, BackA},
        // the space after it
        {35, 8, modColors::vbButtonFace}, {41, 8, modColors::vbButtonFace}, {38, 17, modColors::vbButtonFace},
        // cell 1 from x 42 to 66
        {42, 0, Dark}, {42, 8, Dark}, {65, 8, Light}, {50, 16, Light}, {66, 8, BackB}, {66, 17, BackB}, {45, 1, BackB},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(at(image, p.x, p.y), qc(p.colour)) << p.x << "," << p.y;
}

TEST_F(Board, TextStartsAtTheFrameAndIsCentredInTheLine)
{
    // With a fixed width the 60 set below stays, whatever the text measures. The border is
    // switched off so that the text is the one thing in the cell that differs from BackA.
    board.setVariableSize(false);
    const int j = line({{QStringLiteral("Hm"), 0}});
    db->setCellWidth(j, 0, 60);
    db->setCellBorder(j, 0, false);
    // The colour is given as text. Red sits in the low byte, so 255 is pure red.
    db->setCellForeColor(j, 0, QStringLiteral("255"));
    paint(j, 0, BackA);

    const QImage at2 = shot();
    const QRect ink = inkBox(at2, QRect(0, 0, 60, 18), qc(BackA));
    ASSERT_TRUE(ink.isValid());
    // The frame puts the text at x 2; the two pixels of play allow for the blank the font leaves
    // before the first letter.
    EXPECT_GE(ink.left(), 2);
    EXPECT_LE(ink.left(), 4);
    EXPECT_GE(ink.top(), 1);
    EXPECT_LE(ink.bottom(), 16);
    // Glyph edges are blended with the background, so one nearly pure red pixel is enough to prove
    // the colour.
    bool red = false;
    for (int y = ink.top(); y <= ink.bottom(); ++y)
        for (int x = ink.left(); x <= ink.right(); ++x) {
            const QColor c = at2.pixelColor(x, y);
            red |= c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_TRUE(red) << "the text colour";

    // The text moves with the frame, and stays centred in a taller line.
    board.setCellFrame(10);
    board.setCellHeight(27);
    board.DrawAll();
    const QRect moved = inkBox(shot(), QRect(0, 0, 60, 28), qc(BackA));
    // The frame grows from 2 to 10, which moves the text 8 to the right. The line grows from 17 to
    // 27, and half of those 10 pixels go above the text.
    EXPECT_EQ(moved.left() - ink.left(), 8);
    EXPECT_EQ(moved.top() - ink.top(), 5);
    EXPECT_EQ(moved.size(), ink.size());

    // Writing another text and then the first one again must give the same picture to the pixel,
    // so nothing of the longer or wider text may remain.
    const QImage hm = shot();
    db->setCellText(j, 0, QStringLiteral("Wx"));
    const QImage wx = shot();
    EXPECT_NE(hm, wx);
    db->setCellText(j, 0, QStringLiteral("Hm"));
    EXPECT_EQ(shot(), hm);
}

TEST_F(Board, FixedWidthCellsLetTheTextRunOver)
{
    board.setVariableSize(false);
    const int j = line({{QStringLiteral("00000000"), 0}});
    db->setCellWidth(j, 0, 10);
    paint(j, 0, BackA);
    const QImage image = shot();
    EXPECT_EQ(db->CellWidth(j, 0), 10);
    // The background includes the pixel at x 10, the cell's width, and the board's own surface
    // begins at 11.
    EXPECT_EQ(at(image, 10, 1), qc(BackA));
    EXPECT_EQ(at(image, 11, 1), qc(modColors::vbButtonFace));
    // The search starts at 12, beyond the cell, so whatever it finds is text that ran over the
    // edge.
    const QRect ink = inkBox(image, QRect(12, 0, 60, 18), qc(modColors::vbButtonFace));
    ASSERT_TRUE(ink.isValid());
    EXPECT_GT(ink.right(), 40);
}

TEST_F(Board, PressesFindTheCellByTheLayout)
{
    board.setVariableSize(false);
    board.setIgnoreDrawing(true);
    const int top = line({{QStringLiteral("a"), 8}, {QStringLiteral("b"), 0}});
    db->setCellWidth(top, 0, 34);
    db->setCellWidth(top, 1, 24);
    // A line without cells serves as a spacer. It has index 1, so the lower line is 2 and starts
    // at 17 + 8 = 25.
    db->setLineSpace(db->AddLine(-1, 1), 8);
    const int bottom = line({{QString(), 0}, {QString(), 0}});
    db->setCellWidth(bottom, 0, 20);
    db->setCellWidth(bottom, 1, 20);
    board.setIgnoreDrawing(false);
    board.DrawAll();

    QSignalSpy down(&board, &usrBoard::CellMouseDown);
    QSignalSpy up(&board, &usrBoard::CellMouseUp);
    // A cell takes presses on both of its edges: the first from x 0 to 34, the second from 42 to
    // 66, the upper line from y 0 to 17 and the lower from 25 to 42. A line and cell of -1 mean
    // that no signal is expected.
    const struct { int x, y, line, cell; } cases[] = {
        {10, 5, 0, 0}, {34, 5, 0, 0}, {35, 5, -1, -1}, {40, 5, -1, -1}, // the space after the first cell
        {42, 5, 0, 1}, {66, 5, 0, 1}, {67, 5, -1, -1},
        {10, 17, 0, 0}, {10, 20, -1, -1}, {10, 24, -1, -1},              // the spacer moves the next line down 8
        {10, 25, 2, 0}, {20, 30, 2, 0}, {21, 30, 2, 1},                 // the shared edge goes to the left cell
        {40, 42, 2, 1}, {40, 43, -1, -1},
    };
    for (const auto& c : cases) {
        down.clear();
        up.clear();
        QTest::mousePress(&board, Qt::LeftButton, {}, QPoint(c.x, c.y));
        // The move in between must not add a second down or up signal.
        QTest::mouseMove(&board, QPoint(c.x + 1, c.y));
        QTest::mouseRelease(&board, Qt::LeftButton, {}, QPoint(c.x, c.y));
        if (c.line < 0) {
            EXPECT_EQ(down.count() + up.count(), 0) << c.x << "," << c.y;
            continue;
        }
        ASSERT_EQ(down.count(), 1) << c.x << "," << c.y;
        ASSERT_EQ(up.count(), 1) << c.x << "," << c.y;
        EXPECT_EQ(down[0], (QList<QVariant>{1, 0, c.line, c.cell})) << c.x << "," << c.y;
        EXPECT_EQ(up[0], (QList<QVariant>{1, 0, c.line, c.cell})) << c.x << "," << c.y;
    }

    // Expected codes are 1 for left, 2 for right and 4 for middle. The modifiers add up: Shift 1,
    // Control 2, Alt 4, so Shift with Control gives 3.
    const struct { Qt::MouseButton button; Qt::KeyboardModifiers modifiers; short code, shift; } buttons[] = {
        {Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, 2, 3},
        {Qt::MiddleButton, Qt::AltModifier, 4, 4},
        {Qt::LeftButton, Qt::ControlModifier, 1, 2},
    };
    for (const auto& b : buttons) {
        down.clear();
        up.clear();
        QTest::mousePress(&board, b.button, b.modifiers, QPoint(50, 5));
        QTest::mouseRelease(&board, b.button, b.modifiers, QPoint(50, 5));
        ASSERT_EQ(down.count(), 1);
        EXPECT_EQ(down[0], (QList<QVariant>{QVariant::fromValue<short>(b.code), QVariant::fromValue<short>(b.shift), 0, 1}));
        EXPECT_EQ(up[0], down[0]);
    }

    // The frame shifts the whole sheet by 5 and 3. The press at x 4 now falls left of it and
    // reports nothing, 39 is the first cell's right edge (34 + 5), and y 28 is the top of the
    // lower line (25 + 3). Three presses therefore give two signals.
    board.setFrameWidth(5);
    board.setFrameHeight(3);
    down.clear();
    QTest::mousePress(&board, Qt::LeftButton, {}, QPoint(4, 5));
    QTest::mousePress(&board, Qt::LeftButton, {}, QPoint(39, 3));
    QTest::mousePress(&board, Qt::LeftButton, {}, QPoint(5, 28));
    ASSERT_EQ(down.count(), 2);
    EXPECT_EQ(down[0][2].toInt(), 0);
    EXPECT_EQ(down[0][3].toInt(), 0);
    EXPECT_EQ(down[1][2].toInt(), 2);
}

TEST_F(Board, DrawingEventsAndTheGuard)
{
    QStringList events;
    // The flag arrives false, which is logged as 0; a handler sets it to cancel the drawing.
    QObject::connect(&board, &usrBoard::Paint, [&](bool* cancel) { events << QStringLiteral("Paint %1").arg(*cancel); });
    QObject::connect(&board, &usrBoard::Redrawed, [&] { events << QStringLiteral("Redrawed"); });
    QObject::connect(&board, &usrBoard::Resize, [&] { events << QStringLiteral("Resize"); });

    board.setIgnoreDrawing(true);
    const int j = line({{QStringLiteral("Type:"), 8}, {QStringLiteral("Ann"), 0}});
    const int spacer = db->AddLine(-1, 1);
    db->setLineSpace(spacer, 8);
    // Deliberately wrong sizes: the layout has to replace both, so the checks below expect 0 for
    // this width and for the spacer's height.
    db->setLineWidth(j, 99);
    db->setLineHeight(spacer, 99);
    board.DrawAll();
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(db->CellWidth(j, 0), 0); // not laid out yet

    board.setIgnoreDrawing(false);
    board.setAutoResize(true);
    board.DrawAll();
    EXPECT_EQ(events, (QStringList{"Paint 0", "Redrawed", "Resize"}));
    EXPECT_FALSE(board.IgnoreDrawing());
    EXPECT_EQ(db->LineWidth(j), 0);
    EXPECT_EQ(db->LineHeight(j), 17);
    EXPECT_EQ(db->LineHeight(spacer), 0);
    EXPECT_GT(db->CellWidth(j, 0), 4);
    EXPECT_EQ(board.height(), 17 + 8 + 1);
    EXPECT_EQ(board.width(), 1); // x where the last line, the spacer, ended
    board.setAutoResize(false);
    // Resizing sends a Resize signal too, so the board gets its size before the log is cleared.
    board.resize(200, 40);

    // Each change of the model redraws once; the writes made while drawing do not.
    events.clear();
    db->setCellText(j, 1, QStringLiteral("Bea"));
    db->setCellForeColor(j, 1, QStringLiteral("255"));
    EXPECT_EQ(events, (QStringList{"Paint 0", "Redrawed", "Paint 0", "Redrawed"}));

    // A Paint handler that cancels stops the drawing.
    const QImage before = shot();
    events.clear();
    // Handlers run in the order they were connected. The logging one comes first and still sees 0
    // before this one cancels.
    const auto veto = QObject::connect(&board, &usrBoard::Paint, [](bool* cancel) { *cancel = true; });
    db->setCellText(j, 1, QStringLiteral("Carl, a long name"));
    EXPECT_EQ(events, (QStringList{"Paint 0"}));
    EXPECT_EQ(shot(), before);
    QObject::disconnect(veto);
    // The model took the long name although the drawing was cancelled, so a plain DrawAll is
    // enough to show it.
    board.DrawAll();
    EXPECT_NE(shot(), before);
}

TEST_F(Board, DrawCellOnItsOwnMeasuresStoresAndPaints)
{
    // Static, because a message handler is a plain function pointer and the lambda can't capture.
    // It outlives the test, so it is cleared for repeated runs.
    static QStringList warnings;
    warnings.clear();
    // QPainter reports misuse, such as two painters on one surface, as a message and not as a
    // failure. Drawing a cell sets off a redraw midway, so warnings are collected here.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
        if (type != QtDebugMsg)
            warnings << m;
    });
    board.setIgnoreDrawing(true);
    const int j = line({{QStringLiteral("Hm"), 0}});
    paint(j, 0, BackA);
    board.setIgnoreDrawing(false);
    QSignalSpy drawn(&board, &usrBoard::Redrawed);
    const int w = board.DrawCell(j, 0, 100, 40);
    qInstallMessageHandler(previous);

    EXPECT_GT(w, 4);
    EXPECT_EQ(db->CellWidth(j, 0), w);
    EXPECT_EQ(drawn.count(), 1); // storing the width is a change of the model
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QStringLiteral("; ")).toStdString();
    const QImage image = shot();
    // The cell must outlast the redraw that storing its width sets off. Its background reaches y
    // 57, which is 40 plus the line height of 17.
    EXPECT_EQ(at(image, 100, 40), qc(Dark));
    EXPECT_EQ(at(image, 100 + w, 57), qc(BackA));
    EXPECT_EQ(at(image, 101 + w, 57), qc(modColors::vbButtonFace));
}

TEST_F(Board, ASuspensionFromARedrawedHandlerHolds)
{
    line({{QStringLiteral("a"), 0}});
    // Connected after the line is added, so the DrawAll below is what triggers it. When that call
    // finishes it must not put the guard back to its earlier state.
    const auto suspend = QObject::connect(&board, &usrBoard::Redrawed, [&] { board.setIgnoreDrawing(true); });
    board.DrawAll();
    QObject::disconnect(suspend);
    EXPECT_TRUE(board.IgnoreDrawing());
    QSignalSpy drawn(&board, &usrBoard::Redrawed);
    db->setCellText(0, 0, QStringLiteral("b"));
    EXPECT_EQ(drawn.count(), 0);
}

TEST_F(Board, AutoResizeShowsASheetLargerThanTheBoardWas)
{
    board.resize(20, 10);
    board.setVariableSize(false);
    board.setIgnoreDrawing(true);
    for (int k = 0; k < 12; ++k) {
        const int j = line({{QString(), 0}, {QString(), 0}});
        db->setCellWidth(j, 0, 73);
        db->setCellWidth(j, 1, 40);
        paint(j, 0, BackA);
        paint(j, 1, BackB);
    }
    board.setIgnoreDrawing(false);
    board.setAutoResize(true);
    board.DrawAll();
    board.setAutoResize(false);
    // Each line is 73 + 40 = 113 wide, and the board one more. The pixels below lie far outside
    // the first 20 by 10, so they show that the sheet was painted on the enlarged surface.
    EXPECT_EQ(board.size(), QSize(114, 12 * 17 + 1));
    const QImage image = shot();
    EXPECT_EQ(at(image, 113, 12 * 17), qc(BackB));
    EXPECT_EQ(at(image, 100, 11 * 17 + 5), qc(BackB));
}

TEST_F(Board, ResizeIsReportedOncePerChange)
{
    QSignalSpy resized(&board, &usrBoard::Resize);
    board.resize(200, 100);
    board.resize(200, 100);
    // Qt may hold back a hidden widget's resize event until it is shown. The count is still 1
    // afterwards: neither the repeated size nor showing the board adds a report.
    board.show();
    EXPECT_EQ(resized.count(), 1);
    board.resize(210, 100);
    EXPECT_EQ(resized.count(), 2);
}

TEST(usrBoardProperties, DefaultsRoundTripAndLoadingDoesNotDraw)
{
    usrBoard board;
    EXPECT_EQ(board.CellHeight(), 17);
    EXPECT_EQ(board.CellFrame(), 2);
    EXPECT_EQ(board.FrameWidth(), 0);
    EXPECT_EQ(board.FrameHeight(), 0);
    EXPECT_TRUE(board.VariableSize());
    EXPECT_FALSE(board.AutoResize());
    EXPECT_FALSE(board.IgnoreDrawing());

    board.setCellHeight(20);
    board.setCellFrame(3);
    board.setFrameWidth(4);
    board.setFrameHeight(5);
    board.setVariableSize(false);
    board.setAutoResize(true);
    clsPropertyBag bag;
    board.WriteProperties(bag);
    EXPECT_EQ(bag.Names(), (QStringList{"CellHeight", "CellFrame", "FrameWidth", "FrameHeight", "VariableSize", "AutoResize"}));

    // Loads once from the typed values and once from their text form, where numbers and booleans
    // have to be converted back.
    for (const clsPropertyBag& kept : {bag, clsPropertyBag::fromText(bag.toText())}) {
        usrBoard loaded;
        QSignalSpy drawn(&loaded, &usrBoard::Redrawed);
        loaded.ReadProperties(kept);
        EXPECT_EQ(loaded.CellHeight(), 20);
        EXPECT_EQ(loaded.CellFrame(), 3);
        EXPECT_EQ(loaded.FrameWidth(), 4);
        EXPECT_EQ(loaded.FrameHeight(), 5);
        EXPECT_FALSE(loaded.VariableSize());
        EXPECT_TRUE(loaded.AutoResize());
        EXPECT_EQ(drawn.count(), 0);
    }

    clsPropertyBag partial;
    partial.WriteProperty(QStringLiteral("cellframe"), 6);
    partial.WriteProperty(QStringLiteral("VARIABLESIZE"), false);
    usrBoard loaded;
    // Values unlike the defaults, to show that a name absent from the bag resets its property: 30
    // goes back to 17 and AutoResize to false.
    loaded.setCellHeight(30);
    loaded.setAutoResize(true);
    loaded.ReadProperties(partial);
    EXPECT_EQ(loaded.CellFrame(), 6);
    EXPECT_FALSE(loaded.VariableSize());
    EXPECT_EQ(loaded.CellHeight(), 17);
    EXPECT_FALSE(loaded.AutoResize());
}

TEST(usrBoardScripting, MembersAreReachableByName)
{
    usrBoard board;
    clsDatabase* lines = nullptr;
    // Lines has to be reachable both as a method and as a property, and both must give the board's
    // own model.
    ASSERT_TRUE(QMetaObject::invokeMethod(&board, "Lines", Q_RETURN_ARG(clsDatabase*, lines)));
    EXPECT_EQ(lines, board.Lines());
    EXPECT_EQ(board.property("Lines").value<clsDatabase*>(), board.Lines());
    EXPECT_TRUE(board.setProperty("CellFrame", 3));
    EXPECT_EQ(board.CellFrame(), 3);
    // With fixed widths DrawCell returns the stored width, here the 25 given to AddCell, whatever
    // the text measures.
    board.setVariableSize(false);
    lines->AddLine(-1, 0);
    lines->AddCell(0, -1, 0, QStringLiteral("x"), 0, 25);
    int width = 0;
    ASSERT_TRUE(QMetaObject::invokeMethod(&board, "DrawCell", Q_RETURN_ARG(int, width), Q_ARG(int, 0), Q_ARG(int, 0), Q_ARG(int, 0), Q_ARG(int, 0)));
    EXPECT_EQ(width, 25);
    lines->setCellType(0, 0, 1);
    // A cell of type 1 and a line that does not exist both give a width of 0 instead of an error.
    EXPECT_EQ(board.DrawCell(0, 0, 0, 0), 0);
    EXPECT_EQ(board.DrawCell(3, 0, 0, 0), 0);
}
