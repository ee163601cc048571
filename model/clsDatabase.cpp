#include "model/clsDatabase.h"

#include <QLocale>
#include <cmath>
#include <limits>
#include <optional>

#include "model/modColors.h"
#include "support/ScriptAccess.h"
#include "support/ScriptCaps.h"

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Colour text as written by scripts and windows: decimal (a fraction is
// rounded) or &H hexadecimal; values up to 0xFFFFFFFF wrap into 32 bits so
// that system colours can be written either way. Nothing for other text.
std::optional<qint32> parseColour(const QString& value)
{
    const QString t = value.trimmed();
    bool ok = false;
    qint64 n = 0;
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        n = qint64(t.mid(2).toULongLong(&ok, 16));
    } else {
        const double d = QLocale::c().toDouble(t, &ok);
        if (ok && std::isfinite(d) && std::fabs(d) < 9.0e15)
            n = qint64(std::nearbyint(d));
        else
            ok = false;
    }
    if (!ok || n < qint64(std::numeric_limits<qint32>::min()) || n > qint64(0xFFFFFFFFu))
        return std::nullopt;
    return qint32(quint32(n));
}

// A Long result: rounded half to even, held inside 32 bits.
double toLongRange(double x)
{
    if (std::isnan(x))
        return 0;
    x = std::nearbyint(x);
    return std::clamp(x, double(std::numeric_limits<qint32>::min()), double(std::numeric_limits<qint32>::max()));
}

void checkCellText(qsizetype size, const QString& source)
{
    nelvo::checkScriptCap(size, nelvo::caps::CellText, "characters in a cell's text", source);
}

void checkCellCount(qsizetype count, const QString& source)
{
    nelvo::checkScriptCap(count, nelvo::caps::SheetCells, "cells in a line of the sheet", source);
}

} // namespace

clsDatabase::clsDatabase(QObject* parent) : QObject(parent) {}

QObject* clsDatabase::Parent() const
{
    return dynamic_cast<QObject*>(host());
}

void clsDatabase::setParentGame(clsDatabaseHost* game)
{
    host_ = game;
    QObject* object = dynamic_cast<QObject*>(game);
    hostObject_ = object;
    hostIsObject_ = object != nullptr;
}

clsDatabaseHost* clsDatabase::host() const
{
    if (hostIsObject_ && !hostObject_)
        return nullptr;
    return host_;
}

bool clsDatabase::IsCell(int LineIndex, int CellIndex) const
{
    return IsLine(LineIndex) && CellIndex >= 0 && CellIndex < lines_[LineIndex].cells.size();
}

const clsDatabase::CellRecord* clsDatabase::cell(int LineIndex, int CellIndex) const
{
    return IsCell(LineIndex, CellIndex) ? &lines_[LineIndex].cells[CellIndex] : nullptr;
}

template <typename Field>
void clsDatabase::writeLine(int LineIndex, Field LineRecord::*field, Field value)
{
    if (!IsLine(LineIndex))
        return;
    lines_[LineIndex].*field = value;
    emit LineChange(LineIndex, false);
}

template <typename Field>
void clsDatabase::writeCell(int LineIndex, int CellIndex, Field CellRecord::*field, Field value)
{
    if (!IsCell(LineIndex, CellIndex))
        return;
    lines_[LineIndex].cells[CellIndex].*field = value;
    emit CellChange(LineIndex, CellIndex, false);
}

int clsDatabase::CellCount(int LineIndex) const
{
    return IsLine(LineIndex) ? int(lines_[LineIndex].cells.size()) : 0;
}

int clsDatabase::LineType(int LineIndex) const { return IsLine(LineIndex) ? lines_[LineIndex].lineType : 0; }
void clsDatabase::setLineType(int LineIndex, int value) { writeLine(LineIndex, &LineRecord::lineType, value); }
int clsDatabase::LineSpace(int LineIndex) const { return IsLine(LineIndex) ? lines_[LineIndex].lineSpace : 0; }
void clsDatabase::setLineSpace(int LineIndex, int value) { writeLine(LineIndex, &LineRecord::lineSpace, value); }
int clsDatabase::LineWidth(int LineIndex) const { return IsLine(LineIndex) ? lines_[LineIndex].lineWidth : 0; }
void clsDatabase::setLineWidth(int LineIndex, int value) { writeLine(LineIndex, &LineRecord::lineWidth, value); }
int clsDatabase::LineHeight(int LineIndex) const { return IsLine(LineIndex) ? lines_[LineIndex].lineHeight : 0; }
void clsDatabase::setLineHeight(int LineIndex, int value) { writeLine(LineIndex, &LineRecord::lineHeight, value); }

QString clsDatabase::CellText(int LineIndex, int CellIndex) const
{
    const CellRecord* c = cell(LineIndex, CellIndex);
    return c ? c->text : QString();
}

void clsDatabase::setCellText(int LineIndex, int CellIndex, const QString& value)
{
    if (IsCell(LineIndex, CellIndex))
        checkCellText(value.size(), QStringLiteral("clsDatabase.CellText"));
    writeCell(LineIndex, CellIndex, &CellRecord::text, value);
}

QString clsDatabase::CellForeColor(int LineIndex, int CellIndex) const
{
    const CellRecord* c = cell(LineIndex, CellIndex);
    return QString::number(c ? c->foreColor : 0);
}

void clsDatabase::setCellForeColor(int LineIndex, int CellIndex, const QString& value)
{
    if (const std::optional<qint32> colour = parseColour(value))
        writeCell(LineIndex, CellIndex, &CellRecord::foreColor, *colour);
}

#define NELVO_CELL_FIELD(Name, Type, field)                                          \
    Type clsDatabase::Name(int LineIndex, int CellIndex) const                       \
    {                                                                                \
        const CellRecord* c = cell(LineIndex, CellIndex);                            \
        return c ? c->field : Type{};                                                \
    }                                                                                \
    void clsDatabase::set##Name(int LineIndex, int CellIndex, Type value)            \
    {                                                                                \
        writeCell(LineIndex, CellIndex, &CellRecord::field, value);                  \
    }

NELVO_CELL_FIELD(CellType, int, cellType)
NELVO_CELL_FIELD(CellBackground, int, background)
NELVO_CELL_FIELD(CellBorderColorLight, int, borderLight)
NELVO_CELL_FIELD(CellBorderColorDark, int, borderDark)
NELVO_CELL_FIELD(CellSpace, int, space)
NELVO_CELL_FIELD(CellWidth, int, width)
NELVO_CELL_FIELD(CellBorder, bool, border)
NELVO_CELL_FIELD(CellEnabled, bool, enabled)

#undef NELVO_CELL_FIELD

int clsDatabase::AddLine(int LineIndex, int LineType)
{
    nelvo::checkScriptCap(LineCount() + 1, nelvo::caps::SheetLines, "lines in the sheet", QStringLiteral("clsDatabase.AddLine"));
    LineRecord line;
    line.lineType = LineType;
    const int index = LineIndex < 0 || LineIndex > LineCount() ? LineCount() : LineIndex;
    lines_.insert(index, line);
    emit LineChange(index, true);
    return index;
}

void clsDatabase::RemoveLine(int LineIndex)
{
    if (!IsLine(LineIndex))
        return;
    lines_.removeAt(LineIndex);
    if (lines_.isEmpty())
        lines_.squeeze();
    emit LineChange(LineIndex, true);
}

void clsDatabase::ClearLines()
{
    lines_.clear();
    lines_.squeeze();
    emit LineChange(-1, true);
}

void clsDatabase::AddCell(int LineIndex, int CellIndex, int CellType, const QString& CellText,
                          int CellSpace, int CellWidth)
{
    if (!IsLine(LineIndex))
        return;
    QVector<CellRecord>& cells = lines_[LineIndex].cells;
    const QString source = QStringLiteral("clsDatabase.AddCell");
    checkCellCount(cells.size() + 1, source);
    checkCellText(CellText.size(), source);
    CellRecord c;
    c.text = CellText;
    c.cellType = CellType;
    c.space = CellSpace;
    c.width = CellWidth;
    c.background = modColors::vbButtonFace;
    c.borderLight = modColors::vb3DLight;
    c.borderDark = modColors::vbButtonShadow;
    c.border = true;
    const int index = CellIndex < 0 || CellIndex > cells.size() ? int(cells.size()) : CellIndex;
    cells.insert(index, c);
    emit CellChange(LineIndex, index, true);
}

void clsDatabase::AddEmptyCells(int LineIndex, int Amount, int CellWidth, int CellSpace)
{
    // All of them or none.
    if (Amount > 0 && IsLine(LineIndex))
        checkCellCount(qint64(CellCount(LineIndex)) + Amount, QStringLiteral("clsDatabase.AddEmptyCells"));
    for (int i = 0; i < Amount && IsLine(LineIndex); ++i)
        AddCell(LineIndex, -1, 0, QString(), CellSpace, CellWidth);
}

void clsDatabase::RemoveCell(int LineIndex, int CellIndex)
{
    if (!IsCell(LineIndex, CellIndex))
        return;
    QVector<CellRecord>& cells = lines_[LineIndex].cells;
    cells.removeAt(CellIndex);
    cells.squeeze();
    emit CellChange(LineIndex, CellIndex, true);
}

void clsDatabase::ClearCells(int LineIndex)
{
    if (!IsLine(LineIndex))
        return;
    lines_[LineIndex].cells.clear();
    lines_[LineIndex].cells.squeeze();
    emit CellChange(LineIndex, -1, true);
}

int clsDatabase::FindLineByType(int LineType, int StartIndex) const
{
    for (int j = std::max(StartIndex, 0); j < LineCount(); ++j)
        if (lines_[j].lineType == LineType)
            return j;
    return -1;
}

int clsDatabase::FindCellInRow(int Column, const QString& Text, int StartIndex, int Compare) const
{
    const Qt::CaseSensitivity cs = Compare == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int j = std::max(StartIndex, 0); j < LineCount(); ++j)
        if (CellText(j, Column).compare(Text, cs) == 0)
            return j;
    return -1;
}

std::optional<double> clsDatabase::BonusThreshold(const QVariant& v)
{
    if (!v.isValid())
        return 0.0;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? -1.0 : 0.0;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::UChar: case QMetaType::Char:
    case QMetaType::SChar: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Double: case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double d = QLocale::c().toDouble(v.toString().trimmed(), &ok);
        if (ok)
            return d;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

QString clsDatabase::ResultText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double: case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        QString s = QString::number(d, 'g', 15).toUpper();
        s.replace(QLatin1String("E+0"), QLatin1String("E+")).replace(QLatin1String("E-0"), QLatin1String("E-"));
        return s;
    }
    default:
        return v.toString();
    }
}

double clsDatabase::NumericValue(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    QByteArray number;
    auto digits = [&] {
        qsizetype start = i;
        while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
            number += char(text[i++].unicode());
        return i - start;
    };
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        number += char(text[i++].unicode());
    qsizetype mantissa = digits();
    if (i < n && text[i] == QLatin1Char('.')) {
        number += '.';
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return 0;
    if (i < n && QStringLiteral("eEdD").contains(text[i])) {
        const qsizetype mark = i;
        const qsizetype kept = number.size();
        number += 'e';
        ++i;
        if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
            number += char(text[i++].unicode());
        if (digits() == 0) { // "12e" is 12
            number.truncate(kept);
            i = mark;
        }
    }
    return std::strtod(number.constData(), nullptr);
}

int clsDatabase::SumOfRegion(int StartIndex, int EndIndex, int Column) const
{
    double sum = 0;
    for (int j = std::max(StartIndex, 0); j <= EndIndex && j < LineCount(); ++j)
        if (const CellRecord* c = cell(j, Column))
            sum = toLongRange(sum + NumericValue(c->text));
    return int(sum);
}

int clsDatabase::currentColumn() const
{
    const clsDatabaseHost* game = host();
    return game ? game->DatabaseCurrentPlayer() + 1 : 0;
}

// A region is filled when the current player has a text in every category
// line of it; a region without lines is filled at once. The upper region lies
// between the header and the first "Sum:" line, so a sheet without one has no
// upper lines. The lower region lies between the spacer and the total line; a
// sheet without a spacer has no lower region to fill. A game in which no
// player has the turn (whose column would be the labels) has no filled region.
bool clsDatabase::RegionFilled(int Region) const
{
    const int c = currentColumn();
    if (c < 1)
        return false;
    int first = 0, last = -1;
    if (Region == 0) {
        first = 1;
        last = FindCellInRow(0, SumLabel(), 0, 1) - 1;
    } else if (Region == 1) {
        const int f = FindLineByType(1, 0);
        if (f < 0)
            return false;
        first = f + 1;
        last = LineCount() - 2;
    } else {
        return false;
    }
    for (int i = first; i <= last; ++i)
        if (CellText(i, c).isEmpty())
            return false;
    return true;
}

// After each entry: once the current player's upper part is complete its sum
// and bonus are (re)written; once both parts are, the total is written and
// the game checks for a winner. The column is read afresh at each use, since
// the script code run in between may reach the game; should the turn vanish
// meanwhile the analysis stops rather than write over the labels. A sheet
// without a "Sum:" line has nowhere to write the upper sum and bonus (the
// line below it would be the header), so they are left out.
//
// A bonus condition whose code fails gives no bonus: its empty result would
// count 0 and hand the bonus to everyone. The game shows the error itself,
// once a game, however many players complete their upper part.
int clsDatabase::AnalyzeDatabase()
{
    if (currentColumn() < 1)
        return 0;
    const QVariant emptyText(QStringLiteral(""));
    const bool upper = RegionFilled(0);
    const bool lower = RegionFilled(1);
    const int s = FindCellInRow(0, SumLabel(), 0, 1);
    if (upper && s >= 0) {
        const int upperSum = SumOfRegion(1, s - 1, currentColumn());
        setCellText(s, currentColumn(), QString::number(upperSum));
        clsDatabaseHost* game = host();
        if (!game)
            return 0;
        const std::optional<QVariant> condition = game->DatabaseExecute(QStringLiteral("BonusCondition"), emptyText);
        const std::optional<double> threshold = condition ? BonusThreshold(*condition) : std::nullopt;
        QString bonus = QStringLiteral("0");
        if (threshold && double(upperSum) >= *threshold) {
            if (!(game = host()))
                return 0;
            bonus = ResultText(game->DatabaseExecute(QStringLiteral("BonusValue"), emptyText).value_or(QVariant()));
        }
        if (currentColumn() < 1)
            return 0;
        setCellText(s + 1, currentColumn(), bonus);
    }
    if (upper && lower) {
        // From the upper sum down to the line above the total: the total cell
        // is empty on the first analysis, and must not count itself on a later
        // one. Without an upper sum line the header is left out all the same.
        const int t = FindCellInRow(0, SumLabel(), 1, 1);
        const int total = SumOfRegion(t < 0 ? 1 : t, LineCount() - 2, currentColumn());
        setCellText(LineCount() - 1, currentColumn(), QString::number(total));
        clsDatabaseHost* game = host();
        if (game && game->DatabaseCheckForWinners())
            return 1;
    }
    return 0;
}
