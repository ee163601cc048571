/*
 * Checks the player roster clsPlayers: how records are added, found, changed, removed and copied,
 * and which writes raise PlayerChanged. Most members take a QVariant index, which may be a
 * position, a text that reads as a number, a name, or nothing at all for the current player.
 * Positions are plain list indexes, so a removal shifts them while the stored current index stays
 * put. The Roster fixture gives a test four players; tests that need other names or flags build
 * their own.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <functional>
#include <memory>

#include "model/clsPlayers.h"

namespace {

// Red, Green, Blue, and a player named "7".
struct Roster : ::testing::Test {
    clsPlayers players;
    void SetUp() override
    {
        // The player named "7" stands at position 3, which lets the tests tell a lookup by number
        // from a lookup by name.
        for (const char* name : {"Red", "Green", "Blue", "7"})
            players.AddPlayer(QString::fromLatin1(name));
    }
};

} // namespace

// The current index is 0 even though there is no player 0 yet. Reads without an index then go
// outside the roster and give an empty text or 0.
TEST(clsPlayersNew, IsEmptyWithPlayerZeroCurrent)
{
    clsPlayers players;
    EXPECT_EQ(players.PlayerCount(), 0);
    EXPECT_EQ(players.CurrentPlayer(), 0);
    EXPECT_FALSE(players.JustChanged());
    EXPECT_EQ(players.PlayerName(), QString());
    EXPECT_EQ(players.PlayerThrows(), 0);
    EXPECT_EQ(players.ToString(QStringLiteral("North")), QString());

    // The return value is the new player's position.
    EXPECT_EQ(players.AddPlayer(QStringLiteral("Red")), 0);
    EXPECT_EQ(players.AddPlayer(QStringLiteral("red")), 1); // names are not checked for uniqueness
    EXPECT_EQ(players.PlayerThrows(1), 0);
    EXPECT_EQ(players.PlayerSource(1), QString());
    EXPECT_FALSE(players.PlayerLocal(1));
    EXPECT_FALSE(players.PlayerDisabled(1));
}

// Values past the last player become 0, but negative ones are kept, and -1 serves as "no current
// player". The signal comes even when the same value is written twice, so a listener can't take it
// as proof of a change.
TEST_F(Roster, CurrentPlayerAboveTheLastStoresZeroAndAlwaysRaises)
{
    QSignalSpy changed(&players, &clsPlayers::PlayerChanged);
    const struct { int written, stored; } cases[] = {{2, 2}, {2, 2}, {4, 0}, {3, 3}, {100, 0}, {-1, -1}, {-5, -5}};
    for (const auto& c : cases) {
        changed.clear();
        players.setCurrentPlayer(c.written);
        EXPECT_EQ(players.CurrentPlayer(), c.stored) << c.written;
        EXPECT_EQ(changed.count(), 1) << c.written;
    }
}

TEST_F(Roster, AnIndexIsANumberANumericTextOrAName)
{
    // Not 0, so that an absent index can be told from one that falls back to the first player.
    players.setCurrentPlayer(1);
    // Numbers are tried before names: "7" asks for position 7, finds nobody and does not fall back
    // to the player of that name. Ties round to the even number, so 0.5 is 0 while 1.5 and 2.5 are
    // both 2. A huge number such as 1e12 must miss, not wrap round to a valid position.
    const struct { QVariant index; const char* name; } cases[] = {
        {QVariant(), "Green"},                     // absent: the current player
        {QVariant(2), "Blue"},
        {QVariant(QStringLiteral("RED")), "Red"},  // a name, without regard to case
        {QVariant(QStringLiteral("blue")), "Blue"},
        {QVariant(QStringLiteral(" 2 ")), "Blue"}, // a text that reads as a number
        {QVariant(QStringLiteral("7")), ""},       // index 7, not the player named 7
        {QVariant(QStringLiteral("3")), "7"},
        {QVariant(0.5), "Red"},                    // rounded with ties to even
        {QVariant(1.5), "Blue"},
        {QVariant(2.5), "Blue"},
        {QVariant(2.6), "7"},
        {QVariant(-1), ""},
        {QVariant(4), ""},
        {QVariant(1e12), ""},
        {QVariant(QStringLiteral("Yellow")), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(players.PlayerName(c.index), QString::fromLatin1(c.name)) << c.index.toString().toStdString();
}

// Which keys read as numbers: texts as the C locale reads them, True as -1;
// Null stands for no index, like an absent one.
TEST(clsPlayersKeys, OddKeys)
{
    clsPlayers players;
    // The names are themselves odd keys, so a key wrongly taken as a name would find its player
    // and fail the row.
    for (const char* name : {"1,000", "&H1", "inf", "True", ""})
        players.AddPlayer(QString::fromLatin1(name));
    // The player named "inf" is current, so the Null rows give "inf" while the text "inf" gives
    // nobody.
    players.setCurrentPlayer(2);
    QObject object;
    const struct { QVariant index; const char* name; } cases[] = {
        {QVariant(QStringLiteral("1,000")), ""},   // the position 1000
        {QVariant(QStringLiteral("&H1")), "&H1"},  // not a number here: a name
        {QVariant(QStringLiteral("inf")), ""},     // a number, but no position
        {QVariant(QStringLiteral("1e0")), "&H1"},
        {QVariant(true), ""},                      // -1, not the player named True
        {QVariant(false), "1,000"},
        {QVariant::fromValue(nullptr), "inf"},     // Null: the current player
        {QVariant::fromValue<QObject*>(nullptr), "inf"},
        {QVariant::fromValue<QObject*>(&object), ""},
        {QVariant::fromValue(uchar(1)), "&H1"},
        {QVariant(QByteArray("1")), "&H1"},
        {QVariant(QVariantList{1}), ""},
        {QVariant(-2147483648.0), ""},
        {QVariant(qQNaN()), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(players.PlayerName(c.index), QString::fromLatin1(c.name)) << c.index.toString().toStdString();
    // An empty text is the name of the player without one; a blank is no name.
    players.setPlayerThrows(QStringLiteral(""), 4);
    players.setPlayerThrows(QStringLiteral(" "), 5);
    EXPECT_EQ(players.PlayerThrows(4), 4);
}

TEST_F(Roster, WritesOutsideTheRosterChangeNothingAndRaiseNothing)
{
    // A mark on player 0 that has to survive the writes below.
    players.setPlayerThrows(0, 3);
    // Has to come before the spy, because setting the current player raises the signal itself.
    players.setCurrentPlayer(-1);
    QSignalSpy changed(&players, &clsPlayers::PlayerChanged);

    EXPECT_EQ(players.PlayerThrows(), 0); // no current player
    // With one argument the value goes to the current player, and there is none.
    players.setPlayerThrows(5);
    players.setPlayerName(QStringLiteral("Nobody"));
    for (const QVariant& index : {QVariant(4), QVariant(-1), QVariant(QStringLiteral("Yellow"))}) {
        players.setPlayerName(index, QStringLiteral("X"));
        players.setPlayerThrows(index, 9);
        players.setPlayerSource(index, QStringLiteral("North"));
        players.setPlayerDisabled(index, true);
        players.setPlayerLocal(index, true);
        EXPECT_EQ(players.PlayerName(index), QString());
        EXPECT_EQ(players.PlayerThrows(index), 0);
        EXPECT_FALSE(players.PlayerDisabled(index));
    }
    EXPECT_EQ(changed.count(), 0);
    // The sources are all still empty, so asking for the empty source flags each player with -1. A
    // stray "North" would show as 0.
    EXPECT_EQ(players.ToString(QString()), QStringLiteral("Red,-1,Green,-1,Blue,-1,7,-1"));
    EXPECT_EQ(players.PlayerThrows(0), 3);
    EXPECT_EQ(players.FindEnabled(0, -1, false), 0);
}

TEST_F(Roster, OnlyNameAndThrowsRaisePlayerChanged)
{
    QSignalSpy changed(&players, &clsPlayers::PlayerChanged);
    // The rows build on each other: "add" puts Pink at position 4 and "remove" takes that same
    // player out again, so their order matters.
    const struct { const char* what; std::function<void()> write; int events; } cases[] = {
        {"name", [&] { players.setPlayerName(1, QStringLiteral("Lime")); }, 1},
        {"throws", [&] { players.setPlayerThrows(QStringLiteral("blue"), 2); }, 1},
        {"current player's throws", [&] { players.setPlayerThrows(4); }, 1},
        {"source", [&] { players.setPlayerSource(1, QStringLiteral("North")); }, 0},
        {"disabled", [&] { players.setPlayerDisabled(1, true); }, 0},
        {"local", [&] { players.setPlayerLocal(1, true); }, 0},
        {"just changed", [&] { players.setJustChanged(true); }, 0},
        {"add", [&] { players.AddPlayer(QStringLiteral("Pink")); }, 0},
        {"remove", [&] { players.RemovePlayer(4); }, 0},
    };
    for (const auto& c : cases) {
        // The rows share one spy, so the count has to start from zero.
        changed.clear();
        c.write();
        EXPECT_EQ(changed.count(), c.events) << c.what;
    }
    EXPECT_EQ(players.PlayerName(1), QStringLiteral("Lime"));
    EXPECT_EQ(players.PlayerThrows(2), 2);
    EXPECT_EQ(players.PlayerThrows(0), 4); // CurrentPlayer is 0
    EXPECT_EQ(players.PlayerSource(1), QStringLiteral("North"));
    EXPECT_TRUE(players.PlayerDisabled(1));
    EXPECT_TRUE(players.PlayerLocal(1));
    EXPECT_TRUE(players.JustChanged());
}

// The flag belongs to one record: neither setting it by name nor clearing it by position may touch
// the neighbours.
TEST_F(Roster, DisablingOnePlayerLeavesTheOthers)
{
    players.setPlayerDisabled(QStringLiteral("Green"), true);
    EXPECT_TRUE(players.PlayerDisabled(1));
    EXPECT_FALSE(players.PlayerDisabled(0));
    EXPECT_FALSE(players.PlayerDisabled(2));
    EXPECT_FALSE(players.PlayerDisabled(3));
    players.setPlayerDisabled(1, false);
    EXPECT_FALSE(players.PlayerDisabled(1));
}

TEST(clsPlayersFindEnabled, NextPlayerStillInWrappingRound)
{
    // Character i of the mask is '1' when player i is out. The search includes the start; an end
    // of -1 means up to the last player, and with wrap it goes on from the front. For "1101" from
    // 3, player 3 is out, the search wraps, passes 0 and 1 and stops at 2. A start below 0 counts
    // as 0, and -1 means nobody is left.
    const struct { const char* disabled; int start, end; bool wrap; int expected; } cases[] = {
        {"0000", 1, -1, true, 1},
        {"1000", 4, -1, true, 1},  // after the last player, wrap to the first who plays
        {"1101", 3, -1, true, 2},  // the only one left gets the turn again
        {"1111", 1, -1, true, -1},
        {"1111", 0, -1, true, -1},
        {"0110", 1, -1, true, 3},
        {"0111", 1, -1, true, 0},
        {"0111", 1, -1, false, -1},
        {"0000", 1, 2, false, 1},
        {"0110", 1, 2, false, -1}, // the end bounds the first search
        {"0000", 9, 20, false, -1},
        {"0000", -3, -1, false, 0},
    };
    for (const auto& c : cases) {
        clsPlayers players;
        for (int i = 0; i < 4; ++i) {
            players.AddPlayer(QString::number(i * 10));
            players.setPlayerDisabled(i, c.disabled[i] == '1');
        }
        EXPECT_EQ(players.FindEnabled(c.start, c.end, c.wrap), c.expected)
            << c.disabled << " from " << c.start << " to " << c.end;
    }
    // Wrapping over an empty roster must end with -1 and not go round forever.
    clsPlayers empty;
    EXPECT_EQ(empty.FindEnabled(0, -1, true), -1);
}

// The line is a list of name and flag pairs, with -1 for a player whose source equals the given
// one and 0 for the others. Unlike names, sources are compared with regard to case, so "north" is
// not "North".
TEST(clsPlayersToString, NamesWithTheOwnFlag)
{
    clsPlayers players;
    players.setPlayerSource(players.AddPlayer(QStringLiteral("Red")), QStringLiteral("South"));
    players.setPlayerSource(players.AddPlayer(QStringLiteral("Green")), QStringLiteral("North"));
    players.setPlayerSource(players.AddPlayer(QStringLiteral("Blue")), QStringLiteral("north"));
    EXPECT_EQ(players.ToString(QStringLiteral("North")), QStringLiteral("Red,0,Green,-1,Blue,0"));
    EXPECT_EQ(players.ToString(QStringLiteral("South")), QStringLiteral("Red,-1,Green,0,Blue,0"));
}

// FindPlayer takes its text as a name and nothing else, so "7" gives 3 here although the same text
// as an index means position 7. Case is ignored, the whole name must match, and the earlier of two
// equal names wins.
TEST_F(Roster, FindPlayerGivesTheFirstMatch)
{
    players.AddPlayer(QStringLiteral("green"));
    EXPECT_EQ(players.FindPlayer(QStringLiteral("GREEN")), 1);
    EXPECT_EQ(players.FindPlayer(QStringLiteral("7")), 3);
    EXPECT_EQ(players.FindPlayer(QStringLiteral("Gree")), -1);
}

TEST_F(Roster, RemoveMovesTheOthersUpAndLeavesTheCurrentIndex)
{
    players.setCurrentPlayer(2);
    // The current index stays 2, so it now means the player named "7" and no longer Blue. A caller
    // who wants to keep the turn with the same player has to adjust it himself.
    players.RemovePlayer(0);
    EXPECT_EQ(players.PlayerCount(), 3);
    EXPECT_EQ(players.PlayerName(0), QStringLiteral("Green"));
    EXPECT_EQ(players.PlayerName(2), QStringLiteral("7"));
    EXPECT_EQ(players.CurrentPlayer(), 2);

    // Three players are left, so 3 is now just past the end and the removal does nothing.
    players.RemovePlayer(3);
    players.RemovePlayer(-1);
    EXPECT_EQ(players.PlayerCount(), 3);

    players.ClearPlayers();
    EXPECT_EQ(players.PlayerCount(), 0);
    // Clearing leaves the current index alone too, even though it points at nobody.
    EXPECT_EQ(players.CurrentPlayer(), 2);
    EXPECT_EQ(players.AddPlayer(QStringLiteral("Pink")), 0);
    EXPECT_FALSE(players.IsPlayer(1));
    EXPECT_TRUE(players.IsPlayer(0));
}

TEST_F(Roster, CloneCopiesThePlayersButNotTheGameState)
{
    QObject game;
    players.setParentGame(&game);
    players.setPlayerThrows(1, 2);
    players.setPlayerSource(1, QStringLiteral("North"));
    players.setPlayerLocal(1, true);
    players.setPlayerDisabled(1, true);
    players.setCurrentPlayer(2);
    players.setJustChanged(true);

    // The test takes ownership of the clone, which has no parent object here to delete it.
    std::unique_ptr<clsPlayers> copy(players.Clone());
    ASSERT_EQ(copy->PlayerCount(), 4);
    EXPECT_EQ(copy->PlayerName(1), QStringLiteral("Green"));
    EXPECT_EQ(copy->PlayerThrows(1), 2);
    EXPECT_EQ(copy->PlayerSource(1), QStringLiteral("North"));
    EXPECT_TRUE(copy->PlayerLocal(1));
    // Being out belongs to the running game, like the turn and the change flag, so the copy starts
    // with everybody in.
    EXPECT_FALSE(copy->PlayerDisabled(1));
    EXPECT_EQ(copy->CurrentPlayer(), 0);
    EXPECT_FALSE(copy->JustChanged());
    EXPECT_EQ(copy->Parent(), nullptr);
    EXPECT_EQ(players.Parent(), &game);

    // The copy has records of its own; a change there must not reach the original.
    copy->setPlayerName(0, QStringLiteral("Changed"));
    EXPECT_EQ(players.PlayerName(0), QStringLiteral("Red"));
}

// A computer player's level stays with his record: it moves with him, the
// copy keeps it, and the network list line knows nothing of it.
TEST_F(Roster, TheLevelStaysWithThePlayerAndNeverReachesTheNetworkList)
{
    EXPECT_EQ(players.PlayerLevel(2), 0); // a new player is a person
    players.setPlayerSource(1, QStringLiteral("North"));
    // Both lines are taken before a level is set, so the later comparisons show that levels leave
    // them as they were.
    const QString owned = players.ToString(QStringLiteral("North"));
    const QString others = players.ToString(QString());
    players.setPlayerLevel(1, 3);
    players.setPlayerLevel(QStringLiteral("BLUE"), 1);
    players.setPlayerLevel(9, 2); // outside: nothing
    EXPECT_EQ(players.PlayerLevel(1), 3);
    EXPECT_EQ(players.PlayerLevel(2), 1);
    // A position outside reads as 0, the same as a person, so the level alone does not tell
    // whether a player exists.
    EXPECT_EQ(players.PlayerLevel(9), 0);
    EXPECT_EQ(players.ToString(QStringLiteral("North")), owned);
    EXPECT_EQ(owned, QStringLiteral("Red,0,Green,-1,Blue,0,7,0"));
    EXPECT_EQ(players.ToString(QString()), others);

    std::unique_ptr<clsPlayers> copy(players.Clone());
    EXPECT_EQ(copy->PlayerLevel(0), 0);
    EXPECT_EQ(copy->PlayerLevel(1), 3);
    EXPECT_EQ(copy->PlayerLevel(2), 1);
    EXPECT_EQ(copy->ToString(QStringLiteral("North")), owned);

    players.RemovePlayer(0);
    // Green has moved from 1 to 0 and Blue from 2 to 1, and their levels 3 and 1 went with them.
    EXPECT_EQ(players.PlayerLevel(0), 3);
    EXPECT_EQ(players.PlayerLevel(1), 1);
    players.setCurrentPlayer(1);
    EXPECT_EQ(players.PlayerLevel(), 1);
}

// invokeMethod looks a member up by name and argument types at run time. Renaming one or changing
// its parameters would still compile here and show up just as a false result.
TEST(clsPlayersScripting, MembersAreReachableByName)
{
    clsPlayers players;
    players.AddPlayer(QStringLiteral("Red"));
    QString name;
    // The text "0" travels in a QVariant and is read as position 0, as in a direct call.
    ASSERT_TRUE(QMetaObject::invokeMethod(&players, "PlayerName", Q_RETURN_ARG(QString, name), Q_ARG(QVariant, QVariant(QStringLiteral("0")))));
    EXPECT_EQ(name, QStringLiteral("Red"));
    ASSERT_TRUE(QMetaObject::invokeMethod(&players, "setPlayerThrows", Q_ARG(QVariant, QVariant(0)), Q_ARG(int, 3)));
    EXPECT_EQ(players.PlayerThrows(0), 3);
    EXPECT_TRUE(players.setProperty("CurrentPlayer", 0));
    EXPECT_EQ(players.property("PlayerCount").toInt(), 1);
}
