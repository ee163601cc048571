#include "windows/frmDebug.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTextCursor>

#include "net/clsNetGame.h"
#include "support/ScriptAccess.h"
#include "support/ScriptCaps.h"
#include "windows/modFormText.h"

frmDebug::frmDebug(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmDebug"));
    setWindowTitle(QStringLiteral("Debug"));

    txtDebug = new QPlainTextEdit(this);
    txtDebug->setObjectName(QStringLiteral("txtDebug"));
    txtDebug->setReadOnly(true);
    txtDebug->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtDebug->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Where Courier New is missing, another fixed-width font takes its place.
    QFont font(QStringLiteral("Courier New"));
    font.setPointSizeF(9.75);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    txtDebug->setFont(font);

    resize(521, 281);
    txtDebug->setGeometry(rect());
    setMinimumSize(120, 60);

    modFormText::ApplyLanguage(this);
}

frmDebug::~frmDebug() = default;

void frmDebug::setNetGame(clsNetGame* value)
{
    if (value == net_)
        return;
    if (net_)
        disconnect(net_, nullptr, this, nullptr);
    net_ = value;
    if (!value)
        return;
    const auto number = [](int Index) { return QString::number(Index); };
    connect(value, &clsNetGame::DebugEvent, this, &frmDebug::AddLine);
    connect(value, &clsNetGame::DataBroadCast, this, [this](const QString& Data) { AddLine(QLatin1Char('<') + Data); });
    connect(value, &clsNetGame::DataSent, this,
            [this, number](int Index, const QString& Data) { AddLine(number(Index) + QLatin1Char('<') + Data); });
    connect(value, &clsNetGame::DataRecived, this,
            [this, number](int Index, const QString& Data) { AddLine(number(Index) + QStringLiteral("> ") + Data); });
    connect(value, &clsNetGame::ClientClosed, this, [this, number](int Index) {
        AddLine(QStringLiteral("Client ") + number(Index) + QStringLiteral(" closed"));
    });
    connect(value, &clsNetGame::Connected, this, [this] { AddLine(QStringLiteral("Connected")); });
    connect(value, &clsNetGame::Disconnect, this, [this] { AddLine(QStringLiteral("Disconnected")); });
    connect(value, &clsNetGame::ErrorConnect, this, [this] { AddLine(QStringLiteral("Error connecting")); });
}

// Appended at the end rather than set anew: the text has no limit, and
// setting it whole for every line would cost more the longer it grows.
void frmDebug::AddLine(const QString& sLine)
{
    const QString source = QStringLiteral("frmDebug.AddLine");
    nelvo::checkScriptCap(sLine.size(), nelvo::caps::ControlText, "characters in a control's text", source);
    if (nelvo::ScriptCallScope::active())
        nelvo::checkScriptCap(qint64(txtDebug->document()->characterCount()) + sLine.size() + 1, nelvo::caps::DebugLog,
                              "characters in the debug window's log", source);
    QTextCursor end(txtDebug->document());
    end.movePosition(QTextCursor::End);
    end.insertText(sLine + QLatin1Char('\n'));
    txtDebug->moveCursor(QTextCursor::End);
    txtDebug->ensureCursorVisible();
}

QString frmDebug::Text() const
{
    return txtDebug->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

void frmDebug::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!isMinimized())
        txtDebug->setGeometry(rect());
}
