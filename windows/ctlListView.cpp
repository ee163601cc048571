#include "windows/ctlListView.h"

#include <QKeyEvent>

#include "support/ScriptAccess.h"
#include "support/ScriptCaps.h"

ctlColumnHeader::ctlColumnHeader(ctlListView* view, int column) : QObject(view), view_(view), column_(column) {}

QString ctlColumnHeader::Text() const
{
    return view_ ? view_->headerItem()->text(column_) : QString();
}

void ctlColumnHeader::setText(const QString& value)
{
    nelvo::checkScriptCap(value.size(), nelvo::caps::ControlText, "characters in a control's text",
                          QStringLiteral("ctlColumnHeader.Text"));
    if (view_)
        view_->headerItem()->setText(column_, value);
}

int ctlColumnHeader::Width() const { return view_ ? view_->columnWidth(column_) : 0; }

void ctlColumnHeader::setWidth(int value)
{
    if (view_)
        view_->setColumnWidth(column_, value);
}

ctlListView::ctlListView(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

QObject* ctlListView::ColumnHeaders(int Index)
{
    if (Index < 1 || Index > columnCount())
        return nullptr;
    const QString name = QStringLiteral("ColumnHeader%1").arg(Index);
    if (auto* header = findChild<ctlColumnHeader*>(name, Qt::FindDirectChildrenOnly))
        return header;
    auto* header = new ctlColumnHeader(this, Index - 1);
    header->setObjectName(name);
    return header;
}

int ctlListView::SelectedNumber() const
{
    const QList<QTreeWidgetItem*> items = selectedItems();
    return items.isEmpty() ? 0 : indexOfTopLevelItem(items.first()) + 1;
}

void ctlListView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        emit DeletePressed();
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
