// Whole network games through the windows: a host and two joining programs
// in this process, one player at each, set up with the net game window's
// buttons and played with the main window's throw and cell handlers at
// whichever program plays the current player. What is checked is what each
// screen shows: the sheet, the dice, the throw button, the coloured column.
// Every wait is bounded, so a program that hangs fails the test.
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>

#include "NetScene.h"
#include "model/modColors.h"

namespace {

using namespace nettest;
using windowtest::DiceScript;

// The programs at the table, host first; the players, one at each, in
// playing order.
const QStringList Participants = {"Host", "Anna", "Bert"};
const QStringList Players = {"Hal", "Ann", "Ben"};

struct Table {
    DiceScript dice[3]; // before the programs: their turns throw with these
    std::vector<std::unique_ptr<NetProgram>> programs;

    // Listen, Connect and Add player at each program, as a person would;
    // Seats programs take part, their games in the language of Pack.
    explicit Table(int Seats = 3, const QString& Pack = QString())
    {
        for (int i = 0; i < Seats; ++i) {
            programs.push_back(std::make_unique<NetProgram>(Participants[i], Pack));
            NetProgram& p = *programs.back();
            p.main->Turn()->setRandom(&dice[i]);
            p.main->setThrowPause(1);
            if (i == 0)
                p.listen();
            else
                EXPECT_TRUE(p.join(host())) << Participants[i].toStdString();
        }
        for (int i = 0; i < Seats; ++i) {
            programs[i]->addPlayer(Players[i]);
            EXPECT_TRUE(waitFor([&] { return everyone([&](NetProgram& p) { return p.playerList().size() == i + 1; }); }))
                << Players[i].toStdString();
        }
        EXPECT_TRUE(everyone([&](NetProgram& p) { return p.playerList() == Players.mid(0, Seats); }));
    }

    NetProgram& host() { return *programs[0]; }
    std::vector<NetProgram*> all()
    {
        std::vector<NetProgram*> out;
        for (auto& p : programs)
            if (p)
                out.push_back(p.get());
        return out;
    }
    template <class F> bool everyone(F&& f)
    {
        for (NetProgram* p : all())
            if (!f(*p))
                return false;
        return true;
    }
    void start() { QTest::mouseClick(host().win().cmdStart, Qt::LeftButton); }

    // The program that plays the current player: the only one whose
    // manager says so.
    NetProgram* actor()
    {
        NetProgram* found = nullptr;
        for (NetProgram* p : all())
            if (p->net().LocalPlayer()) {
                EXPECT_FALSE(found) << "two programs play the current player";
                found = p;
            }
        return found;
    }
    DiceScript& diceOf(NetProgram* p)
    {
        for (size_t i = 0; i < programs.size(); ++i)
            if (programs[i].get() == p)
                return dice[i];
        ADD_FAILURE();
        return dice[0];
    }
};

clsDatabase& sheet(NetProgram& p) { return *p.main->Board()->Lines(); }
clsDices& dices(NetProgram& p) { return *p.main->Dices()->model(); }
int line(NetProgram& p, const QString& Label) { return sheet(p).FindCellInRow(0, Label, 0, 0); }

// The dice as a screen shows them: each die's value and back colour.
QList<std::pair<int, int>> diceShown(NetProgram& p)
{
    QList<std::pair<int, int>> out;
    const clsDices& d = dices(p);
    for (int k = 0; k <= d.DiceCount(); ++k)
        out.push_back({d.DiceValue(k), d.DiceBackColor(k)});
    return out;
}
bool everyoneShowsTheDiceOf(Table& t, NetProgram& From)
{
    if (waitFor([&] { return t.everyone([&](NetProgram& p) { return diceShown(p) == diceShown(From); }); }))
        return true;
    for (NetProgram* p : t.all()) {
        QStringList d;
        for (const auto& [v, c] : diceShown(*p))
            d << QString("%1/%2").arg(v).arg(c);
        ADD_FAILURE() << p->net().Name().toStdString() << ": " << d.join(' ').toStdString();
    }
    return false;
}

// The turn of Player as a screen shows it: his column yellow and the others
// not, and the throw button usable exactly where he is played.
bool showsTurnOf(NetProgram& p, int Player)
{
    const clsPlayers& roster = *p.game.Players();
    if (!p.turnOpened(Player) || roster.CurrentPlayer() != Player || !roster.JustChanged() || sheet(p).LineCount() < 2)
        return false;
    for (int q = 0; q < roster.PlayerCount(); ++q)
        if ((sheet(p).CellBackground(1, q + 1) == modColors::vbYellow) != (q == Player))
            return false;
    return p.main->ThrowButton()->isEnabled() == p.net().LocalPlayer();
}
bool turnShown(Table& t, int Player)
{
    return waitFor([&] { return t.everyone([&](NetProgram& p) { return showsTurnOf(p, Player); }); });
}

// The category lines' cells of every player, line by line, and the lines of
// sums, bonus and total.
QStringList entries(NetProgram& p, bool Sums = false)
{
    QStringList out;
    clsDatabase& s = sheet(p);
    for (int i = 1; i < s.LineCount(); ++i) {
        if (s.LineType(i) != 0 || clsDatabase::IsSumOrBonus(s.CellText(i, 0)) != Sums)
            continue;
        for (int c = 1; c < s.CellCount(i); ++c)
            out << s.CellText(i, c);
    }
    return out;
}

// One turn at the program that plays the current player: each throw's free
// dice fall as given (after holding the dice listed with it), then a click
// on the category's line. True when the entry was made.
struct Throw {
    std::vector<int> faces;
    std::vector<int> hold = {}; // dice clicked before this throw
};
// A throw at A's main window, its free dice falling as Faces; true when it counted.
bool throwAt(Table& t, NetProgram& A, const std::vector<int>& Faces)
{
    t.diceOf(&A).faces.assign(Faces.begin(), Faces.end());
    const int before = A.game.Players()->PlayerThrows();
    A.main->ThrowClicked();
    const bool counted = A.game.Players()->PlayerThrows() == before - 1;
    EXPECT_TRUE(counted) << A.net().Name().toStdString() << ": the throw did not count, " << before << " before";
    return counted;
}
bool playTurn(Table& t, const std::vector<Throw>& Throws, const QString& Category)
{
    NetProgram* a = t.actor();
    if (!a)
        return false;
    for (const Throw& th : Throws) {
        for (int d : th.hold)
            a->main->DiceClicked(d);
        if (!throwAt(t, *a, th.faces))
            return false;
    }
    const int l = line(*a, Category);
    const int column = a->game.Players()->CurrentPlayer() + 1;
    a->main->CellClicked(l, column);
    return sheet(*a).CellText(l, column) != "" && sheet(*a).CellForeColor(l, column) == "0";
}

struct NetPlay : ::testing::Test {
    EnglishPack pack;
};

// Three programs play the small game type to its end, Ben (at Bert) winning:
// every sheet shows the same entries, the host alone writes the sums and
// announces the winner, and afterwards nobody can throw until Restart.
TEST_F(NetPlay, AWholeGameToTheWinner)
{
    Table t(3, pack.file);
    t.start();
    struct Planned {
        int player;
        std::vector<Throw> throws;
        const char* category;
    };
    const Planned plan[] = {
        {0, {{{1, 1, 1, 1, 2}}}, "Ones:"},                        // Hal 4
        {1, {{{2, 2, 2, 1, 1}}}, "Twos:"},                        // Ann 6
        {2, {{{1, 1, 1, 1, 1}}}, "Ones:"},                        // Ben 5
        {0, {{{2, 2, 2, 2, 1}}}, "Twos:"},                        // Hal 8
        {1, {{{1, 1, 1, 3, 3}}}, "Ones:"},                        // Ann 3
        {2, {{{2, 2, 2, 2, 2}}}, "Twos:"},                        // Ben 10
        {0, {{{6, 6, 6, 6, 5}}}, "Chance:"},                      // Hal 29
        {1, {{{5, 5, 5, 5, 5}}, {{6, 6, 6}, {0, 1}}}, "Chance:"}, // Ann 28
        {2, {{{6, 6, 6, 6, 6}}}, "Chance:"},                      // Ben 30
    };
    for (const Planned& turn : plan) {
        SCOPED_TRACE(Players[turn.player].toStdString() + " " + turn.category);
        ASSERT_TRUE(turnShown(t, turn.player));
        EXPECT_EQ(t.actor(), t.programs[turn.player].get());
        ASSERT_TRUE(playTurn(t, turn.throws, turn.category));
    }
    ASSERT_TRUE(waitFor([&] { return t.host().game.isOver(); }));
    const QStringList expected = {"4", "3", "5", "8", "6", "10", "29", "28", "30"};
    EXPECT_TRUE(waitFor([&] { return t.everyone([&](NetProgram& p) { return entries(p) == expected; }); }));
    settle(50);

    EXPECT_EQ(entries(t.host(), true), QStringList({"12", "9", "15", "10", "10", "10", "51", "47", "55"}));
    const auto won = t.host().sink.of(Icon::Information);
    ASSERT_EQ(won.size(), 1u);
    EXPECT_EQ(won[0].text, pack.text("Congratulations") + ", Ben, " + pack.text("PlayerWon"));
    for (NetProgram* p : t.all()) {
        SCOPED_TRACE(p->net().Name().toStdString());
        EXPECT_EQ(entries(*p), expected);
        EXPECT_FALSE(p->main->ThrowButton()->isEnabled());
        EXPECT_TRUE(p->sink.of(Icon::Error).empty());
        if (p == &t.host())
            continue;
        EXPECT_EQ(entries(*p, true), QStringList(9, QString())) << "a joining program writes no sums";
        EXPECT_TRUE(p->sink.of(Icon::Information).empty()) << "only the host announces";
        EXPECT_FALSE(p->game.isOver());
    }

    // Restart after the end: the next game, Ben's program too, which is
    // still waiting for the host to hand on the turn after his last entry.
    QTest::mouseClick(t.host().win().cmdStart, Qt::LeftButton);
    ASSERT_TRUE(turnShown(t, 0));
    EXPECT_TRUE(t.everyone([&](NetProgram& p) { return entries(p) == QStringList(9, QString()); }));
    EXPECT_FALSE(t.host().game.isOver());
    ASSERT_TRUE(playTurn(t, {{{2, 2, 2, 2, 2}}}, "Twos:"));
    ASSERT_TRUE(turnShown(t, 1));
    ASSERT_TRUE(playTurn(t, {{{1, 1, 1, 1, 1}}}, "Ones:"));
    ASSERT_TRUE(turnShown(t, 2));
    ASSERT_TRUE(playTurn(t, {{{3, 3, 3, 3, 3}}}, "Chance:"));
    ASSERT_TRUE(turnShown(t, 0));
    EXPECT_TRUE(waitFor([&] {
        return t.everyone([&](NetProgram& p) { return entries(p) == QStringList({"", "5", "", "10", "", "", "", "", "15"}); });
    }));
}

// A participant goes while his player has the turn, by closing his net game
// window, with his whole program or kicked by the host: at the host his
// player drops out, and on every remaining screen the turn is at once the
// next player's, who plays it; the player after him is the host's, not the
// one who left.
TEST_F(NetPlay, AParticipantWhoLeavesInHisTurnPassesItAtOnce)
{
    enum class Leaves { ClosingTheWindow, WithTheProgram, Kicked };
    const std::pair<Leaves, const char*> ways[] = {
        {Leaves::ClosingTheWindow, "closing his window"},
        {Leaves::WithTheProgram, "with his program"},
        {Leaves::Kicked, "kicked"},
    };
    for (const auto& [how, name] : ways) {
        SCOPED_TRACE(name);
        Table t(3, pack.file);
        t.start();
        ASSERT_TRUE(turnShown(t, 0));
        ASSERT_TRUE(playTurn(t, {{{1, 2, 3, 4, 5}}}, "Chance:"));
        ASSERT_TRUE(turnShown(t, 1));
        ASSERT_EQ(t.actor(), t.programs[1].get());

        // Off the table either way; a program whose window closed runs on.
        std::unique_ptr<NetProgram> anna = std::move(t.programs[1]);
        switch (how) {
        case Leaves::ClosingTheWindow:
            anna->win().close();
            EXPECT_TRUE(anna->players->isVisible()) << "the start game dialog comes back";
            break;
        case Leaves::WithTheProgram:
            anna.reset();
            break;
        case Leaves::Kicked:
            t.host().win().lstClients->item(1)->setSelected(true);
            QTest::mouseClick(t.host().win().cmdKickPlayer, Qt::LeftButton);
            break;
        }
        ASSERT_TRUE(turnShown(t, 2));
        EXPECT_TRUE(t.host().game.Players()->PlayerDisabled(QVariant(1)));
        NetProgram& bert = *t.programs.back();
        EXPECT_EQ(bert.main->ThrowButton()->text(), "Throw (3)");
        EXPECT_TRUE(waitFor([&] { return t.host().clients() == QStringList({"Host", "Bert"}); }));

        ASSERT_TRUE(playTurn(t, {{{6, 6, 6, 6, 6}}}, "Chance:"));
        ASSERT_TRUE(turnShown(t, 0)) << "Ann is skipped";
        EXPECT_TRUE(waitFor([&] { return sheet(t.host()).CellText(line(t.host(), "Chance:"), 3) == "30"; }));
        EXPECT_TRUE(t.host().sink.of(Icon::Error).empty());
    }
}

// The host closing its window mid-game ends the game at every joining
// program: it says so and goes back to the start game dialog.
TEST_F(NetPlay, TheHostLeavingEndsTheGameAtEveryJoiningProgram)
{
    Table t(3, pack.file);
    t.start();
    ASSERT_TRUE(turnShown(t, 0));
    t.host().win().close();
    for (std::size_t i = 1; i < t.programs.size(); ++i) {
        NetProgram& p = *t.programs[i];
        SCOPED_TRACE(p.net().Name().toStdString());
        ASSERT_TRUE(waitFor([&] { return !p.sink.of(Icon::Information).empty(); }));
        EXPECT_EQ(p.sink.of(Icon::Information).back().text, pack.text("HostLeft"));
        for (const auto& q : p.sink.of(Icon::Question))
            EXPECT_NE(q.text, pack.text("CloseGame")) << "nothing to ask about a game that is over";
        EXPECT_FALSE(p.main->isVisible());
        EXPECT_FALSE(p.win().isVisible());
        EXPECT_TRUE(p.players->isVisible());
    }
}

// A throw at one program shows at every other, die by die, held dice in
// their held colour; a die click alone sends nothing, and the previews stay
// with the thrower. Once from the host, once from a joining program.
TEST_F(NetPlay, ThrowsAndEntriesShowOnEveryScreen)
{
    Table t(3, pack.file);
    t.start();
    const int free = clsDices::FreeColor, held = clsDices::HeldColor;
    const struct {
        int player;
        std::vector<int> first, hold, second;
        QList<std::pair<int, int>> shown;
        const char* category;
        QString value;
    } turns[] = {
        {0, {3, 4, 5, 6, 1}, {1, 3}, {2, 2, 2}, {{2, free}, {4, held}, {2, free}, {6, held}, {2, free}}, "Twos:", "6"},
        {1, {6, 5, 4, 3, 2}, {0}, {1, 1, 1, 1}, {{6, held}, {1, free}, {1, free}, {1, free}, {1, free}}, "Ones:", "4"},
    };
    for (const auto& turn : turns) {
        SCOPED_TRACE(Players[turn.player].toStdString());
        ASSERT_TRUE(turnShown(t, turn.player));
        NetProgram& a = *t.actor();
        ASSERT_TRUE(throwAt(t, a, turn.first));
        ASSERT_TRUE(everyoneShowsTheDiceOf(t, a));
        for (int d : turn.hold)
            a.main->DiceClicked(d);
        settle(50);
        for (NetProgram* p : t.all()) {
            if (p == &a)
                continue;
            for (int d : turn.hold)
                EXPECT_EQ(dices(*p).DiceBackColor(d), free) << "held only at the thrower, so far";
        }

        ASSERT_TRUE(throwAt(t, a, turn.second));
        ASSERT_EQ(diceShown(a), turn.shown);
        ASSERT_TRUE(everyoneShowsTheDiceOf(t, a));
        const int column = turn.player + 1;
        EXPECT_EQ(sheet(a).CellForeColor(line(a, turn.category), column), "255") << "previews at the thrower";
        for (NetProgram* p : t.all()) {
            if (p != &a) {
                EXPECT_EQ(sheet(*p).CellText(line(*p, turn.category), column), "") << "and nowhere else";
            }
        }

        a.main->CellClicked(line(a, turn.category), column);
        EXPECT_TRUE(waitFor([&] {
            return t.everyone([&](NetProgram& p) {
                return sheet(p).CellText(line(p, turn.category), column) == turn.value &&
                       sheet(p).CellForeColor(line(p, turn.category), column) == "0";
            });
        }));
    }
    ASSERT_TRUE(turnShown(t, 2));
}

// The host presses Start again, now captioned Restart, in the middle of a
// game with saved throws: every program starts a new game, its sheet fresh,
// the dice blank and the first player's turn open with the throws of a new
// game, not those left over from the old one.
TEST_F(NetPlay, RestartStartsANewGameEverywhere)
{
    Table t(3, pack.file);
    t.host().players->cmbSaveThrows->setCurrentIndex(1);
    t.start();
    ASSERT_TRUE(turnShown(t, 0));
    EXPECT_EQ(t.host().win().cmdStart->text(), pack.text("Restart"));
    ASSERT_TRUE(playTurn(t, {{{1, 1, 1, 1, 1}}}, "Ones:"));
    ASSERT_TRUE(turnShown(t, 1));
    ASSERT_TRUE(playTurn(t, {{{2, 2, 2, 2, 2}}}, "Twos:"));
    ASSERT_TRUE(turnShown(t, 2));
    // Ben has thrown once and sees his previews.
    NetProgram& bert = *t.programs[2];
    ASSERT_TRUE(throwAt(t, bert, {3, 3, 3, 3, 3}));
    ASSERT_TRUE(everyoneShowsTheDiceOf(t, bert));
    ASSERT_EQ(sheet(bert).CellText(line(bert, "Chance:"), 3), "15");

    QTest::mouseClick(t.host().win().cmdStart, Qt::LeftButton);
    ASSERT_TRUE(turnShown(t, 0));
    for (NetProgram* p : t.all()) {
        SCOPED_TRACE(p->net().Name().toStdString());
        EXPECT_EQ(entries(*p), QStringList(9, QString()));
        EXPECT_EQ(entries(*p, true), QStringList(9, QString()));
        for (int q = 0; q < 3; ++q)
            EXPECT_EQ(sheet(*p).CellText(0, q + 1), Players[q]);
        for (const auto& [value, colour] : diceShown(*p))
            EXPECT_EQ(value, 0) << "blank dice";
        EXPECT_EQ(p->game.Players()->PlayerThrows(), 3);
        EXPECT_FALSE(p->game.isOver());
    }
    EXPECT_EQ(t.host().main->ThrowButton()->text(), "Throw (3)");
    EXPECT_EQ(t.host().win().cmdStart->text(), pack.text("Restart"));
    EXPECT_TRUE(t.host().win().isVisible());
    EXPECT_FALSE(bert.win().isVisible());

    // The new game goes on as any: Ann's next turn has three throws, too.
    ASSERT_TRUE(playTurn(t, {{{6, 6, 6, 6, 6}}}, "Chance:"));
    ASSERT_TRUE(turnShown(t, 1));
    EXPECT_EQ(t.programs[1]->main->ThrowButton()->text(), "Throw (3)");
    EXPECT_TRUE(t.everyone([&](NetProgram& p) { return p.sink.of(Icon::Error).empty(); }));
}

// Computer players in a network game: each is played by the program that
// added it, whose main window takes his turns; his level stays there, and
// the player lists the programs exchange are what they always were.
struct NetComputers : NetPlay {
    QTemporaryDir config; // the computer pause is stored: in a folder of the test's own
    NetComputers()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
    }
    ~NetComputers() override { QSettings(QStringLiteral("Nelvo"), QStringLiteral("Nelvo")).clear(); }
    static void addComputer(NetProgram& p, ComputerLevel Level)
    {
        p.win().cmbComputerLevel->setCurrentIndex(p.win().cmbComputerLevel->findData(int(Level)));
        QTest::mouseClick(p.win().cmdAddComputer, Qt::LeftButton);
    }
};

TEST_F(NetComputers, EachIsPlayedByTheProgramThatAddedIt)
{
    Table t(2, pack.file);
    NetProgram& anna = *t.programs[1];
    QStringList listsAtAnna;
    QObject::connect(&anna.net(), &clsNetGame::DataRecived, [&](int, const QString& Line) {
        if (Line.startsWith(QLatin1String("PLAYERLIST")))
            listsAtAnna << Line;
    });
    addComputer(anna, ComputerLevel::Expert);
    ASSERT_TRUE(waitFor([&] { return t.everyone([](NetProgram& p) { return p.playerList().size() == 3; }); }));
    addComputer(t.host(), ComputerLevel::Easy);
    ASSERT_TRUE(waitFor([&] { return t.everyone([](NetProgram& p) { return p.playerList().size() == 4; }); }));
    ASSERT_TRUE(waitFor([&] { return anna.game.Players()->PlayerCount() == 4; }));

    // Each program shows the level of its own computer player only.
    EXPECT_EQ(t.host().playerList(), (QStringList{"Hal", "Ann", "Computer", "Computer 2 (Easy)"}));
    EXPECT_EQ(anna.playerList(), (QStringList{"Hal", "Ann", "Computer (Expert)", "Computer 2"}));
    const clsPlayers& atHost = *t.host().game.Players();
    const clsPlayers& atAnna = *anna.game.Players();
    EXPECT_EQ(atHost.PlayerLevel(2), 0);
    EXPECT_EQ(atHost.PlayerLevel(3), int(ComputerLevel::Easy));
    EXPECT_EQ(atAnna.PlayerLevel(2), int(ComputerLevel::Expert));
    EXPECT_EQ(atAnna.PlayerLevel(3), 0);
    // The list line is the plain one: names and whose they are.
    ASSERT_FALSE(listsAtAnna.isEmpty());
    EXPECT_TRUE(listsAtAnna.last().contains("Hal,0,Ann,-1,Computer,-1,Computer 2,0")) << listsAtAnna.last().toStdString();

    for (NetProgram* p : t.all())
        p->main->setComputerPause(frmMain::PauseNone);
    t.start();
    int turns = 0;
    while (!t.host().game.isOver() && turns++ < 40) {
        const int player = atHost.CurrentPlayer();
        if (player <= 1) {
            ASSERT_TRUE(turnShown(t, player)) << "turn " << turns;
            NetProgram* a = t.actor();
            ASSERT_EQ(a, t.programs[player].get());
            const int open = a->main->Turn()->OpenCategories().value(0, -1);
            ASSERT_GT(open, 0);
            ASSERT_TRUE(playTurn(t, {{{3, 3, 4, 5, 6}}}, sheet(*a).CellText(open, 0)));
        }
        // The computers' turns: played at Anna's program and at the host's.
        ASSERT_TRUE(waitFor([&] { return t.host().game.isOver() || atHost.CurrentPlayer() == (player <= 1 ? player + 1 : (player + 1) % 4); }, 10000))
            << "turn " << turns << " of player " << player;
    }
    ASSERT_TRUE(t.host().game.isOver());
    EXPECT_TRUE(waitFor([&] { return entries(anna) == entries(t.host()); }));
    EXPECT_FALSE(entries(t.host()).contains(QString())) << "every player filled his column";
    EXPECT_EQ(t.host().sink.of(Icon::Information).size(), 1u);
    EXPECT_TRUE(t.everyone([](NetProgram& p) { return p.sink.of(Icon::Error).empty(); }));
}

// Every shipped pack on the network windows: a host and a joining program
// set up, start, throw and enter in it, with the pack's texts on the buttons
// and no message but the connect question.
QStringList shippedPacks()
{
    return QDir(testfolders::binDir()).entryList({"*.lpk"}, QDir::Files, QDir::Name);
}

class NetPlayInPack : public ::testing::TestWithParam<QString> {};

TEST_P(NetPlayInPack, AGameStartsAndATurnIsPlayed)
{
    ProgramPack pack(GetParam());
    ASSERT_TRUE(pack.language.problems().isEmpty());
    Table t(2, pack.file);
    NetProgram& anna = *t.programs[1];
    ASSERT_EQ(anna.sink.messages.size(), 1u);
    EXPECT_EQ(anna.sink.messages[0].icon, Icon::Question);
    // In every language the question names the folder the game type is kept in.
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(anna.net().ProgramFolder()));
    EXPECT_TRUE(pack.text("AcceptGameType").contains("%1"));
    EXPECT_EQ(anna.sink.messages[0].text, pack.text("AcceptGameType").arg(folder));

    t.start();
    ASSERT_TRUE(turnShown(t, 0));
    EXPECT_EQ(t.host().win().cmdStart->text(), pack.text("Restart"));
    const QString throws = pack.text("Throw") + " (3)";
    EXPECT_EQ(t.host().main->ThrowButton()->text(), throws);
    ASSERT_TRUE(playTurn(t, {{{2, 2, 1, 1, 1}}}, "Twos:"));
    ASSERT_TRUE(turnShown(t, 1));
    EXPECT_EQ(anna.main->ThrowButton()->text(), throws);
    EXPECT_TRUE(waitFor([&] { return entries(anna) == entries(t.host()); }));
    EXPECT_EQ(entries(anna), QStringList({"", "", "4", "", "", ""}));
    for (NetProgram* p : t.all()) {
        EXPECT_EQ(p->sink.messages.size(), p == &anna ? 1u : 0u) << p->net().Name().toStdString();
        EXPECT_TRUE(p->game.Language()->problems().isEmpty()) << p->game.Language()->problems().join('\n').toStdString();
    }
    EXPECT_TRUE(pack.language.problems().isEmpty()) << pack.language.problems().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Shipped, NetPlayInPack, ::testing::ValuesIn(shippedPacks()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             return QFileInfo(info.param).completeBaseName().toStdString();
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(NetPlayInPack);

} // namespace
