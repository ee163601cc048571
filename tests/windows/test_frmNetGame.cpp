// The net game window: its controls and their enabled states, Listen and
// Connect with the name and port they read, adding, removing and kicking,
// Start and Restart reaching every program, and closing the window ending
// the network game. Hosts and clients are programs in this process on
// loopback ports the system picks.
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <gtest/gtest.h>

#include "NetScene.h"

namespace {

using namespace nettest;

// Sets up a host program that is not yet listening and lets each test bring in clients through
// client(). Everything runs in one process and one event loop, so a result that crosses a
// connection is waited for with waitFor, while a program's own immediate changes are checked
// directly. The pack is declared before the host, so it exists before the host's windows and
// outlives them. Clients are locals of the tests and go before the host does.
struct NetWindow : ::testing::Test {
    EnglishPack pack;
    std::unique_ptr<NetProgram> host = std::make_unique<NetProgram>("Host");

    // Needs a host that already listens and a name not yet taken. It returns only after the host's
    // list shows the name or the wait has run out, so that a test can go straight on to clicks at
    // the host. A failed join is reported but does not stop the test.
    std::unique_ptr<NetProgram> client(const QString& name)
    {
        auto c = std::make_unique<NetProgram>(name);
        EXPECT_TRUE(c->join(*host)) << name.toStdString();
        // The host's own lists follow the client's registration.
        waitFor([&] { return host->clients().contains(name); });
        return c;
    }
    // Which of the window's controls can be used, by name.
    static QStringList usable(frmNetGame& w)
    {
        QStringList out;
        // The result follows this fixed order, so it can be compared as a list. isEnabled() is
        // also false inside a disabled parent, so a button in a greyed frame does not count as
        // usable. The remove button is left out here and checked on its own.
        for (QWidget* c : std::initializer_list<QWidget*>{w.cmdListen, w.cmdConnect, w.cmdStart, w.frameServer,
                                                          w.cmdKickPlayer, w.cmdAddPlayer, w.txtName, w.txtHostName,
                                                          w.txtPort})
            if (c->isEnabled())
                out << c->objectName();
        return out;
    }
    // Row -1 leaves nothing selected. Only the selection changes and not the current item, so the
    // window's handlers are tested on what is selected.
    void select(QListWidget* list, int row)
    {
        list->clearSelection();
        if (row >= 0)
            list->item(row)->setSelected(true);
    }
};

TEST_F(NetWindow, IsLaidOutWithItsControlsAndLoadsWithTheSetUpButtonsOnly)
{
    frmNetGame& w = host->win();
    EXPECT_EQ(w.objectName(), "frmNetGame");
    EXPECT_EQ(w.windowTitle(), "Net game");
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(host->players->isVisible()) << "Start net game hides the start game dialog";
    // Equal smallest and largest sizes are what keeps the user from resizing the window.
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "not resized";
    EXPECT_FALSE(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Equal cache keys mean that both windows share the same icon, not just two that look alike.
    EXPECT_EQ(w.windowIcon().cacheKey(), host->main->windowIcon().cacheKey());
    // Each row belongs to the caption at the same position in captions[] below, so a control added
    // here needs its caption inserted at the matching place.
    const struct {
        QWidget* control;
        const char* name;
        QString caption;
    } controls[] = {
        {w.frameServer, "frameServer", w.frameServer->title()},
        {w.lblClients, "lblClients", w.lblClients->text()},
        {w.lblPlayers, "lblPlayers", w.lblPlayers->text()},
        {w.cmdKickPlayer, "cmdKickPlayer", w.cmdKickPlayer->text()},
        {w.cmdAddPlayer, "cmdAddPlayer", w.cmdAddPlayer->text()},
        {w.cmdRemovePlayer, "cmdRemovePlayer", w.cmdRemovePlayer->text()},
        {w.frameStart, "frameStart", w.frameStart->title()},
        {w.lblName, "lblName", w.lblName->text()},
        {w.lblHostname, "lblHostname", w.lblHostname->text()},
        {w.lblPort, "lblPort", w.lblPort->text()},
        {w.cmdListen, "cmdListen", w.cmdListen->text()},
        {w.cmdConnect, "cmdConnect", w.cmdConnect->text()},
        {w.cmdStart, "cmdStart", w.cmdStart->text()},
    };
    // As the English pack words them (its key letters differ from the
    // built-in ones where those clash).
    const char* captions[] = {"Ser&ver:", "Cl&ients:", "&Players:", "&Kick player", "&Add player", "&Remove player",
                              "S&tart:", "&Name:", "&Host name:", "P&ort:", "&Listen", "&Connect", "&Start"};
    for (size_t i = 0; i < std::size(controls); ++i) {
        EXPECT_EQ(controls[i].control->objectName(), controls[i].name);
        EXPECT_EQ(controls[i].caption, captions[i]) << controls[i].name;
    }
    // This button has two wordings, and it reads Start until the first game has been started.
    EXPECT_EQ(w.cmdStart->text(), pack.text("Start"));
    EXPECT_EQ(w.txtPort->text(), "8100");
    EXPECT_TRUE(w.txtHostName->text().isEmpty());
    // Players are removed with the Delete key in the list, so this button is kept but not shown.
    EXPECT_TRUE(w.cmdRemovePlayer->isHidden());
    // The buddy is what the label's key letter leads to: Alt+N puts the cursor in the name box.
    EXPECT_EQ(w.lblName->buddy(), w.txtName);
    EXPECT_EQ(w.lblPlayers->buddy(), w.lstPlayers);
    EXPECT_EQ(usable(w), QStringList({"cmdListen", "cmdConnect", "txtName", "txtHostName", "txtPort"}));
}

// The name is checked before anything else happens. The single message is the error, so Connect
// has not asked its question yet, and no socket, status or chat window has come of the click. A
// name of blanks counts as empty.
TEST_F(NetWindow, ANameThatIsEmptyOrHasACommaIsRefusedAndNothingChanges)
{
    frmNetGame& w = host->win();
    const QStringList before = usable(w);
    const struct {
        const char* name;
        const char* button;
        QString text;
    } cases[] = {
        {"", "Listen", pack.text("CannotBeEmpty")},
        {"   ", "Connect", pack.text("CannotBeEmpty")},
        {"Ann,Bob", "Listen", pack.text("NameWithComma")},
        {"Ann,Bob", "Connect", pack.text("NameWithComma")},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the count below belongs to this click alone.
        host->sink.messages.clear();
        w.txtName->setText(c.name);
        // A usable address is filled in, which leaves the name as the only reason for refusal.
        w.txtHostName->setText("127.0.0.1");
        QTest::mouseClick(QString(c.button) == "Listen" ? w.cmdListen : w.cmdConnect, Qt::LeftButton);
        ASSERT_EQ(host->sink.messages.size(), 1u) << c.name << " " << c.button << " (no question asked either)";
        EXPECT_EQ(host->sink.messages[0].icon, Icon::Error);
        EXPECT_EQ(host->sink.messages[0].title, pack.text("NameError"));
        EXPECT_EQ(host->sink.messages[0].text, c.text);
        EXPECT_EQ(usable(w), before);
        EXPECT_FALSE(host->net().PrimarySocket());
        EXPECT_EQ(host->net().NetStatus(), 0);
        EXPECT_FALSE(host->chat().isVisible());
    }
}

TEST_F(NetWindow, ThePortIsTheNumberAtTheStartOfThePortBox)
{
    // Reading skips leading blanks, takes a sign and a fraction and stops at the first character
    // that does not fit; with no number at the start it gives 0. Halves go to the even neighbour,
    // so 81.5 and 82.5 both become 82. A number too large for the range gives -1, the same as a
    // typed "-1".
    const struct {
        const char* text;
        int port;
    } cases[] = {
        {"8100x", 8100}, {"8100", 8100}, {"  8100", 8100}, {"x8100", 0}, {"", 0},     {"-", 0},
        {"81.5", 82},    {"82.5", 82},   {"8100.4 x", 8100}, {"+7", 7},  {"-1", -1},  {"99999999999", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frmNetGame::LeadingNumber(c.text), c.port) << c.text;

    // And Listen takes it so: a free port followed by a letter.
    const int port = freePort();
    host->win().txtPort->setText(QString::number(port) + "x");
    QTest::mouseClick(host->win().cmdListen, Qt::LeftButton);
    // Stops here if Listen made no socket, as the port comparison below needs a listening host.
    ASSERT_TRUE(host->net().PrimarySocket());
    EXPECT_EQ(host->port(), port);
}

TEST_F(NetWindow, ListenMakesTheHostAndShowsTheChatWithItsList)
{
    host->listen();
    frmNetGame& w = host->win();
    // Type 0 is the host and type 1 a client. Status 0 means no network game, 1 that the role is
    // taken, and 2 that a game has been started.
    EXPECT_EQ(host->net().NetType(), 0);
    EXPECT_EQ(host->net().NetStatus(), 1);
    EXPECT_EQ(host->net().Name(), "Host");
    EXPECT_EQ(usable(w), QStringList({"cmdStart", "frameServer", "cmdKickPlayer", "cmdAddPlayer"}));
    // Enabled although it is hidden, and therefore not part of the usable() list above.
    EXPECT_TRUE(w.cmdRemovePlayer->isEnabled());
    EXPECT_TRUE(host->chat().isVisible());
    EXPECT_TRUE(host->chat().ShowList());
    // The host is the first entry of its own list. The rows of the clients start at 1, which
    // matters when one of them is kicked.
    EXPECT_EQ(host->clients(), QStringList({"Host"}));
    EXPECT_TRUE(host->sink.messages.empty());
}

// A port in use is reported; the window stays as it was, so another port
// can be tried at once.
TEST_F(NetWindow, APortInUseIsReportedAndAnotherCanBeTried)
{
    host->listen();
    NetProgram second("Second");
    // Takes the port the first program holds, so the failure is certain and needs no fixed number.
    second.win().txtPort->setText(QString::number(host->port()));
    QTest::mouseClick(second.win().cmdListen, Qt::LeftButton);
    const auto errors = second.sink.of(Icon::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, "Error");
    // Only the start of the number is compared, so the system may report any error that begins
    // with these digits.
    EXPECT_TRUE(errors[0].text.startsWith("Error 100")) << errors[0].text.toStdString();
    EXPECT_EQ(second.net().NetStatus(), 0);
    EXPECT_TRUE(second.win().cmdListen->isEnabled());
    // The same window tries again without being closed, which works only because the failed
    // attempt left the status at 0 and the button enabled.
    second.listen();
    EXPECT_EQ(second.net().NetStatus(), 1);
    EXPECT_FALSE(second.win().cmdListen->isEnabled());
}

TEST_F(NetWindow, ConnectAsksWhetherTheHostsScoringCodeMayRunHere)
{
    host->listen();
    NetProgram anna("Anna");
    // The sink gives this answer to questions in place of a user, so false means No.
    anna.sink.answer = false;
    anna.win().txtHostName->setText("127.0.0.1");
    anna.win().txtPort->setText(QString::number(host->port()));
    QTest::mouseClick(anna.win().cmdConnect, Qt::LeftButton);
    ASSERT_EQ(anna.sink.messages.size(), 1u);
    EXPECT_EQ(anna.sink.messages[0].icon, Icon::Question);
    const QString question = anna.sink.messages[0].text;
    // It says where the game type is kept: the folder received files go to.
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(anna.net().ProgramFolder()));
    EXPECT_EQ(question, pack.text("AcceptGameType").arg(folder));
    // Checked apart from the pack's text. If someone shortened the wording in the pack, the
    // comparison above would still pass, but the user would no longer be told that code runs here
    // and where it is stored. The folder must stand on a line of its own.
    for (const QString& words : {QString("scoring code"), QString("run on this computer"), QString("program's folder"),
                                 "\r\n" + folder + "\r\n"})
        EXPECT_TRUE(question.contains(words)) << words.toStdString();
    // No: nothing else happens.
    EXPECT_FALSE(anna.net().PrimarySocket());
    EXPECT_FALSE(anna.chat().isVisible());
    EXPECT_TRUE(anna.win().cmdConnect->isEnabled());

    // Yes: the client role; the server frame as soon as the host accepts.
    anna.sink.answer = true;
    QTest::mouseClick(anna.win().cmdConnect, Qt::LeftButton);
    // The role, the status and the controls change with the click itself, before the connection is
    // up; that is why isConnected() is waited for only afterwards. Kicking stays out of a client's
    // reach.
    EXPECT_EQ(anna.net().NetType(), 1);
    EXPECT_EQ(anna.net().NetStatus(), 1);
    EXPECT_EQ(usable(anna.win()), QStringList({"frameServer", "cmdAddPlayer"}));
    EXPECT_TRUE(anna.chat().isVisible() && anna.chat().ShowList());
    ASSERT_TRUE(waitFor([&] { return anna.net().isConnected(); }));
    EXPECT_TRUE(anna.win().frameServer->isEnabled());
    // The client gets this list from the host, so both sides are waited for separately, with the
    // host first in each.
    ASSERT_TRUE(waitFor([&] { return anna.clients() == QStringList({"Host", "Anna"}); }));
    EXPECT_TRUE(waitFor([&] { return host->clients() == QStringList({"Host", "Anna"}); }));
}

// A name the host already has is turned down: the window stays as it is,
// and closing it is the way back.
TEST_F(NetWindow, ARejectedNameLeavesTheWindowSetUp)
{
    host->listen();
    // Kept in a variable so that Anna stays connected, because the name is taken only as long as
    // she is. The second program cannot use client(), which expects the join to succeed.
    auto anna = client("Anna");
    NetProgram again("Anna");
    again.win().txtHostName->setText("127.0.0.1");
    again.win().txtPort->setText(QString::number(host->port()));
    // Attached before the click, so that the refusal cannot arrive unnoticed.
    QSignalSpy refused(&again.net(), &clsNetGame::ErrorConnect);
    QTest::mouseClick(again.win().cmdConnect, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !refused.isEmpty(); }));
    // The user learns why, in the host's words.
    ASSERT_EQ(again.sink.of(Icon::Error).size(), 1u);
    // The text is the pack's own sentence, a space, and then the reason as the host sent it.
    EXPECT_EQ(again.sink.of(Icon::Error)[0].text, pack.text("NameRefused") + " Name not unique.");
    // Both buttons stay off after the refusal. The window still counts as set up, and it has to be
    // closed and opened again for another try.
    EXPECT_FALSE(again.win().cmdListen->isEnabled());
    EXPECT_FALSE(again.win().cmdConnect->isEnabled());
    EXPECT_FALSE(again.net().isConnected());
}

TEST_F(NetWindow, AConnectionThatIsRefusedIsReported)
{
    NetProgram anna("Anna");
    anna.win().txtHostName->setText("127.0.0.1");
    // A port that was just found free has no listener, so the system turns the connection down.
    anna.win().txtPort->setText(QString::number(freePort()));
    QTest::mouseClick(anna.win().cmdConnect, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !anna.sink.of(Icon::Error).empty(); }));
    const auto error = anna.sink.of(Icon::Error)[0];
    EXPECT_EQ(error.title, "Error");
    // 10061 is the Winsock number for a refused connection. The colon shows that a description
    // follows the number.
    EXPECT_TRUE(error.text.startsWith("Error 10061: ")) << error.text.toStdString();
}

TEST_F(NetWindow, AddPlayerRefusesTakenNamesInAnyCaseAndNamesWithAComma)
{
    host->listen();
    auto anna = client("Anna");
    host->addPlayer("Ann");
    EXPECT_EQ(host->playerList(), QStringList({"Ann"}));
    // Each player carries the name of the program that added it. This source decides later whether
    // a client may remove the player.
    EXPECT_EQ(host->game.Players()->PlayerSource(QVariant(0)), "Host");
    host->addPlayer("");
    // The second argument cancels the input box, so a typed name must not get through either.
    host->addPlayer("Cy", true);
    EXPECT_TRUE(host->sink.messages.empty()) << "an empty or cancelled answer does nothing";

    const struct {
        NetProgram* program;
        const char* name;
        const char* message;
    } refused[] = {
        {host.get(), "ANN", "PlayerUnique"},
        {host.get(), "A,B", "NameWithComma"},
        {anna.get(), "ann", "PlayerUnique"},
        {anna.get(), "x,", "NameWithComma"},
    };
    // The client compares names with its own copy of the list, so Ann has to arrive there before
    // "ann" can be refused.
    ASSERT_TRUE(waitFor([&] { return anna->playerList() == QStringList({"Ann"}); }));
    for (const auto& r : refused) {
        r.program->sink.messages.clear();
        r.program->addPlayer(r.name);
        // Checked without waiting, for the client as well: the refusal is made on the spot and
        // does not come back from the host.
        ASSERT_EQ(r.program->sink.messages.size(), 1u) << r.name;
        EXPECT_EQ(r.program->sink.messages[0].icon, Icon::Error);
        EXPECT_EQ(r.program->sink.messages[0].title, "Error");
        EXPECT_EQ(r.program->sink.messages[0].text, pack.text(r.message));
    }

    // A client's player is added by the host and listed everywhere.
    anna->addPlayer("Bob");
    ASSERT_TRUE(waitFor([&] { return anna->playerList() == QStringList({"Ann", "Bob"}); }));
    EXPECT_TRUE(waitFor([&] { return host->playerList() == QStringList({"Ann", "Bob"}); }));
    EXPECT_EQ(host->game.Players()->PlayerSource(QVariant(1)), "Anna");
    EXPECT_EQ(host->game.Players()->PlayerCount(), 2);
}

TEST_F(NetWindow, DeleteRemovesTheSelectedPlayerButAClientOnlyItsOwn)
{
    host->listen();
    auto anna = client("Anna");
    host->addPlayer("Ann");
    anna->addPlayer("Bob");
    ASSERT_TRUE(waitFor([&] { return anna->playerList() == QStringList({"Ann", "Bob"}); }));

    // The host's player, at the client: nothing goes out.
    QSignalSpy heard(&host->net(), &clsNetGame::DataRecived);
    // Row 0 is Ann, whose source is the host, so Anna may not remove her.
    select(anna->win().lstPlayers, 0);
    QTest::keyClick(anna->win().lstPlayers, Qt::Key_Delete);
    // There is no signal to wait for when nothing is sent. This gives a wrongly sent request time
    // to arrive before the spy is read.
    settle();
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_EQ(host->playerList(), QStringList({"Ann", "Bob"}));

    // Its own player: the host removes it. Without a selection, nothing.
    select(anna->win().lstPlayers, -1);
    QTest::keyClick(anna->win().lstPlayers, Qt::Key_Delete);
    select(anna->win().lstPlayers, 1);
    // Row 1 is Bob, Anna's own player. The request goes out to the host, and her list shrinks only
    // when the host's answer is back.
    QTest::keyClick(anna->win().lstPlayers, Qt::Key_Delete);
    ASSERT_TRUE(waitFor([&] { return host->playerList() == QStringList({"Ann"}); }));
    EXPECT_TRUE(waitFor([&] { return anna->playerList() == QStringList({"Ann"}); }));

    // The host removes any player.
    anna->addPlayer("Bob");
    ASSERT_TRUE(waitFor([&] { return host->playerList().size() == 2; }));
    select(host->win().lstPlayers, 1);
    QTest::keyClick(host->win().lstPlayers, Qt::Key_Delete);
    // No wait here, as the host changes its own list directly. The client hears of it over the
    // connection.
    EXPECT_EQ(host->playerList(), QStringList({"Ann"}));
    EXPECT_TRUE(waitFor([&] { return anna->playerList() == QStringList({"Ann"}); }));
}

TEST_F(NetWindow, KickTakesTheClientOfTheSelectedEntryButNeverTheHost)
{
    host->listen();
    auto anna = client("Anna");
    auto bert = client("Bert");
    ASSERT_EQ(host->clients(), QStringList({"Host", "Anna", "Bert"}));

    // -1 stands for no selection and 0 for the host's own entry. Both get the same refusal, and
    // neither may be taken for a slot number.
    for (int row : {-1, 0}) {
        host->sink.messages.clear();
        select(host->win().lstClients, row);
        QTest::mouseClick(host->win().cmdKickPlayer, Qt::LeftButton);
        ASSERT_EQ(host->sink.messages.size(), 1u) << row;
        EXPECT_EQ(host->sink.messages[0].icon, Icon::Error);
        EXPECT_EQ(host->sink.messages[0].title, "Error");
        EXPECT_EQ(host->sink.messages[0].text, pack.text("CannotKick"));
    }

    // The second entry is the client in slot 0. Once he has gone, his slot
    // is no longer listed, and the second entry is the client in slot 1.
    QSignalSpy bertGone(&bert->net(), &clsNetGame::Disconnect);
    QSignalSpy annaGone(&anna->net(), &clsNetGame::Disconnect);
    select(host->win().lstClients, 1);
    QTest::mouseClick(host->win().cmdKickPlayer, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !annaGone.isEmpty(); }));
    // The list must have lost Anna before the next selection is made, otherwise row 1 could still
    // be hers.
    ASSERT_TRUE(waitFor([&] { return host->clients() == QStringList({"Host", "Bert"}); }));
    // The wrong client would show up here: Bert has to keep his connection while Anna loses hers.
    EXPECT_TRUE(bertGone.isEmpty());
    EXPECT_TRUE(bert->net().isConnected());
    // The same row now means another slot. Taking the row less one would give slot 0, which is
    // empty, so the window has to count only the slots in use.
    select(host->win().lstClients, 1);
    QTest::mouseClick(host->win().cmdKickPlayer, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !bertGone.isEmpty(); }));
    ASSERT_TRUE(waitFor([&] { return host->clients() == QStringList({"Host"}); }));
}

// Two clients, a player each and one at the host: Start hands every
// program the game type, the dice setting and a new game; Restart does it
// all again.
TEST_F(NetWindow, StartAndRestartReachEveryProgram)
{
    host->listen();
    auto anna = client("Anna");
    auto bert = client("Bert");
    host->addPlayer("Hal");
    anna->addPlayer("Ann");
    bert->addPlayer("Ben");
    ASSERT_TRUE(waitFor([&] { return bert->playerList().size() == 3 && anna->playerList().size() == 3; }));
    // Index 1 carries unused throws over to the next turn, which is the setting in which the dice
    // report no reset.
    host->players->cmbSaveThrows->setCurrentIndex(1);
    ASSERT_EQ(host->players->cmbGameTypes->currentText(), "Small.gtf");
    // Every program has a folder of its own. With the file gone from both clients, the one they
    // load later can only have come from the host.
    QFile::remove(anna->dir.filePath("Small.gtf"));
    QFile::remove(bert->dir.filePath("Small.gtf"));

    QSignalSpy annaStarted(&anna->net(), &clsNetGame::StatusChanged);
    QTest::mouseClick(host->win().cmdStart, Qt::LeftButton);
    // The host changes over within the click, so it is checked at once; the clients are waited for
    // one by one below.
    EXPECT_EQ(host->net().NetStatus(), 2);
    EXPECT_EQ(host->win().cmdStart->text(), pack.text("Restart"));
    EXPECT_TRUE(host->win().isVisible());
    EXPECT_TRUE(host->main->isVisible());
    EXPECT_FALSE(host->main->Dices()->DiceResetValue());
    EXPECT_EQ(host->game.Types()->FileName(), host->dir.filePath("Small.gtf"));
    EXPECT_EQ(host->main->Board()->Lines()->CellText(0, 3), "Ben");

    for (NetProgram* c : {anna.get(), bert.get()}) {
        ASSERT_TRUE(waitFor([&] { return c->net().NetStatus() == 2; })) << c->net().Name().toStdString();
        EXPECT_FALSE(c->win().isVisible()) << "a client's window is hidden; its connection stays";
        EXPECT_TRUE(c->net().isConnected());
        EXPECT_TRUE(c->main->isVisible());
        EXPECT_EQ(c->game.Types()->FileName(), c->dir.filePath("Small.gtf"));
        // The number of lines shows that the received file was also read and not just written to
        // the folder.
        EXPECT_EQ(c->game.Types()->GameCount(), 5);
        EXPECT_FALSE(c->main->Dices()->DiceResetValue());
        const clsDatabase* sheet = c->main->Board()->Lines();
        ASSERT_GT(sheet->LineCount(), 0);
        EXPECT_EQ(sheet->CellText(0, 1), "Hal");
        EXPECT_EQ(sheet->CellText(0, 3), "Ben");
    }
    EXPECT_TRUE(host->sink.of(Icon::Error).empty());

    // Restart: everything goes out again and every program starts anew.
    anna->main->Board()->Lines()->setCellText(1, 2, "7");
    // The opposite dice setting, so that the clients' value has to change too. Without that, a
    // restart would look the same as the first game.
    host->players->cmbSaveThrows->setCurrentIndex(0);
    // The status is already 2 and is 2 again afterwards, so its value cannot show the restart.
    // Only a further signal beyond this count does.
    const qsizetype before = annaStarted.size();
    QTest::mouseClick(host->win().cmdStart, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return annaStarted.size() > before && anna->main->Dices()->DiceResetValue(); }));
    EXPECT_EQ(anna->main->Board()->Lines()->CellText(1, 2), "");
    EXPECT_EQ(host->win().cmdStart->text(), pack.text("Restart"));
    EXPECT_TRUE(host->win().cmdStart->isEnabled());
}

TEST_F(NetWindow, ClosingTheHostsWindowDropsEveryClientAndBringsBackTheStartDialog)
{
    host->listen();
    auto anna = client("Anna");
    auto bert = client("Bert");
    QSignalSpy annaGone(&anna->net(), &clsNetGame::Disconnect);
    QSignalSpy bertGone(&bert->net(), &clsNetGame::Disconnect);
    // Closing the window ends the host's side at once: the socket and the clients are gone when
    // the call returns. The clients learn of it through their connections and are waited for.
    host->win().close();
    EXPECT_TRUE(host->players->isVisible());
    EXPECT_FALSE(host->net().PrimarySocket());
    EXPECT_EQ(host->net().ClientCount(), 0);
    EXPECT_TRUE(waitFor([&] { return !annaGone.isEmpty() && !bertGone.isEmpty(); }));

    // Opened again, the window loads anew: the set-up buttons, no roster.
    host->game.Players()->AddPlayer("Left over");
    QTest::mouseClick(host->players->cmdStartNet, Qt::LeftButton);
    EXPECT_TRUE(host->win().isVisible());
    EXPECT_TRUE(host->win().cmdListen->isEnabled());
    EXPECT_FALSE(host->win().cmdStart->isEnabled());
    EXPECT_TRUE(host->clients().isEmpty());
    EXPECT_EQ(host->game.Players()->PlayerCount(), 0);
    EXPECT_EQ(host->win().txtName->text(), "Host") << "what was typed is kept";
}

TEST_F(NetWindow, ClosingAClientsWindowLeavesTheGame)
{
    host->listen();
    auto anna = client("Anna");
    QSignalSpy closed(&host->net(), &clsNetGame::ClientClosed);
    // Only the window is closed and the program object lives on, so the host's news of the
    // departure comes from the closing and not from the client being destroyed.
    anna->win().close();
    EXPECT_TRUE(anna->players->isVisible());
    // The host first hears that the connection has closed, and then its list is expected to shrink
    // to itself.
    ASSERT_TRUE(waitFor([&] { return !closed.isEmpty(); }));
    EXPECT_TRUE(waitFor([&] { return host->clients() == QStringList({"Host"}); }));
}

} // namespace
