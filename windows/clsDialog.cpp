#include "windows/clsDialog.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

// The text boxes of a window: one-line and multi-line, with their names.
struct TextBoxes {
    QList<QLineEdit*> lines;
    QList<QPlainTextEdit*> plains;
    QList<QTextEdit*> riches;
};

TextBoxes textBoxesOf(QWidget* form)
{
    TextBoxes boxes;
    for (QLineEdit* e : form->findChildren<QLineEdit*>())
        if (!e->objectName().isEmpty() && !e->parent()->inherits("QAbstractSpinBox")
            && !e->parent()->inherits("QComboBox"))
            boxes.lines << e;
    for (QPlainTextEdit* e : form->findChildren<QPlainTextEdit*>())
        if (!e->objectName().isEmpty())
            boxes.plains << e;
    for (QTextEdit* e : form->findChildren<QTextEdit*>())
        if (!e->objectName().isEmpty())
            boxes.riches << e;
    return boxes;
}

// A multi-line box shows "\n"; the game type files keep the CR LF that the
// code was typed with. The box remembers whether its text came with bare
// LF, so text that is only looked at goes back byte for byte.
const char* const BareLf = "nelvoBareLf";

QString toBox(QObject* box, const QString& text)
{
    const bool bareLf = text.contains(QLatin1Char('\n')) && !text.contains(QLatin1String("\r\n"));
    box->setProperty(BareLf, bareLf);
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return shown;
}

QString fromBox(QObject* box, QString text)
{
    if (!box->property(BareLf).toBool())
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

// Waits until a window that is not a QDialog is hidden or closed.
class HideWatcher : public QObject {
public:
    explicit HideWatcher(QEventLoop& loop) : loop_(loop) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Hide || e->type() == QEvent::Close)
            loop_.quit();
        return false;
    }

private:
    QEventLoop& loop_;
};

} // namespace

clsDialog::clsDialog(QObject* parent) : QObject(parent) {}

QVariantMap clsDialog::ShowDialog(const QVariantMap& Properties, const QString& Caption)
{
    QVariantMap answer;
    QWidget* form = form_;
    if (!form) {
        answer.insert(QString::fromLatin1(ReturnedKey), QString());
        return answer;
    }

    form->setProperty("Tag", QString());
    if (!Caption.isEmpty())
        form->setWindowTitle(Caption);

    const TextBoxes boxes = textBoxesOf(form);
    for (QLineEdit* e : boxes.lines)
        e->setText(Properties.value(e->objectName()).toString());
    for (QPlainTextEdit* e : boxes.plains)
        e->setPlainText(toBox(e, Properties.value(e->objectName()).toString()));
    for (QTextEdit* e : boxes.riches)
        e->setPlainText(toBox(e, Properties.value(e->objectName()).toString()));
    if (!boxes.lines.isEmpty()) {
        boxes.lines.first()->setFocus();
        boxes.lines.first()->selectAll();
    }

    QPointer<QWidget> guard(form);
    if (auto* dialog = qobject_cast<QDialog*>(form)) {
        dialog->exec();
    } else {
        QEventLoop loop;
        HideWatcher watcher(loop);
        form->installEventFilter(&watcher);
        form->setWindowModality(Qt::ApplicationModal);
        form->show();
        loop.exec(QEventLoop::DialogExec);
        if (guard)
            form->removeEventFilter(&watcher);
    }
    if (!guard) {
        answer.insert(QString::fromLatin1(ReturnedKey), QString());
        return answer;
    }

    const QString tag = form->property("Tag").toString().toUpper();
    answer.insert(QString::fromLatin1(ReturnedKey), tag);
    if (tag == QLatin1String("OK")) {
        for (QLineEdit* e : boxes.lines)
            answer.insert(e->objectName(), e->text());
        for (QPlainTextEdit* e : boxes.plains)
            answer.insert(e->objectName(), fromBox(e, e->toPlainText()));
        for (QTextEdit* e : boxes.riches)
            answer.insert(e->objectName(), fromBox(e, e->toPlainText()));
    }
    return answer;
}
