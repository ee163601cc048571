#pragma once
// Runs a small entry dialog: fills its text boxes from a keyed set of values,
// shows it modally and hands back what was typed. The dialog says how it was
// left through its "Tag" property ("OK" for its Ok button); every text box is
// addressed by its objectName.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <QWidget>

class clsDialog : public QObject {
    Q_OBJECT
    Q_PROPERTY(QWidget* ReferenceForm READ ReferenceForm WRITE setReferenceForm)
public:
    explicit clsDialog(QObject* parent = nullptr);

    QWidget* ReferenceForm() const { return form_; }
    void setReferenceForm(QWidget* form) { form_ = form; }

    // Fills the text boxes of ReferenceForm from Properties (the empty text
    // for a box whose name is absent), takes Caption as the window's caption
    // unless it is empty, runs the window modally until it is hidden or
    // closed, and returns a new set: "Returned" is the window's tag in upper
    // case and, only when that is "OK", each text box's text under its name.
    // Multi-line boxes give their lines back joined by CR LF, unless the text
    // they were filled with used bare LF.
    Q_INVOKABLE QVariantMap ShowDialog(const QVariantMap& Properties, const QString& Caption);

    // The key of the answer in the returned set.
    static constexpr const char* ReturnedKey = "Returned";

private:
    QPointer<QWidget> form_;
};
