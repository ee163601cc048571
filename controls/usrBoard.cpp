#include "controls/usrBoard.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QToolTip>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "model/modColors.h"
#include "model/modSheetText.h"
#include "rules/clsLanguage.h"

namespace {

// The picture grows with the sheet up to this size in each direction.
constexpr int MaxPicture = 8192;

// A filled rectangle from (x1, y1) to (x2, y2), both corners included.
void fillBox(QPainter& p, int x1, int y1, int x2, int y2, const QColor& colour)
{
    p.fillRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2))), colour);
}

} // namespace

usrBoard::usrBoard(QWidget* parent) : QWidget(parent), own_(new clsDatabase(this)), lines_(own_)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    watchLines();
    ensurePicture(size());
    reportedSize_ = size();
}

void usrBoard::setLines(clsDatabase* Sheet)
{
    disconnect(lines_, nullptr, this, nullptr);
    lines_ = Sheet ? Sheet : own_;
    watchLines();
    DrawAll();
}

// Every change of the sheet redraws it, inside the change.
void usrBoard::watchLines()
{
    connect(lines_, &clsDatabase::CellChange, this, [this] { DrawAll(); }, Qt::DirectConnection);
    connect(lines_, &clsDatabase::LineChange, this, [this] { DrawAll(); }, Qt::DirectConnection);
    if (lines_ != own_)
        connect(lines_, &QObject::destroyed, this, [this] {
            lines_ = own_; // the sheet is half gone: no signals from it now
            setLines(nullptr);
        });
}

usrBoard::QuietDrawing::QuietDrawing(usrBoard* board, End end, bool fit)
    : board_(board), was_(board && board->IgnoreDrawing()), end_(end), fit_(fit)
{
    if (board_)
        board_->setIgnoreDrawing(true);
}

usrBoard::QuietDrawing::~QuietDrawing()
{
    if (!board_ || (end_ == End::Restore && was_))
        return;
    board_->setIgnoreDrawing(false);
    if (!draw_)
        return;
    if (fit_)
        board_->setAutoResize(true);
    board_->DrawAll();
    if (fit_ && board_)
        board_->setAutoResize(false);
}

short usrBoard::buttonCode(Qt::MouseButtons buttons)
{
    short code = 0;
    if (buttons & Qt::LeftButton) code |= 1;
    if (buttons & Qt::RightButton) code |= 2;
    if (buttons & Qt::MiddleButton) code |= 4;
    return code;
}

short usrBoard::shiftCode(Qt::KeyboardModifiers modifiers)
{
    short code = 0;
    if (modifiers & Qt::ShiftModifier) code |= 1;
    if (modifiers & Qt::ControlModifier) code |= 2;
    if (modifiers & Qt::AltModifier) code |= 4;
    return code;
}

// Clears the picture and paints the sheet. The model writes made while
// painting (cell widths, line sizes) raise events whose DrawAll returns at
// once, as IgnoreDrawing is set for the duration.
void usrBoard::DrawAll()
{
    if (ignoreDrawing_)
        return;
    bool cancel = false;
    emit Paint(&cancel);
    if (cancel)
        return;
    QPoint end;
    {
        ignoreDrawing_ = true;
        // Lifted again however the painting ends, even by an error from a listener.
        struct Guard {
            usrBoard* board;
            ~Guard() { board->painting_ = nullptr; board->ignoreDrawing_ = false; }
        } guard{this};

        const QColor background = modColors::toQColor(modColors::vbButtonFace, palette());
        auto paint = [&] {
            picture_.fill(background);
            QPainter p(&picture_);
            painting_ = &p;
            const QPoint last = paintSheet(p);
            painting_ = nullptr;
            return last;
        };
        end = paint();
        // A sheet that outgrew the picture is painted again into one that holds
        // it, so that a control enlarged afterwards (AutoResize) shows all of it.
        const QSize before = picture_.deviceIndependentSize().toSize();
        ensurePicture(extent_.expandedTo(QSize(end.x(), end.y())) + QSize(1, 1));
        if (picture_.deviceIndependentSize().toSize() != before)
            end = paint();
    }
    update();
    emit Redrawed();
    if (autoResize_) {
        resize(end.x() + 1, end.y() + 1);
        reportSize();
    }
}

QPoint usrBoard::paintSheet(QPainter& painter)
{
    beginText(painter);
    extent_ = QSize();

    int x = frameWidth_;
    int y = frameHeight_;
    lineRects_.clear();
    for (int j = 0; j < lines_->LineCount(); ++j) {
        x = frameWidth_;
        lineRects_.append(QRect());
        lines_->setLineWidth(j, 0);
        lines_->setLineHeight(j, 0);
        const clsDatabase::LineRecord* line = lines_->line(j);
        if (!line)
            break;
        if (line->lineType == 0) {
            int right = x;
            for (int i = 0; i < lines_->CellCount(j); ++i) {
                const int w = paintCell(painter, j, i, x, y);
                right = std::max(right, x + w);
                extent_ = extent_.expandedTo(QSize(x + w, y + cellHeight_));
                x += w + lines_->CellSpace(j, i);
            }
            lineRects_[j] = QRect(frameWidth_, y, right - frameWidth_, cellHeight_);
            y += cellHeight_;
            lines_->setLineHeight(j, cellHeight_);
        }
        y += lines_->LineSpace(j);
    }
    return QPoint(x, y);
}

int usrBoard::DrawCell(int LineIndex, int CellIndex, int x, int y)
{
    if (painting_)
        return paintCell(*painting_, LineIndex, CellIndex, x, y);
    // The width is settled before the painter opens: storing it raises a
    // model event, which outside a drawing redraws the whole sheet.
    const int w = cellWidth(LineIndex, CellIndex);
    if (w < 0)
        return 0;
    QPainter p(&picture_);
    beginText(p);
    paintBox(p, LineIndex, CellIndex, x, y, w);
    update();
    return w;
}

// The width a cell takes, -1 for a cell that is not painted. With
// VariableSize it is measured from the text and stored as the cell's CellWidth.
int usrBoard::cellWidth(int LineIndex, int CellIndex)
{
    const clsDatabase::CellRecord* cell = lines_->cell(LineIndex, CellIndex);
    if (!cell || cell->cellType != 0)
        return -1;
    if (!variableSize_)
        return cell->width;
    const int w = int(std::nearbyint(textWidth(ShownText(LineIndex, CellIndex)) + 2.0 * cellFrame_));
    lines_->setCellWidth(LineIndex, CellIndex, w);
    return w;
}

int usrBoard::paintCell(QPainter& painter, int LineIndex, int CellIndex, int x, int y)
{
    const int w = cellWidth(LineIndex, CellIndex);
    if (w < 0)
        return 0;
    paintBox(painter, LineIndex, CellIndex, x, y, w);
    return w;
}

void usrBoard::beginText(QPainter& painter)
{
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    textAscent_ = metrics.ascent();
    textHeight_ = metrics.height();
}

// One cell: the background from (x, y) to (x + w, y + CellHeight), then the
// border (dark top and left, light bottom and right; the light edges are
// lines that stop one pixel short, as the platform draws lines), then the text.
void usrBoard::paintBox(QPainter& painter, int LineIndex, int CellIndex, int x, int y, int w)
{
    const clsDatabase::CellRecord* cell = lines_->cell(LineIndex, CellIndex);
    if (!cell)
        return;
    const QPalette& pal = palette();
    const int h = cellHeight_;
    fillBox(painter, x, y, x + w, y + h, modColors::toQColor(cell->background, pal));
    if (cell->border) {
        const QColor dark = modColors::toQColor(cell->borderDark, pal);
        const QColor light = modColors::toQColor(cell->borderLight, pal);
        fillBox(painter, x, y, x + w - 1, y, dark);
        fillBox(painter, x, y, x, y + h - 1, dark);
        fillBox(painter, x, y + h - 1, x + w - 1, y + h - 1, light);
        if (h > 1)
            fillBox(painter, x + w - 1, y, x + w - 1, y + h - 2, light);
    }
    const QString text = ShownText(LineIndex, CellIndex);
    if (!text.isEmpty()) {
        painter.setPen(modColors::toQColor(cell->foreColor, pal));
        const double top = y + h / 2.0 - textHeight_ / 2.0;
        // A text wider than its cell ends in an ellipsis inside it; the
        // tooltip shows it whole.
        painter.drawText(QPointF(x + cellFrame_, top + textAscent_), fittedText(text, w));
    }
}

QString usrBoard::ShownText(int LineIndex, int CellIndex) const
{
    const QString text = lines_->CellText(LineIndex, CellIndex);
    if (CellIndex != 0 || text.isEmpty() || !AppLanguage)
        return text;
    const QString key = modSheetText::LabelKey(*lines_, LineIndex, CellIndex);
    if (key.isEmpty() || !AppLanguage->HasConstant(key))
        return text;
    // The pack names what stands before the label's colon; the colon stays.
    const QString name = AppLanguage->Constant(key).trimmed();
    return name.isEmpty() ? text : name + QLatin1Char(':');
}

QString usrBoard::fittedText(const QString& text, int w)
{
    const int room = w - 2 * cellFrame_;
    if (!elideText_ || textWidth(text) <= room + 0.5)
        return text;
    return QFontMetrics(font()).elidedText(text, Qt::ElideRight, std::max(room, 0));
}

bool usrBoard::event(QEvent* event)
{
    // The type first: the own sheet is made in the initialiser list, and its
    // ChildAdded event arrives before the flags below are set.
    if (event->type() == QEvent::ToolTip && elideText_) {
        auto* help = static_cast<QHelpEvent*>(event);
        int line = 0, cell = 0;
        const clsDatabase::CellRecord* c = findCell(help->pos(), line, cell) ? lines_->cell(line, cell) : nullptr;
        const QString text = c ? ShownText(line, cell) : QString();
        if (c && fittedText(text, c->width) != text) {
            QToolTip::showText(help->globalPos(), text, this);
            return true;
        }
        // Elsewhere the board's own tooltip, if it has one.
    }
    return QWidget::event(event);
}

qreal usrBoard::textWidth(const QString& text)
{
    auto it = widths_.constFind(text);
    if (it != widths_.constEnd())
        return *it;
    if (widths_.size() > 4096)
        widths_.clear();
    const qreal w = QFontMetricsF(font()).horizontalAdvance(text);
    widths_.insert(text, w);
    return w;
}

// The cell under a point, walking the lines as they are laid out. A cell
// spans x to x + CellWidth inclusive, so where two cells touch the first wins.
bool usrBoard::findCell(const QPointF& at, int& LineIndex, int& CellIndex) const
{
    double y = frameHeight_;
    for (int j = 0; j < lines_->LineCount(); ++j) {
        double x = frameWidth_;
        const clsDatabase::LineRecord* line = lines_->line(j);
        if (line->lineType == 0) {
            for (int i = 0; i < line->cells.size(); ++i) {
                const clsDatabase::CellRecord& c = line->cells[i];
                if (x <= at.x() && at.x() <= x + c.width && y <= at.y() && at.y() <= y + cellHeight_) {
                    LineIndex = j;
                    CellIndex = i;
                    return true;
                }
                x += (c.cellType == 0 ? c.width : 0) + c.space;
            }
            y += cellHeight_;
        }
        y += line->lineSpace;
    }
    return false;
}

void usrBoard::mousePressEvent(QMouseEvent* event)
{
    int j = 0, i = 0;
    if (findCell(event->position(), j, i))
        emit CellMouseDown(buttonCode(event->button()), shiftCode(event->modifiers()), j, i);
}

void usrBoard::mouseReleaseEvent(QMouseEvent* event)
{
    int j = 0, i = 0;
    if (findCell(event->position(), j, i))
        emit CellMouseUp(buttonCode(event->button()), shiftCode(event->modifiers()), j, i);
}

void usrBoard::ReadProperties(const clsPropertyBag& PropBag)
{
    cellHeight_ = PropBag.ReadProperty(QStringLiteral("CellHeight"), 17).toInt();
    cellFrame_ = PropBag.ReadProperty(QStringLiteral("CellFrame"), 2).toInt();
    frameWidth_ = PropBag.ReadProperty(QStringLiteral("FrameWidth"), 0).toInt();
    frameHeight_ = PropBag.ReadProperty(QStringLiteral("FrameHeight"), 0).toInt();
    variableSize_ = PropBag.ReadProperty(QStringLiteral("VariableSize"), true).toBool();
    autoResize_ = PropBag.ReadProperty(QStringLiteral("AutoResize"), false).toBool();
}

void usrBoard::WriteProperties(clsPropertyBag& PropBag) const
{
    PropBag.WriteProperty(QStringLiteral("CellHeight"), cellHeight_);
    PropBag.WriteProperty(QStringLiteral("CellFrame"), cellFrame_);
    PropBag.WriteProperty(QStringLiteral("FrameWidth"), frameWidth_);
    PropBag.WriteProperty(QStringLiteral("FrameHeight"), frameHeight_);
    PropBag.WriteProperty(QStringLiteral("VariableSize"), variableSize_);
    PropBag.WriteProperty(QStringLiteral("AutoResize"), autoResize_);
}

// Grows the picture to hold at least the given size (never shrinks it),
// keeping what was drawn. False when the size is beyond what it may take.
bool usrBoard::ensurePicture(const QSize& want)
{
    const qreal dpr = devicePixelRatioF();
    const QSize have = picture_.isNull() ? QSize(0, 0) : picture_.deviceIndependentSize().toSize();
    const QSize target = have.expandedTo(want).expandedTo(QSize(1, 1)).boundedTo(QSize(MaxPicture, MaxPicture));
    if (target == have && picture_.devicePixelRatio() == dpr)
        return target.width() >= want.width() && target.height() >= want.height();
    QPixmap next(target * dpr);
    next.setDevicePixelRatio(dpr);
    next.fill(modColors::toQColor(modColors::vbButtonFace, palette()));
    if (!picture_.isNull()) {
        QPainter p(&next);
        p.drawPixmap(0, 0, picture_);
    }
    picture_ = next;
    return target.width() >= want.width() && target.height() >= want.height();
}

void usrBoard::reportSize()
{
    if (size() == reportedSize_)
        return;
    reportedSize_ = size();
    emit Resize();
}

void usrBoard::setHighlightLine(int LineIndex)
{
    if (LineIndex == highlight_)
        return;
    highlight_ = LineIndex;
    update();
}

void usrBoard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, picture_);
    const QRect line = lineRects_.value(highlight_);
    if (!line.isEmpty()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(line.adjusted(1, 1, -1, -1));
    }
}

void usrBoard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ensurePicture(size());
    reportSize();
}

void usrBoard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        widths_.clear();
    QWidget::changeEvent(event);
}
