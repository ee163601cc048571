#pragma once
// The entry dialog of the game type editor: one text box each for the region,
// the name and the code of a game type entry. Its buttons set the tag ("OK"
// or "CANCEL") and hide the dialog, which ends its modal run; it is hidden,
// not destroyed, between uses.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class frmAdd : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Tag READ Tag WRITE setTag)
public:
    explicit frmAdd(QWidget* parent = nullptr);

    QString Tag() const { return tag_; }
    void setTag(const QString& v);

    QLineEdit* txtRegion;
    QLineEdit* txtName;
    QPlainTextEdit* txtCode;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QLabel* lblRegion;
    QLabel* lblName;
    QLabel* lblCode;

private:
    void finish(const QString& tag);

    QString tag_;
};
