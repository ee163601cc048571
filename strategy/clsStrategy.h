#pragma once
// What a computer player does next, and what a hint shows: for the current
// player, with the dice as they lie and the throws he has left, the choices a
// level would make, best first. It learns the game type only through its
// scripts, so it plays any game type the editor can make.
//
// A choice is either "hold these dice and throw again" or "enter this
// category". Before the first throw of a turn the only choice is to throw
// with nothing held. The caller carries a choice out through the same turn
// actions a person's clicks use (clsTurn::DiceClicked, Throw, CellClicked).

#include <QList>
#include <QObject>
#include <QString>

class clsGame;

enum class ComputerLevel { Person = 0, Easy = 1, Medium = 2, Expert = 3 };

// "easy", "medium", "expert" (any letter case); Person for anything else.
ComputerLevel computerLevelFromName(const QString& name);
// The lower-case name of a level; empty for Person.
QString computerLevelName(ComputerLevel level);

struct StrategyChoice {
    bool enter = false; // true: enter the category of line; false: hold and throw
    QList<bool> hold;   // one per die (index 0 to DiceCount): true keeps the die
    int line = -1;      // the sheet line of the category to enter
    double expected = 0; // the expected final score of the player after this choice
};

class clsStrategy : public QObject {
    Q_OBJECT
public:
    explicit clsStrategy(clsGame& Game, QObject* parent = nullptr);
    ~clsStrategy() override;

    // A game starts (or the game type changed): the values of the categories
    // are read from the scripts, once per game type. With Expert the table is
    // loaded from disk when its key matches, otherwise built in the
    // background; ExpertReady is raised when it can be used.
    void Prepare(bool expert);
    bool IsExpertReady() const;

    // The choices of level for the current player now, best first (the first
    // is what the level does). Expert plays as Medium until its table is
    // ready. Empty when the current player can neither throw nor enter.
    QList<StrategyChoice> Choices(ComputerLevel level) const;

signals:
    void ExpertReady();

private:
    clsGame& game_;
};
