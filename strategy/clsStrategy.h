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

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class clsGame;
class ExpertTable;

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
    //
    // For Expert, expected is exact for optimal play from here on (later
    // turns with DiceStartValue throws each and, with throws saved, the
    // throws carried over, as many as its table weighs). Medium looks one
    // turn ahead: its expected is the points after this turn's entry, an
    // upper entry counting its share of the bonus by the way it goes toward
    // the threshold, plus an estimate of the rest of the game that is the
    // same for every choice. For Easy it is the points entered so far plus
    // the entry's value (for its hold, of the best entry now).
    QList<StrategyChoice> Choices(ComputerLevel level) const;

    // What tools and tests use beside the window's calls.

    // The first of Choices alone (none when Choices is empty), cheaper: the
    // simulator's players ask it at every step.
    QList<StrategyChoice> FirstChoice(ComputerLevel level) const;

    // The folder the Expert tables are kept in; empty keeps none on disk.
    // By default the user's cache folder.
    void setCacheFolder(const QString& folder) { cacheFolder_ = folder; }
    QString cacheFolder() const { return cacheFolder_; }
    // The file the current game type's table is kept in (empty before
    // Prepare or without a cache folder).
    QString CacheFile() const;
    // Threads of the background build (0: the machine's cores but one).
    void setBuildThreads(int threads) { buildThreads_ = threads; }
    // Blocks until a build started by Prepare(true) has finished (or failed);
    // raises ExpertReady as usual. True when the table is ready.
    bool WaitForExpert();
    // False when this game type (or the sheet and dice as they are) is
    // played by Easy whatever the level: not five dice, a category whose
    // value the scripts cannot compute, a sheet that does not match.
    bool IsSupported() const;
    // The Expert table's value of the empty sheet: the expected final score
    // of optimal solitaire play; NaN before the table is ready.
    double ExpertStartValue() const;

signals:
    void ExpertReady();

private:
    struct Numbers;
    struct Build;
    struct Position;
    struct TurnCache;
    bool readNumbers();
    void adoptBuild() const;
    void announce();
    bool position(Position& p) const;
    QList<StrategyChoice> choices(ComputerLevel level, bool firstOnly) const;
    QList<StrategyChoice> easyChoices() const;

    clsGame& game_;
    QString cacheFolder_;
    int buildThreads_ = 0;
    QString key_;                        // of the game type last prepared
    QByteArray entries_;                 // its entries' digest
    std::shared_ptr<const Numbers> numbers_; // null: played by Easy
    std::shared_ptr<Build> build_;       // the background build, if any
    mutable std::shared_ptr<const ExpertTable> expert_; // ready for numbers_
    mutable std::unique_ptr<TurnCache> turnCache_; // this turn's evaluation, for its later decisions
    mutable bool expertReady_ = false;
    bool announced_ = false;
};
