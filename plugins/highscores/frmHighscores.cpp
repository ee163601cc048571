#include "frmHighscores.h"

#include <QHeaderView>
#include <QPushButton>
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
    lstScores->setColumnWidth(0, 32);
    lstScores->setColumnWidth(1, 110);
    lstScores->setColumnWidth(2, 52);
    lstScores->setColumnWidth(3, 80);

    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setGeometry(312, 249, 80, 25);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    setFixedSize(400, 282);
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
        item->setText(4, QLocale().toString(e.when, QLocale::ShortFormat));
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
}
