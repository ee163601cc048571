#pragma once
// A list view in report form: rows of items with columns under a header.
// Its column headers are reachable by scripts as ColumnHeaders(n).Text, with
// n counted from 1, so a language pack can rename them.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTreeWidget>

class ctlListView;

// One column header of a ctlListView.
class ctlColumnHeader : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE setText)
    Q_PROPERTY(int Width READ Width WRITE setWidth)
public:
    ctlColumnHeader(ctlListView* view, int column);

    QString Text() const;
    void setText(const QString& value);
    int Width() const;
    void setWidth(int value);

private:
    QPointer<ctlListView> view_;
    int column_;
};

class ctlListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit ctlListView(QWidget* parent = nullptr);

    // The header of column Index (1 to the number of columns); null outside.
    Q_INVOKABLE QObject* ColumnHeaders(int Index);
    // Rows, and the 1-based number of the selected one (0: none).
    Q_INVOKABLE int ListCount() const { return topLevelItemCount(); }
    Q_INVOKABLE int SelectedNumber() const;

signals:
    // The Delete key was pressed in the list.
    void DeletePressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
