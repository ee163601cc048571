#include "model/clsPlayers.h"

#include "support/ScriptAccess.h"
#include "support/ScriptCaps.h"
#include "support/modKeys.h"

clsPlayers::clsPlayers(QObject* parent) : QObject(parent) {}

namespace {

// A text that reads as a number in the C locale (1,000 too) is an index,
// True is -1, and Empty or Null stands for the current player.
constexpr modKeys::Rule PlayerKeys{
    .base = 0,
    .texts = modKeys::Texts::CLocaleNumbers,
    .empty = modKeys::Reading::Absent,
    .null = modKeys::Reading::Absent,
    .boolean = modKeys::Reading::Number,
    .number = modKeys::Reading::Number,
    .date = modKeys::Reading::None,
    .object = modKeys::Reading::None,
    .limit = INT32_MAX,
    .outside = -1,
};

void checkName(const QString& name, const QString& source)
{
    nelvo::checkScriptCap(name.size(), nelvo::caps::PlayerName, "characters in a player's name", source);
}

} // namespace

int clsPlayers::indexOf(const QVariant& index) const
{
    const modKeys::Key key = modKeys::read(index, PlayerKeys);
    // current_ may lie outside the roster (negative, or 0 with no players), so it is checked
    // before it is used as an index.
    if (key.isAbsent())
        return IsPlayer(current_) ? current_ : -1;
    return modKeys::indexIn(key, PlayerCount(), [this](const QString& name) { return FindPlayer(name); });
}

// The pointer leads into players_ and holds only until the roster changes, so it is fetched anew
// for each access.
const clsPlayers::PlayerRecord* clsPlayers::at(const QVariant& index) const
{
    const int i = indexOf(index);
    return i < 0 ? nullptr : &players_[i];
}

clsPlayers::PlayerRecord* clsPlayers::at(const QVariant& index)
{
    const int i = indexOf(index);
    return i < 0 ? nullptr : &players_[i];
}

void clsPlayers::setCurrentPlayer(int value)
{
    // Lets a caller pass the index after the last to wrap round: with three players 3 becomes 0.
    // An empty roster stores 0 for 0 and above.
    current_ = value > PlayerCount() - 1 ? 0 : value;
    emit PlayerChanged();
}

QString clsPlayers::PlayerName(const QVariant& index) const
{
    const PlayerRecord* p = at(index);
    return p ? p->name : QString();
}

void clsPlayers::setPlayerName(const QVariant& index, const QString& value)
{
    if (PlayerRecord* p = at(index)) {
        checkName(value, QStringLiteral("clsPlayers.PlayerName"));
        p->name = value;
        emit PlayerChanged();
    }
}

int clsPlayers::PlayerThrows(const QVariant& index) const
{
    const PlayerRecord* p = at(index);
    return p ? p->throws : 0;
}

void clsPlayers::setPlayerThrows(const QVariant& index, int value)
{
    if (PlayerRecord* p = at(index)) {
        p->throws = value;
        emit PlayerChanged();
    }
}

QString clsPlayers::PlayerSource(const QVariant& index) const
{
    const PlayerRecord* p = at(index);
    return p ? p->source : QString();
}

void clsPlayers::setPlayerSource(const QVariant& index, const QString& value)
{
    if (PlayerRecord* p = at(index)) {
        checkName(value, QStringLiteral("clsPlayers.PlayerSource"));
        p->source = value;
    }
}

bool clsPlayers::PlayerDisabled(const QVariant& index) const
{
    const PlayerRecord* p = at(index);
    return p && p->disabled;
}

void clsPlayers::setPlayerDisabled(const QVariant& index, bool value)
{
    if (PlayerRecord* p = at(index))
        p->disabled = value;
}

bool clsPlayers::PlayerLocal(const QVariant& index) const
{
    const PlayerRecord* p = at(index);
    return p && p->local;
}

void clsPlayers::setPlayerLocal(const QVariant& index, bool value)
{
    if (PlayerRecord* p = at(index))
        p->local = value;
}

int clsPlayers::PlayerLevel(const QVariant& index) const
{
    const PlayerRecord* p = at(index);
    return p ? p->level : 0;
}

void clsPlayers::setPlayerLevel(const QVariant& index, int value)
{
    if (PlayerRecord* p = at(index))
        p->level = value;
}

int clsPlayers::AddPlayer(const QString& name)
{
    const QString source = QStringLiteral("clsPlayers.AddPlayer");
    nelvo::checkScriptCap(PlayerCount() + 1, nelvo::caps::Players, "players in the roster", source);
    checkName(name, source);
    PlayerRecord p;
    p.name = name;
    players_.append(p);
    return PlayerCount() - 1;
}

void clsPlayers::RemovePlayer(int index)
{
    if (!IsPlayer(index))
        return;
    // Later players move down by one, while current_ keeps its number.
    players_.removeAt(index);
    if (players_.isEmpty())
        players_.squeeze();
}

void clsPlayers::ClearPlayers()
{
    players_.clear();
    players_.squeeze();
}

// With equal names the first in playing order wins, so a later namesake is reached by index only.
int clsPlayers::FindPlayer(const QString& name) const
{
    for (int i = 0; i < PlayerCount(); ++i)
        if (players_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The next player who has not dropped out from StartIndex to EndIndex (the
// last player when negative); with bMoveToStart the search goes on from the
// first player up to just before StartIndex.
int clsPlayers::FindEnabled(int StartIndex, int EndIndex, bool bMoveToStart) const
{
    if (EndIndex < 0)
        EndIndex = PlayerCount() - 1;
    // Both ends are clamped to the roster, so an index beyond it cannot be read and an empty
    // roster runs no loop.
    const int last = std::min(EndIndex, PlayerCount() - 1);
    for (int i = std::max(StartIndex, 0); i <= last; ++i)
        if (!players_[i].disabled)
            return i;
    // A StartIndex of 0 has nothing before it, and passing on -1 as EndIndex would mean the last
    // player and search everyone again.
    if (!bMoveToStart || StartIndex <= 0)
        return -1;
    // With four players and StartIndex 3, a disabled player 3 leads to a search from 0 to 2. False
    // ends it after that one round.
    return FindEnabled(0, StartIndex - 1, false);
}

QString clsPlayers::ToString(const QString& sParticipant) const
{
    QStringList parts;
    for (const PlayerRecord& p : players_) {
        parts << p.name;
        // An empty sParticipant marks the players without a source.
        parts << (p.source == sParticipant ? QStringLiteral("-1") : QStringLiteral("0"));
    }
    return parts.join(QLatin1Char(','));
}

clsPlayers* clsPlayers::Clone() const
{
    auto* copy = new clsPlayers;
    for (const PlayerRecord& p : players_) {
        // Copied field by field, because a copy of the whole record would bring disabled along; a
        // player who dropped out is enabled in the clone.
        PlayerRecord c;
        c.name = p.name;
        c.source = p.source;
        c.throws = p.throws;
        c.local = p.local;
        c.level = p.level;
        copy->players_.append(c);
    }
    return copy;
}
