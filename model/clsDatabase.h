#pragma once
// The score sheet: an ordered list of lines, each an ordered list of cells
// with the text and the values the board draws it with, and the analysis
// that runs after every entry (sums, bonus, total, winner check).
//
// Every change raises CellChange or LineChange inside the change; the board
// redraws the whole sheet from them. Reads outside the sheet give 0, False or
// the empty text; writes outside it do nothing and raise nothing.
//
// A script's call builds at most caps::SheetLines lines of caps::SheetCells
// cells, each text of at most caps::CellText characters (support/ScriptCaps.h):
// over them it raises Out of memory (7) and leaves the sheet as it was.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include "model/clsDatabaseHost.h"

class clsDatabase : public QObject {
    Q_OBJECT
    Q_PROPERTY(int LineCount READ LineCount)
public:
    struct CellRecord {
        QString text;
        qint32 foreColor = 0;
        int cellType = 0;
        qint32 background = 0;
        qint32 borderLight = 0;
        qint32 borderDark = 0;
        int space = 0;
        int width = 0;
        bool border = false;
        bool enabled = false;
    };
    struct LineRecord {
        QVector<CellRecord> cells;
        int lineType = 0;   // 0 a row of cells, 1 a spacer without cells
        int lineSpace = 0;  // pixels below the line
        int lineWidth = 0;
        int lineHeight = 0;
    };

    explicit clsDatabase(QObject* parent = nullptr);

    // The game the analysis works for; the QObject parent (the board) is separate.
    Q_INVOKABLE QObject* Parent() const;
    void setParentGame(clsDatabaseHost* game);

    Q_INVOKABLE int LineCount() const { return int(lines_.size()); }
    Q_INVOKABLE bool IsLine(int LineIndex) const { return LineIndex >= 0 && LineIndex < LineCount(); }
    Q_INVOKABLE bool IsCell(int LineIndex, int CellIndex) const;

    Q_INVOKABLE int CellCount(int LineIndex) const;
    Q_INVOKABLE int LineType(int LineIndex) const;
    Q_INVOKABLE void setLineType(int LineIndex, int value);
    Q_INVOKABLE int LineSpace(int LineIndex) const;
    Q_INVOKABLE void setLineSpace(int LineIndex, int value);
    Q_INVOKABLE int LineWidth(int LineIndex) const;
    Q_INVOKABLE void setLineWidth(int LineIndex, int value);
    Q_INVOKABLE int LineHeight(int LineIndex) const;
    Q_INVOKABLE void setLineHeight(int LineIndex, int value);

    Q_INVOKABLE QString CellText(int LineIndex, int CellIndex) const;
    Q_INVOKABLE void setCellText(int LineIndex, int CellIndex, const QString& value);
    // The colour as decimal text ("255"); a write takes decimal (or &H) text.
    Q_INVOKABLE QString CellForeColor(int LineIndex, int CellIndex) const;
    Q_INVOKABLE void setCellForeColor(int LineIndex, int CellIndex, const QString& value);
    Q_INVOKABLE int CellType(int LineIndex, int CellIndex) const;
    Q_INVOKABLE void setCellType(int LineIndex, int CellIndex, int value);
    Q_INVOKABLE int CellBackground(int LineIndex, int CellIndex) const;
    Q_INVOKABLE void setCellBackground(int LineIndex, int CellIndex, int value);
    Q_INVOKABLE int CellBorderColorLight(int LineIndex, int CellIndex) const;
    Q_INVOKABLE void setCellBorderColorLight(int LineIndex, int CellIndex, int value);
    Q_INVOKABLE int CellBorderColorDark(int LineIndex, int CellIndex) const;
    Q_INVOKABLE void setCellBorderColorDark(int LineIndex, int CellIndex, int value);
    Q_INVOKABLE int CellSpace(int LineIndex, int CellIndex) const;
    Q_INVOKABLE void setCellSpace(int LineIndex, int CellIndex, int value);
    Q_INVOKABLE int CellWidth(int LineIndex, int CellIndex) const;
    Q_INVOKABLE void setCellWidth(int LineIndex, int CellIndex, int value);
    Q_INVOKABLE bool CellBorder(int LineIndex, int CellIndex) const;
    Q_INVOKABLE void setCellBorder(int LineIndex, int CellIndex, bool value);
    Q_INVOKABLE bool CellEnabled(int LineIndex, int CellIndex) const;
    Q_INVOKABLE void setCellEnabled(int LineIndex, int CellIndex, bool value);

    // A negative or too large LineIndex appends. Returns the new line's index.
    Q_INVOKABLE int AddLine(int LineIndex, int LineType);
    Q_INVOKABLE void RemoveLine(int LineIndex);
    Q_INVOKABLE void ClearLines();
    // A negative or too large CellIndex appends; a line that does not exist gets nothing.
    Q_INVOKABLE void AddCell(int LineIndex, int CellIndex, int CellType, const QString& CellText,
                             int CellSpace, int CellWidth);
    // Width before space here, unlike AddCell.
    Q_INVOKABLE void AddEmptyCells(int LineIndex, int Amount, int CellWidth, int CellSpace);
    Q_INVOKABLE void RemoveCell(int LineIndex, int CellIndex);
    Q_INVOKABLE void ClearCells(int LineIndex);

    Q_INVOKABLE int FindLineByType(int LineType, int StartIndex) const;
    // Compare 0 exact, any other value without regard to case.
    Q_INVOKABLE int FindCellInRow(int Column, const QString& Text, int StartIndex, int Compare) const;
    Q_INVOKABLE int SumOfRegion(int StartIndex, int EndIndex, int Column) const;
    Q_INVOKABLE bool RegionFilled(int Region) const;
    // 1 when the entry ended the game, else 0.
    Q_INVOKABLE int AnalyzeDatabase();

    // The decimal number a text begins with (leading blanks skipped), 0 when none.
    static double NumericValue(const QString& text);
    // How the analysis reads the bonus code's results: the threshold
    // "BonusCondition" gives (the empty value counts 0, a Boolean -1 or 0, a
    // text that reads as a number that number; nothing for anything else, and
    // the bonus test fails), and the text "BonusValue" gives for the cell, as
    // VBScript's CStr writes it.
    static std::optional<double> BonusThreshold(const QVariant& result);
    static QString ResultText(const QVariant& result);

    // The labels of the lines the game builds around the categories: the
    // header, each part's sum (the lower part's is the total) and the upper
    // part's bonus. The analysis finds the sums by their label in any case.
    static QString HeaderLabel() { return QStringLiteral("Type:"); }
    static QString SumLabel() { return QStringLiteral("Sum:"); }
    static QString BonusLabel() { return QStringLiteral("Bonus:"); }
    // True for a sum or bonus label, in any case: such a line is filled by
    // the analysis, never entered.
    static bool IsSumOrBonus(const QString& label)
    {
        return label.compare(SumLabel(), Qt::CaseInsensitive) == 0 || label.compare(BonusLabel(), Qt::CaseInsensitive) == 0;
    }

    // Direct read access for drawing; null outside the sheet.
    const LineRecord* line(int LineIndex) const { return IsLine(LineIndex) ? &lines_[LineIndex] : nullptr; }
    const CellRecord* cell(int LineIndex, int CellIndex) const;

signals:
    void CellChange(int LineIndex, int CellIndex, bool RowChanged);
    void LineChange(int LineIndex, bool RowChanged);

private:
    template <typename Field>
    void writeLine(int LineIndex, Field LineRecord::*field, Field value);
    template <typename Field>
    void writeCell(int LineIndex, int CellIndex, Field CellRecord::*field, Field value);

    clsDatabaseHost* host() const;
    // The current player's column, 0 when there is no game or no player has the turn.
    int currentColumn() const;

    QVector<LineRecord> lines_;
    clsDatabaseHost* host_ = nullptr;
    QPointer<QObject> hostObject_; // set when the host is a QObject, so a destroyed game is noticed
    bool hostIsObject_ = false;
};
