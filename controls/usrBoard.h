#pragma once
// The drawn score sheet: lays out the lines and cells of its sheet model (its
// own, or one it is given), paints each cell from the cell's colours and text
// into a kept picture, and reports which cell a mouse button went down or
// came up over. Every change of the sheet redraws the whole of it.

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "controls/clsPropertyBag.h"
#include "model/clsDatabase.h"

class QPainter;

class usrBoard : public QWidget {
    Q_OBJECT
    Q_PROPERTY(clsDatabase* Lines READ Lines CONSTANT)
    Q_PROPERTY(bool IgnoreDrawing READ IgnoreDrawing WRITE setIgnoreDrawing)
    Q_PROPERTY(int CellHeight READ CellHeight WRITE setCellHeight)
    Q_PROPERTY(int CellFrame READ CellFrame WRITE setCellFrame)
    Q_PROPERTY(int FrameWidth READ FrameWidth WRITE setFrameWidth)
    Q_PROPERTY(int FrameHeight READ FrameHeight WRITE setFrameHeight)
    Q_PROPERTY(bool VariableSize READ VariableSize WRITE setVariableSize)
    Q_PROPERTY(bool AutoResize READ AutoResize WRITE setAutoResize)
public:
    explicit usrBoard(QWidget* parent = nullptr);

    Q_INVOKABLE clsDatabase* Lines() const { return lines_; }
    // Shows Sheet from now on; null goes back to the board's own sheet, as
    // does the end of a sheet it was given.
    void setLines(clsDatabase* Sheet);

    // While True DrawAll does nothing; it also guards against drawing from inside a drawing.
    Q_INVOKABLE bool IgnoreDrawing() const { return ignoreDrawing_; }
    Q_INVOKABLE void setIgnoreDrawing(bool value) { ignoreDrawing_ = value; }
    // Height of every drawn line.
    Q_INVOKABLE int CellHeight() const { return cellHeight_; }
    Q_INVOKABLE void setCellHeight(int value) { cellHeight_ = value; }
    // Inner margin: the text starts this far into the cell; a variable-size
    // cell is this much wider than its text on each side.
    Q_INVOKABLE int CellFrame() const { return cellFrame_; }
    Q_INVOKABLE void setCellFrame(int value) { cellFrame_ = value; }
    // Left and top margins of the sheet.
    Q_INVOKABLE int FrameWidth() const { return frameWidth_; }
    Q_INVOKABLE void setFrameWidth(int value) { frameWidth_ = value; }
    Q_INVOKABLE int FrameHeight() const { return frameHeight_; }
    Q_INVOKABLE void setFrameHeight(int value) { frameHeight_ = value; }
    // True: each cell as wide as its text and two frames (and its CellWidth
    // becomes that); False: each cell as wide as its CellWidth.
    Q_INVOKABLE bool VariableSize() const { return variableSize_; }
    Q_INVOKABLE void setVariableSize(bool value) { variableSize_ = value; }
    // True: after drawing, the control takes the size of the drawn sheet.
    Q_INVOKABLE bool AutoResize() const { return autoResize_; }
    Q_INVOKABLE void setAutoResize(bool value) { autoResize_ = value; }

    // True: a text wider than its fixed-width cell is cut with an ellipsis
    // and shown whole in the tooltip; False (the default): it runs on past
    // the cell's edge.
    bool ElideText() const { return elideText_; }
    void setElideText(bool value) { elideText_ = value; }

    Q_INVOKABLE void DrawAll();

    // The text a cell shows: its own, but for the program's labels (the
    // header's, the sums', the bonus's and the categories') the language
    // pack's name for them when AppLanguage has one. The sheet keeps the
    // English label, which scripts and the network rely on.
    QString ShownText(int LineIndex, int CellIndex) const;

    // A line marked by a frame over the drawing, for choosing a line by
    // keyboard; -1 for none. Not part of the sheet: the model is untouched.
    int HighlightLine() const { return highlight_; }
    void setHighlightLine(int LineIndex);
    // Where the last drawing put a line (empty for a spacer or no line).
    QRect lineRect(int LineIndex) const { return lineRects_.value(LineIndex); }
    // Paints one cell with its top-left corner at (x, y); returns the width it took.
    Q_INVOKABLE int DrawCell(int LineIndex, int CellIndex, int x, int y);

    // The six design properties, with their defaults when absent. Reading
    // stores the values without drawing.
    void ReadProperties(const clsPropertyBag& PropBag);
    void WriteProperties(clsPropertyBag& PropBag) const;

    // The kept drawing; it may be larger than the control.
    const QPixmap& picture() const { return picture_; }

    // Suspends the board's drawing for a run of sheet changes and draws once
    // at the end. Restore ends the suspension only where this one began it,
    // so a run inside a run draws nothing of its own; Lift ends it whatever
    // came before (a new game or turn lifts what the sheet's building left).
    // With Fit the board takes the drawn sheet's size at the end. A null
    // board, or one that is gone by the end, is left alone.
    class QuietDrawing {
    public:
        enum class End { Restore, Lift };
        explicit QuietDrawing(usrBoard* board, End end = End::Restore, bool fit = false);
        ~QuietDrawing();
        QuietDrawing(const QuietDrawing&) = delete;
        QuietDrawing& operator=(const QuietDrawing&) = delete;
        // Nothing worth a drawing changed: the end only lifts the suspension.
        void skipDrawing() { draw_ = false; }

    private:
        QPointer<usrBoard> board_;
        bool was_;
        End end_;
        bool fit_;
        bool draw_ = true;
    };

    // VB's mouse codes: buttons left 1, right 2, middle 4; shift 1, ctrl 2, alt 4.
    static short buttonCode(Qt::MouseButtons buttons);
    static short shiftCode(Qt::KeyboardModifiers modifiers);

signals:
    // At the start of every drawing that is not suspended; a handler that
    // sets *Cancel to true stops it.
    void Paint(bool* Cancel);
    void Redrawed();
    void Resize();
    void CellMouseDown(short Button, short Shift, int LineIndex, int CellIndex);
    void CellMouseUp(short Button, short Shift, int LineIndex, int CellIndex);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Lays out and paints every line; returns where the layout ended (x of the last line, y).
    QPoint paintSheet(QPainter& painter);
    int paintCell(QPainter& painter, int LineIndex, int CellIndex, int x, int y);
    int cellWidth(int LineIndex, int CellIndex);
    void beginText(QPainter& painter);
    void paintBox(QPainter& painter, int LineIndex, int CellIndex, int x, int y, int w);
    qreal textWidth(const QString& text);
    // The text as painted in a cell w wide: whole, or cut with an ellipsis.
    QString fittedText(const QString& text, int w);
    bool findCell(const QPointF& at, int& LineIndex, int& CellIndex) const;
    bool ensurePicture(const QSize& size);
    void reportSize();

    void watchLines();

    clsDatabase* own_;
    clsDatabase* lines_; // the sheet shown: own_ or one given, never null
    bool ignoreDrawing_ = false;
    int cellHeight_ = 17;
    int cellFrame_ = 2;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    bool variableSize_ = true;
    bool autoResize_ = false;
    bool elideText_ = false;

    QPixmap picture_;
    QPainter* painting_ = nullptr; // the painter of the drawing under way
    QSize extent_;                 // right and bottom edge of the last painted sheet
    qreal textAscent_ = 0;
    qreal textHeight_ = 0;
    QSize reportedSize_;
    QHash<QString, qreal> widths_; // measured text widths in the current font
    QList<QRect> lineRects_;       // each line as last drawn
    int highlight_ = -1;
};
