#include "windows/MessageBoxSink.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include "support/ScriptAccess.h"

namespace {

QWidget* owner()
{
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    if (QWidget* w = QApplication::activeWindow())
        return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String("frmMain"))
            return w;
    return nullptr;
}

QMessageBox::Icon boxIcon(MessageSink::Icon icon)
{
    switch (icon) {
    case MessageSink::Icon::Information: return QMessageBox::Information;
    case MessageSink::Icon::Warning: return QMessageBox::Warning;
    case MessageSink::Icon::Error: return QMessageBox::Critical;
    case MessageSink::Icon::Question: return QMessageBox::Question;
    case MessageSink::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void MessageBoxSink::message(Icon icon, const QString& Title, const QString& Text)
{
    QMessageBox box(boxIcon(icon), Title, Text, QMessageBox::Ok, owner());
    // The box's own event loop serves the player and the network, whatever
    // script call raised the message.
    const nelvo::ScriptCallPause ownCode;
    box.exec();
}

bool MessageBoxSink::question(const QString& Title, const QString& Text, bool Default)
{
    QMessageBox box(QMessageBox::Question, Title, Text, QMessageBox::Yes | QMessageBox::No, owner());
    box.setDefaultButton(Default ? QMessageBox::Yes : QMessageBox::No);
    const nelvo::ScriptCallPause ownCode;
    return box.exec() == QMessageBox::Yes;
}
