#include "windows/frmChat.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextCursor>

#include "game/clsGame.h"
#include "support/ScriptAccess.h"
#include "support/ScriptCaps.h"
#include "net/clsNetGame.h"
#include "windows/ctlListView.h"
#include "windows/modFormText.h"

namespace {

// Room between the controls and to the window's edges, in pixels.
constexpr int Edge = 8, Beside = 2;

} // namespace

frmChat::frmChat(clsGame* Game, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      net_(Game ? Game->NetGame() : nullptr)
{
    setObjectName(QStringLiteral("frmChat"));
    setWindowTitle(QStringLiteral("Chat"));

    txtMessages = new QPlainTextEdit(this);
    txtMessages->setObjectName(QStringLiteral("txtMessages"));
    txtMessages->setReadOnly(true);
    txtMessages->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMessages->setGeometry(Edge, Edge, 289, 201);

    lstUsers = new ctlListView(this);
    lstUsers->setObjectName(QStringLiteral("lstUsers"));
    lstUsers->setColumnCount(1);
    lstUsers->setHeaderHidden(true);
    lstUsers->setGeometry(297, Edge, 129, 201);

    txtSend = new QLineEdit(this);
    txtSend->setObjectName(QStringLiteral("txtSend"));
    txtSend->setGeometry(Edge, 217, 341, 25);
    txtSend->installEventFilter(this);

    cmdSend = new QPushButton(QStringLiteral("&Send"), this);
    cmdSend->setObjectName(QStringLiteral("cmdSend"));
    cmdSend->setGeometry(351, 217, 75, 25);

    connect(cmdSend, &QPushButton::clicked, this, &frmChat::SendClicked);
    connect(lstUsers, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { PickParticipant(item->text(0)); });
    connect(lstUsers, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { PickParticipant(item->text(0)); });

    resize(434, 250);
    setMinimumSize(240, 120);

    modFormText::ApplyLanguage(this);
    caption_ = windowTitle();
    arrange();
}

frmChat::~frmChat() = default;

void frmChat::setReciver(const QString& value)
{
    // The partner is a participant, named like one.
    nelvo::checkScriptCap(value.size(), nelvo::caps::PlayerName, "characters in a participant's name",
                          QStringLiteral("frmChat.Reciver"));
    reciver_ = value;
    updateCaption();
}

// A one-to-one window names its partner in its caption, so two of them
// can be told apart before either has a line.
void frmChat::updateCaption()
{
    setWindowTitle(reciver_.isEmpty() ? caption_ : caption_ + QStringLiteral(" - ") + reciver_);
}

void frmChat::setShowList(bool value)
{
    showList_ = value;
    arrange();
}

void frmChat::AddLine(const QString& sLine)
{
    // The conversation keeps its last characters, but the newest line whole.
    nelvo::checkScriptCap(sLine.size(), nelvo::caps::ControlText, "characters in a control's text",
                          QStringLiteral("frmChat.AddLine"));
    const QString kept = Messages().right(KeptCharacters);
    QString text = kept + sLine + QStringLiteral("\r\n");
    // The box shows a line break as one "\n".
    txtMessages->setPlainText(text.replace(QLatin1String("\r\n"), QLatin1String("\n")));
    txtMessages->moveCursor(QTextCursor::End);
    txtMessages->ensureCursorVisible();
}

QString frmChat::Messages() const
{
    return txtMessages->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

void frmChat::UpdateList()
{
    lstUsers->clear();
    if (!net_)
        return;
    for (const QString& name : net_->clientList()) {
        auto* item = new QTreeWidgetItem(lstUsers);
        item->setText(0, name);
    }
}

void frmChat::SendClicked()
{
    const QString text = txtSend->text();
    if (net_) {
        QPointer<frmChat> self(this);
        net_->SendMessage(text, reciver_);
        if (!self)
            return;
        // A public line comes back from the host like everybody's; a
        // one-to-one line is shown here at once.
        if (!reciver_.isEmpty())
            AddLine(net_->Name() + QStringLiteral(": ") + text);
    }
    txtSend->clear();
    txtSend->setFocus();
}

void frmChat::PickParticipant(const QString& Name)
{
    if (net_ && Name == net_->Name())
        return;
    emit PartnerPicked(Name);
}

// The conversation fills the window but for the send line below it and,
// when shown, the participants' list to its right; the send line runs
// below the list as well.
void frmChat::arrange()
{
    if (isMinimized())
        return;
    const int listWidth = showList_ ? lstUsers->width() : 0;
    const int width = this->width() - txtMessages->x() - Edge - listWidth;
    const int height = this->height() - txtMessages->y() - txtSend->height() - 2 * Edge;
    txtMessages->resize(width, height);
    txtSend->setGeometry(txtSend->x(), txtMessages->y() + height + Edge,
                         width - cmdSend->width() - Beside + listWidth, txtSend->height());
    cmdSend->move(txtSend->x() + txtSend->width() + Beside, txtSend->y());
    lstUsers->setVisible(showList_);
    if (showList_)
        lstUsers->setGeometry(txtMessages->x() + width, lstUsers->y(), lstUsers->width(), height);
}

void frmChat::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

// Enter in the send box sends; the key goes no further.
bool frmChat::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtSend && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SendClicked();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
