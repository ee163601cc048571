#include "frmHighscores.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QKeyEvent>
#include <algorithm>
#include <QTreeWidget>

#include "PluginMain.h"

frmHighscores::frmHighscores(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmHighscores"));
    setWindowTitle(QStringLiteral("High scores"));

    lstScores = new QTreeWidget(this);
    lstScores->setObjectName(QStringLiteral("lstScores"));
    lstScores->setHeaderLabels({QStringLiteral("#"), QStringLiteral("Name"), QStringLiteral("Total"),
                                QStringLiteral("Game type"), QStringLiteral("Date")});
    lstScores->setRootIsDecorated(false);
    lstScores->setAlternatingRowColors(true);
    lstScores->setSelectionMode(QAbstractItemView::NoSelection);
    lstScores->setGeometry(8, 8, 384, 233);
    lstScores->header()->setStretchLastSection(true);

    // The table is only read: it takes no focus (no dotted box on its first
    // row), Close does, and Escape closes the window as in any dialog.
    lstScores->setFocusPolicy(Qt::NoFocus);
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    setFocusProxy(cmdClose);

    fitColumns();
}

void frmHighscores::setTexts(const TextLookup& Text)
{
    setWindowTitle(Text(QStringLiteral("HighScoresTitle"), QStringLiteral("High scores")));
    lstScores->setHeaderLabels({QStringLiteral("#"), Text(QStringLiteral("HighScoresName"), QStringLiteral("Name")),
                                Text(QStringLiteral("HighScoresTotal"), QStringLiteral("Total")),
                                Text(QStringLiteral("HighScoresGameType"), QStringLiteral("Game type")),
                                Text(QStringLiteral("HighScoresDate"), QStringLiteral("Date"))});
    cmdClose->setText(Text(QStringLiteral("HighScoresClose"), QStringLiteral("&Close")));
    const QString locale = Text(QStringLiteral("Locale"), QString()).trimmed();
    locale_ = locale.isEmpty() ? QLocale() : QLocale(locale);
    fitColumns();
}

void frmHighscores::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Cancel)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Every column as wide as its widest text (never below its designed width),
// and the window as wide as the columns, so no name or date is cut short.
void frmHighscores::fitColumns()
{
    static constexpr int Designed[] = {32, 110, 52, 80, 110};
    constexpr int MostWidth = 900;
    const QFontMetrics metrics(lstScores->font());
    int total = 0;
    for (int c = 0; c < lstScores->columnCount(); ++c) {
        int w = std::max(Designed[c], lstScores->header()->sectionSizeHint(c));
        for (int i = 0; i < lstScores->topLevelItemCount(); ++i)
            w = std::max(w, metrics.horizontalAdvance(lstScores->topLevelItem(i)->text(c)) + 12);
        lstScores->setColumnWidth(c, w);
        total += w;
    }
    const int frame = 2 * lstScores->frameWidth() + lstScores->verticalScrollBar()->sizeHint().width();
    const int listWidth = std::clamp(total + frame, 384, MostWidth);
    lstScores->setGeometry(8, 8, listWidth, 233);
    cmdClose->setGeometry(8 + listWidth - 80, 249, 80, 25);
    setFixedSize(listWidth + 16, 282);
}

void frmHighscores::setEntries(const QList<HighscoreEntry>& entries, int Limit)
{
    lstScores->clear();
    for (int i = 0; i < entries.size() && i < Limit; ++i) {
        const HighscoreEntry& e = entries[i];
        auto* item = new QTreeWidgetItem(lstScores);
        item->setText(0, QString::number(i + 1));
        item->setText(1, e.name);
        item->setText(2, QString::number(e.total));
        item->setText(3, e.gameType);
        item->setText(4, locale_.toString(e.when, QLocale::ShortFormat));
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    fitColumns();
}
