#pragma once
// The players of a game in playing order, and whose turn it is.
//
// Per-player properties take an optional index: absent (or an empty
// QVariant) means the current player, a number or a text that reads as one
// is an index (rounded, ties to even), any other text a name looked up
// without regard to case. Outside the roster a read gives 0, False or the
// empty text and a write does nothing.
//
// A script's call adds at most caps::Players players and stores names and
// sources of at most caps::PlayerName characters (support/ScriptCaps.h):
// over them it raises Out of memory (7) and leaves the roster as it was.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>

class clsPlayers : public QObject {
    Q_OBJECT
    Q_PROPERTY(int PlayerCount READ PlayerCount)
    Q_PROPERTY(int CurrentPlayer READ CurrentPlayer WRITE setCurrentPlayer)
    Q_PROPERTY(bool JustChanged READ JustChanged WRITE setJustChanged)
public:
    explicit clsPlayers(QObject* parent = nullptr);

    // The owning game; the QObject parent is left to the caller.
    Q_INVOKABLE QObject* Parent() const { return parentGame_; }
    void setParentGame(QObject* game) { parentGame_ = game; }

    Q_INVOKABLE int PlayerCount() const { return int(players_.size()); }

    Q_INVOKABLE int CurrentPlayer() const { return current_; }
    // A value above the last index stores 0; negative values are kept. Always raises PlayerChanged.
    Q_INVOKABLE void setCurrentPlayer(int value);

    // True from the moment the turn passes to a player until his first throw.
    Q_INVOKABLE bool JustChanged() const { return justChanged_; }
    Q_INVOKABLE void setJustChanged(bool value) { justChanged_ = value; }

    Q_INVOKABLE QString PlayerName() const { return PlayerName(QVariant()); }
    Q_INVOKABLE QString PlayerName(const QVariant& index) const;
    Q_INVOKABLE void setPlayerName(const QString& value) { setPlayerName(QVariant(), value); }
    Q_INVOKABLE void setPlayerName(const QVariant& index, const QString& value);

    Q_INVOKABLE int PlayerThrows() const { return PlayerThrows(QVariant()); }
    Q_INVOKABLE int PlayerThrows(const QVariant& index) const;
    Q_INVOKABLE void setPlayerThrows(int value) { setPlayerThrows(QVariant(), value); }
    Q_INVOKABLE void setPlayerThrows(const QVariant& index, int value);

    // The network participant that added the player; empty in a local game.
    Q_INVOKABLE QString PlayerSource() const { return PlayerSource(QVariant()); }
    Q_INVOKABLE QString PlayerSource(const QVariant& index) const;
    Q_INVOKABLE void setPlayerSource(const QString& value) { setPlayerSource(QVariant(), value); }
    Q_INVOKABLE void setPlayerSource(const QVariant& index, const QString& value);

    // Dropped out: skipped when the turn passes.
    Q_INVOKABLE bool PlayerDisabled() const { return PlayerDisabled(QVariant()); }
    Q_INVOKABLE bool PlayerDisabled(const QVariant& index) const;
    Q_INVOKABLE void setPlayerDisabled(bool value) { setPlayerDisabled(QVariant(), value); }
    Q_INVOKABLE void setPlayerDisabled(const QVariant& index, bool value);

    // Played at this computer (used by a joining program).
    Q_INVOKABLE bool PlayerLocal() const { return PlayerLocal(QVariant()); }
    Q_INVOKABLE bool PlayerLocal(const QVariant& index) const;
    Q_INVOKABLE void setPlayerLocal(bool value) { setPlayerLocal(QVariant(), value); }
    Q_INVOKABLE void setPlayerLocal(const QVariant& index, bool value);

    // 0 for a person; a computer player's level otherwise (1 easy, 2 medium,
    // 3 expert, as the strategy numbers them). Kept at this computer only:
    // the network lists never carry it.
    Q_INVOKABLE int PlayerLevel() const { return PlayerLevel(QVariant()); }
    Q_INVOKABLE int PlayerLevel(const QVariant& index) const;
    Q_INVOKABLE void setPlayerLevel(int value) { setPlayerLevel(QVariant(), value); }
    Q_INVOKABLE void setPlayerLevel(const QVariant& index, int value);

    Q_INVOKABLE int AddPlayer(const QString& name);
    // An index outside the roster removes nothing.
    Q_INVOKABLE void RemovePlayer(int index);
    Q_INVOKABLE void ClearPlayers();
    Q_INVOKABLE bool IsPlayer(int index) const { return index >= 0 && index < PlayerCount(); }
    Q_INVOKABLE int FindPlayer(const QString& name) const;
    Q_INVOKABLE int FindEnabled(int StartIndex, int EndIndex, bool bMoveToStart) const;
    // "Red,0,Green,-1": each name with -1 when its source is sParticipant (case counts), else 0.
    Q_INVOKABLE QString ToString(const QString& sParticipant) const;
    // A new roster with the names, sources, throws, local flags and levels; everything
    // else as in a new roster. The caller owns it.
    Q_INVOKABLE clsPlayers* Clone() const;

    // The index an argument addresses; -1 when it addresses no player.
    int indexOf(const QVariant& index) const;

signals:
    void PlayerChanged();

private:
    struct PlayerRecord {
        QString name;
        int throws = 0;
        QString source;
        bool local = false;
        bool disabled = false;
        int level = 0;
    };

    const PlayerRecord* at(const QVariant& index) const;
    PlayerRecord* at(const QVariant& index);

    QVector<PlayerRecord> players_;
    int current_ = 0;
    bool justChanged_ = false;
    QPointer<QObject> parentGame_;
};
