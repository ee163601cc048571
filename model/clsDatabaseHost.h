#pragma once
// What the score sheet needs of the game that owns it when it analyses an
// entry: whose turn it is, the code of the game type's fixed entries run
// through the script host, and the winner check. The game object implements
// it; tests use a stand-in.

#include <QString>
#include <QVariant>

#include <optional>

class clsDatabaseHost {
public:
    virtual ~clsDatabaseHost() = default;

    // CurrentPlayer of the game's roster, read afresh at each call; -1 when no player has the turn.
    virtual int DatabaseCurrentPlayer() const = 0;

    // Runs the code of the game type entry named sEntry through the script
    // host with Paramenter and returns the value it leaves. A game type
    // without that entry runs empty code; code that sets no value gives the
    // empty value (an invalid QVariant). Code that fails gives nothing: the
    // host has reported the error, and the sheet must not take the missing
    // value for an empty one.
    virtual std::optional<QVariant> DatabaseExecute(const QString& sEntry, const QVariant& Paramenter) = 0;

    // The game's CheckForWinners: True when every player has a total and the
    // winner has been announced.
    virtual bool DatabaseCheckForWinners() = 0;
};
