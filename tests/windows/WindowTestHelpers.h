#pragma once
// Helpers for driving windows in tests: act on the next modal window as soon
// as it is up, so no dialog or message box ever waits for a person.

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace windowtest {

// Runs Action on the next modal widget that becomes active (polling from
// the event loop), then stops. Gives up after TimeoutMs.
inline void onNextModal(std::function<void(QWidget*)> Action, int TimeoutMs = 5000)
{
    auto timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, Action = std::move(Action), TimeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            Action(modal);
            return;
        }
        if (clock->elapsed() > TimeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// Runs Action, then waits Ms: true when a modal window came up meanwhile
// (it is closed again).
inline bool modalAppearsDuring(const std::function<void()>& Action, int Ms = 200)
{
    auto seen = std::make_shared<bool>(false);
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [seen] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
            *seen = true;
            modal->close();
        }
    });
    poll.start();
    Action();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < Ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return *seen;
}

} // namespace windowtest

#include <QMessageBox>
#include <QPointer>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <QFileDialog>

#include "FileDialogInput.h"
#include "RecordingSink.h"
#include "game/MessageSink.h"

namespace windowtest {

using ::RecordingSink; // keeps the messages instead of showing them

// Answers the next file dialog by choosing Path.
inline void chooseInNextFileDialog(const QString& Path)
{
    onNextModal([Path](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_TRUE(d);
        testinput::enterPath(d, Path);
        static_cast<QDialog*>(d)->accept();
    });
}

// What a message box showed before the test closed it.
struct SeenBox {
    bool shown = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title, text;
};

// A safety net: a modal window that no test answers within three seconds
// fails the running test and is closed, so a forgotten box never hangs the
// test program. Installed once; fixtures call it.
inline void installModalWatchdog()
{
    static QPointer<QTimer> dog;
    if (dog)
        return;
    dog = new QTimer(qApp);
    auto seen = std::make_shared<std::pair<QPointer<QWidget>, QElapsedTimer>>();
    QObject::connect(dog, &QTimer::timeout, [seen] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            seen->first = nullptr;
            return;
        }
        if (seen->first != modal) {
            seen->first = modal;
            seen->second.start();
            return;
        }
        if (seen->second.elapsed() > 3000) {
            const auto* box = qobject_cast<QMessageBox*>(modal);
            ADD_FAILURE() << "a modal window was left open: " << modal->windowTitle().toStdString() << " "
                          << (box ? box->text().toStdString() : std::string());
            seen->first = nullptr;
            modal->close();
        }
    });
    dog->start(100);
}

// Closes the next modal widget if it is a message box, noting what it said.
inline void closeNextMessageBox(SeenBox& seen)
{
    onNextModal([&seen](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            seen.shown = true;
            seen.icon = box->icon();
            seen.title = box->windowTitle();
            seen.text = box->text();
            box->accept();
        } else {
            w->close();
        }
    });
}

} // namespace windowtest
