/*
 * Ranks the moves open to the current player. Prepare reads the game type into numbers_ and, for
 * Expert, loads the table or starts a worker thread that builds it. Choices and FirstChoice then
 * read the live sheet and dice into a Position, evaluate the rest of the turn once and value each
 * entry and hold from that. The worker writes only to its Build and the cache file; adoptBuild
 * takes the finished table over on the caller's side. Prepare must have run first: without
 * numbers_ position() fails and the levels above Easy play as Easy.
 */
#include "strategy/clsStrategy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMetaObject>
#include <QPointer>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <cmath>
#include <limits>
#include <optional>
#include <thread>

#include "game/clsGame.h"
#include "game/clsTurn.h"
#include "strategy/DiceSpace.h"
#include "strategy/ExpertTable.h"
#include "strategy/GameNumbers.h"

namespace {

// Saved throws beyond this many in one turn change nothing worth computing.
constexpr int MaxThrowsWeighed = 16;

} // namespace

struct clsStrategy::Numbers {
    GameNumbers g;
    MediumGuide guide;
    // Members are initialised in the order of their declaration, so g must stay above guide: guide
    // is computed from the numbers just moved in.
    explicit Numbers(GameNumbers numbers) : g(std::move(numbers)), guide(g) {}
};

// One background build. The worker fills table and ok and sets done last, so ok and table may be
// read only once done is seen true or the worker is joined.
struct clsStrategy::Build {
    std::thread worker;
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    std::shared_ptr<ExpertTable> table = std::make_shared<ExpertTable>();
    std::shared_ptr<const Numbers> numbers;
    bool ok = false; // set by the worker before done
    ~Build()
    {
        // Destroying a std::thread that is still joinable ends the program. Raising stop first
        // makes build() give up early, so the join does not wait for the whole table.
        stop = true;
        if (worker.joinable())
            worker.join();
    }
};

// The current player as the strategies see him.
struct clsStrategy::Position {
    int column = 0;
    QList<int> lines;        // per category, its sheet line
    uint32_t filled = 0;     // bit c: category c entered
    int upper = 0;           // the upper state
    double entered = 0;      // the points entered so far
    int throwsLeft = 0;
    bool thrown = false;     // the dice lie as thrown this turn
    // The index of the throw in the dice space; -1 as long as the dice do not form a complete
    // throw.
    int throwIndex = -1;
    QList<int> faces;        // per die
};

// A turn's evaluation depends only on the state it began in: the throws
// after the first reuse it.
struct clsStrategy::TurnCache {
    // Compared as an address, not followed. Prepare drops the cache when it replaces numbers_, so
    // new numbers at a reused address cannot match an old evaluation.
    const void* numbers = nullptr;
    bool expert = false;
    uint32_t filled = 0;
    int upper = 0;
    double entered = 0;
    int stages = -1; // evaluated for this many throws to come
    dicespace::Turn turn{dicespace::space()};
};

ComputerLevel computerLevelFromName(const QString& name)
{
    const QString n = name.toLower();
    if (n == QLatin1String("easy"))
        return ComputerLevel::Easy;
    if (n == QLatin1String("medium"))
        return ComputerLevel::Medium;
    if (n == QLatin1String("expert"))
        return ComputerLevel::Expert;
    return ComputerLevel::Person;
}

QString computerLevelName(ComputerLevel level)
{
    switch (level) {
    case ComputerLevel::Easy: return QStringLiteral("easy");
    case ComputerLevel::Medium: return QStringLiteral("medium");
    case ComputerLevel::Expert: return QStringLiteral("expert");
    default: return QString();
    }
}

clsStrategy::clsStrategy(clsGame& Game, QObject* parent) : QObject(parent), game_(Game)
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!cache.isEmpty())
        cacheFolder_ = cache + QStringLiteral("/strategy");
}

clsStrategy::~clsStrategy() = default; // a running build is stopped and joined

// The key of the game type: its file's bytes (its entries when it was not
// read from a file), with the throws of a turn and whether they are saved,
// which the table assumes. The entries as they are now count apart: an
// edited game type is read again, though its file is the same.
static QString typeKey(clsGame& game, QByteArray* entries)
{
    QCryptographicHash records(QCryptographicHash::Sha256);
    clsType* type = game.Types();
    for (const GameRecord& r : type->records()) {
        // The separators keep neighbouring fields apart: without them name "ab" with code "c"
        // would hash like name "a" with code "bc".
        records.addData(QByteArray::number(r.region) + '\n');
        records.addData(r.name.toUtf8() + '\n');
        records.addData(r.code.toUtf8() + '\0');
    }
    *entries = records.result();
    // The entries' digest stands in when there is no file name or the file cannot be opened.
    QByteArray bytes = *entries;
    QFile file(type->FileName());
    if (!type->FileName().isEmpty() && file.open(QIODevice::ReadOnly))
        bytes = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    const int throws = game.Dices() ? game.Dices()->DiceStartValue() : 3;
    const bool saved = game.Dices() && !game.Dices()->DiceResetValue();
    // 32 hex digits keep half of the SHA-256 value, enough for a file name. A type with three
    // throws a turn ends in "-t3", or in "-t3s" when throws are saved.
    return QString::fromLatin1(bytes.toHex().left(32)) + QStringLiteral("-t%1").arg(throws) +
           (saved ? QStringLiteral("s") : QString());
}

bool clsStrategy::readNumbers()
{
    // Cleared before reading, so a refused game type leaves null and does not go on with the
    // numbers of the one before.
    numbers_.reset();
    std::optional<GameNumbers> g = GameNumbers::read(game_);
    if (!g)
        return false;
    numbers_ = std::make_shared<const Numbers>(std::move(*g));
    return true;
}

void clsStrategy::Prepare(bool expert)
{
    QByteArray entries;
    const QString key = typeKey(game_, &entries);
    // Everything derived from the old type goes together. Resetting build_ stops and joins its
    // worker, so this call may wait a moment; after it no worker is left that could deliver a
    // table for the old type.
    if (key != key_ || entries != entries_) {
        key_ = key;
        entries_ = entries;
        build_.reset();
        expert_.reset();
        turnCache_.reset();
        expertReady_ = false;
        announced_ = false;
        readNumbers();
    }
    // build_ stays set after its worker has ended, so calling again for the same type starts no
    // second build, whether the first succeeded or not.
    if (!expert || !numbers_ || expertReady_ || build_ || !ExpertTable::fits(numbers_->g))
        return;
    // The name follows the type's file, not its edited entries, so it alone does not prove a
    // match; load() compares the numbers themselves and refuses a table made for others.
    const QString file = CacheFile();
    if (!file.isEmpty()) {
        auto table = std::make_shared<ExpertTable>();
        if (table->load(file, numbers_->g)) {
            // On this path ExpertReady is raised before Prepare returns, so a listener must be
            // connected before the call.
            expert_ = table;
            expertReady_ = true;
            announce();
            return;
        }
    }
    auto b = std::make_shared<Build>();
    // The build shares ownership of the numbers it reads, and adoptBuild uses the same pointer to
    // tell whether the result still belongs to the current type.
    b->numbers = numbers_;
    // By default one core stays free for the window.
    const int threads = buildThreads_ > 0 ? buildThreads_ : std::max(1, int(std::thread::hardware_concurrency()) - 1);
    QPointer<clsStrategy> self(this);
    // The thread gets a plain pointer. A shared one would keep the Build alive from inside its own
    // worker, and its destructor, which joins the worker, could then run on that very thread.
    Build* raw = b.get();
    b->worker = std::thread([raw, file, threads, self] {
        // The table is saved before done is set, so nobody takes it over while the file is still
        // being written. A stopped or failed build writes no file.
        raw->ok = raw->table->build(raw->numbers->g, threads, &raw->stop);
        if (raw->ok && !file.isEmpty())
            raw->table->save(file, raw->numbers->g.digest());
        raw->done = true;
        // The Build outlives this call: the strategy joins it before it goes.
        QMetaObject::invokeMethod(self.data(), [self] {
            if (self) {
                self->adoptBuild();
                self->announce();
            }
        }, Qt::QueuedConnection);
    });
    build_ = b;
}

void clsStrategy::adoptBuild() const
{
    // Being const, this lets the query methods pick up a finished table before the queued call
    // from the worker has run. It raises no signal; announce() does that, so IsExpertReady can
    // turn true before ExpertReady is heard.
    if (expertReady_ || !build_ || !build_->done || build_->numbers != numbers_)
        return;
    if (build_->ok) {
        expert_ = build_->table;
        expertReady_ = true;
    }
}

void clsStrategy::announce()
{
    // Both WaitForExpert and the worker's queued call can get here for the same table; announced_
    // keeps the signal to one per game type.
    if (expertReady_ && !announced_) {
        announced_ = true;
        emit ExpertReady();
    }
}

bool clsStrategy::WaitForExpert()
{
    // The join makes the worker's results visible here without the event loop, which a blocked
    // caller is not running. The queued call still arrives later and finds nothing left to do.
    if (build_ && build_->worker.joinable())
        build_->worker.join();
    adoptBuild();
    announce();
    return expertReady_;
}

bool clsStrategy::IsExpertReady() const
{
    adoptBuild();
    return expertReady_;
}

double clsStrategy::ExpertStartValue() const
{
    adoptBuild();
    return expertReady_ && expert_ ? expert_->start() : std::numeric_limits<double>::quiet_NaN();
}

QString clsStrategy::CacheFile() const
{
    if (cacheFolder_.isEmpty() || key_.isEmpty())
        return QString();
    return cacheFolder_ + QLatin1Char('/') + key_ + QStringLiteral(".table");
}

bool clsStrategy::IsSupported() const
{
    Position p;
    return position(p);
}

// Reads the current player's column; false when the strategies cannot play
// it (then Easy does).
bool clsStrategy::position(Position& p) const
{
    clsDices* dice = game_.Dices();
    clsDatabase* sheet = game_.DataBase();
    clsPlayers* players = game_.Players();
    // DiceCount() is the highest die index, not the number of dice: five dice give 4.
    if (!numbers_ || !dice || !sheet || !players || dice->DiceCount() != dicespace::Dice - 1)
        return false;
    if (!players->IsPlayer(players->CurrentPlayer()))
        return false;
    const GameNumbers& g = numbers_->g;
    p.column = players->CurrentPlayer() + 1;
    int c = 0, upperSum = 0;
    for (int i = 1; i < sheet->LineCount(); ++i) {
        const clsDatabase::CellRecord* labelCell = sheet->cell(i, 0);
        if (sheet->LineType(i) != 0 || !labelCell)
            continue;
        const QString& label = labelCell->text;
        if (label.isEmpty() || clsDatabase::IsSumOrBonus(label))
            continue;
        const clsDatabase::CellRecord* cell = sheet->cell(i, p.column);
        // Category lines must follow the order of g.names, since c is the bit and the index used
        // everywhere else. The label is one character longer than the name, its closing colon, and
        // is compared without it.
        if (c >= g.categories() || !cell || label.size() != g.names[c].size() + 1 ||
            QStringView(label).left(label.size() - 1).compare(g.names[c], Qt::CaseInsensitive) != 0)
            return false;
        p.lines << i;
        const QString& text = cell->text;
        // The preview of an open category is also text in the player's column; only the entry
        // colour marks a category as filled.
        if (!text.isEmpty() && cell->foreColor == clsTurn::EntryColor) {
            p.filled |= 1u << c;
            const double v = clsDatabase::NumericValue(text);
            p.entered += v;
            if (g.upper[c])
                upperSum += int(std::lround(v));
        }
        ++c;
    }
    if (c != g.categories())
        return false;
    // Capped as nextUpper caps it: with cap 63 a sum of 70 is state 63, the bonus won. Without a
    // threshold to reach only state 0 exists.
    p.upper = g.cap == 0 ? 0 : std::clamp(upperSum, 0, g.cap);
    p.throwsLeft = std::max(0, players->PlayerThrows());
    // The dice count as thrown only when the player has not just changed and every die shows 1 to
    // 6. Otherwise choices() offers the first throw alone.
    p.thrown = !players->JustChanged();
    for (int j = 0; j <= dice->DiceCount(); ++j) {
        const int f = dice->DiceValue(j);
        p.faces << f;
        p.thrown = p.thrown && f >= 1 && f <= 6;
    }
    if (p.thrown)
        p.throwIndex = dicespace::space().throwIndex(dice->Counts());
    p.thrown = p.thrown && p.throwIndex >= 0;
    return true;
}

// Works from the sheet's previews and the dice alone, without numbers_, so it also serves game
// types that position() refuses. While throws are left the hold comes first, whatever the entries
// are worth, because the list is not sorted again after it is put together.
QList<StrategyChoice> clsStrategy::easyChoices() const
{
    QList<StrategyChoice> out;
    clsDices* dice = game_.Dices();
    clsDatabase* sheet = game_.DataBase();
    clsPlayers* players = game_.Players();
    const int c = players ? players->CurrentPlayer() + 1 : 0;
    if (!dice || !sheet || c < 1)
        return out;
    const int throws = players->PlayerThrows();
    bool thrown = false;
    for (int j = 0; j <= dice->DiceCount(); ++j)
        thrown = thrown || dice->DiceValue(j) > 0;
    StrategyChoice hold;
    if (!thrown) {
        for (int j = 0; j <= dice->DiceCount(); ++j)
            hold.hold.append(false);
        if (throws > 0)
            out.append(hold);
        return out;
    }
    if (throws > 0) {
        const int face = dice->Counts().MostFrequent();
        for (int j = 0; j <= dice->DiceCount(); ++j)
            hold.hold.append(dice->DiceValue(j) == face);
        out.append(hold);
    }
    // The entries by their value, the first line first on ties.
    QList<StrategyChoice> entries;
    double entered = 0;
    const QString preview = QString::number(clsTurn::PreviewColor);
    const QString entry = QString::number(clsTurn::EntryColor);
    for (int i = 1; i < sheet->LineCount(); ++i) {
        if (sheet->LineType(i) != 0)
            continue;
        const QString label = sheet->CellText(i, 0);
        if (clsDatabase::IsSumOrBonus(label))
            continue;
        if (sheet->CellForeColor(i, c) == entry)
            entered += clsDatabase::NumericValue(sheet->CellText(i, c));
        if (sheet->CellForeColor(i, c) != preview)
            continue;
        StrategyChoice e;
        e.enter = true;
        e.line = i;
        e.expected = sheet->CellText(i, c).toInt();
        entries.append(e);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const StrategyChoice& a, const StrategyChoice& b) { return a.expected > b.expected; });
    // Added after sorting, as the same amount for all leaves the order alone: with 100 points
    // entered, a preview of 24 becomes an expected 124.
    for (StrategyChoice& e : entries)
        e.expected += entered;
    if (!out.isEmpty() && !entries.isEmpty())
        out.first().expected = entries.first().expected;
    // The plain player enters only after its last throw.
    if (throws > 0)
        out.append(entries);
    else
        out = entries;
    return out;
}

QList<StrategyChoice> clsStrategy::Choices(ComputerLevel level) const
{
    return choices(level, false);
}

QList<StrategyChoice> clsStrategy::FirstChoice(ComputerLevel level) const
{
    return choices(level, true);
}

QList<StrategyChoice> clsStrategy::choices(ComputerLevel level, bool firstOnly) const
{
    Position p;
    if (level == ComputerLevel::Person)
        return {};
    // An unplayable position falls back here for each level but Person, which has been answered
    // above.
    if (level == ComputerLevel::Easy || !position(p)) {
        QList<StrategyChoice> easy = easyChoices();
        if (firstOnly && easy.size() > 1)
            easy.resize(1);
        return easy;
    }
    adoptBuild();
    const GameNumbers& g = numbers_->g;
    const MediumGuide& guide = numbers_->guide;
    const bool expert = level == ComputerLevel::Expert && expertReady_ && expert_;
    const dicespace::Space& s = dicespace::space();
    const int n = g.categories();
    // MaxCategories is 30, so the shift stays within 32 bits.
    const uint32_t all = (1u << n) - 1;
    if (p.filled == all)
        return {};

    // Medium's estimate of the rest of the game, the same for every choice:
    // the categories left after this turn, each at its mean when aimed at.
    double rest = 0;
    int open = 0;
    for (int c = 0; c < n; ++c)
        if (!(p.filled & (1u << c))) {
            rest += guide.aimed(c);
            ++open;
        }
    // One open category is used up by this turn, and which one is not known, so an average one is
    // left out: means of 20, 25 and 30 give 75 * 2 / 3 = 50. On the last turn the rest is 0.
    rest = open > 0 ? rest * (open - 1) / open : 0;
    // The value of entering category c with throw t and b throws saved.
    auto entryValue = [&](int c, int t, int b) -> double {
        const int v = g.value[c][t];
        const int u = g.nextUpper(c, p.upper, v);
        if (expert)
            return p.entered + v + expert_->value(p.filled | (1u << c), u, std::min(b, g.banked));
        // Medium: this entry, and the bonus's share of the way it goes toward the threshold.
        const double progress = (g.cap > 0 && g.upper[c]) ? g.bonus * double(u - p.upper) / g.cap : 0.0;
        // Progress counts only up to the cap. With a bonus of 35 at 63, entering 18 in state 50
        // leads to 63, not 68, and earns 13 * 35 / 63, about 7.2 points.
        return p.entered + v + progress + rest;
    };
    const int throws = std::min(p.throwsLeft, MaxThrowsWeighed);
    if (!turnCache_)
        turnCache_ = std::make_unique<TurnCache>();
    // An evaluation made for more throws also holds the values for fewer, so the decisions after
    // the first throw reuse it. It is redone when the state, the level or the numbers differ, as
    // when the Expert table becomes ready in mid-turn.
    TurnCache& cache = *turnCache_;
    if (throws > 0 && (cache.numbers != numbers_.get() || cache.expert != expert || cache.filled != p.filled ||
                       cache.upper != p.upper || cache.entered != p.entered || cache.stages < throws)) {
        // Expert with throws saved weighs what an entry saves; Medium does not.
        const int banks = expert ? g.bankStates() : 1;
        // One row of terminal values per number of saved throws, starting at 0. The outer vector
        // gets its full size at once, so the row pointers collected in stages stay valid.
        std::vector<std::array<float, dicespace::Throws>> terminals(banks);
        std::vector<const float*> stages;
        for (int b = 0; b < banks; ++b) {
            float* terminal = terminals[b].data();
            if (expert) {
                expertTerminal(g, *expert_, p.filled, p.upper, b, terminal);
                // The table knows only points still to come; adding those already entered makes
                // expected a final score.
                for (int t = 0; t < dicespace::Throws; ++t)
                    terminal[t] += float(p.entered);
            } else {
                // As entryValue, category by category.
                std::fill(terminal, terminal + dicespace::Throws, -std::numeric_limits<float>::infinity());
                // base is the part every entry shares. At least one category is open here, so each
                // throw's minus infinity is replaced by a real value.
                const float base = float(p.entered + rest);
                for (int c = 0; c < n; ++c) {
                    if (p.filled & (1u << c))
                        continue;
                    const std::array<int, dicespace::Throws>& v = g.value[c];
                    const bool counts = g.cap > 0 && g.upper[c];
                    const float share = counts ? float(g.bonus / g.cap) : 0.0f;
                    for (int t = 0; t < dicespace::Throws; ++t) {
                        const float progress = counts ? share * float(g.nextUpper(c, p.upper, v[t]) - p.upper) : 0.0f;
                        terminal[t] = std::max(terminal[t], float(v[t]) + progress + base);
                    }
                }
            }
            stages.push_back(terminal);
        }
        cache.turn.evaluate(std::span<const float* const>(stages.data(), stages.size()), throws);
        cache.numbers = numbers_.get();
        cache.expert = expert;
        cache.filled = p.filled;
        cache.upper = p.upper;
        cache.entered = p.entered;
        cache.stages = throws;
    }
    const dicespace::Turn& turn = cache.turn;

    QList<StrategyChoice> out;
    const int dice = int(p.faces.size());
    // Dice that are not a complete throw have no throw index, so entries cannot be valued and the
    // only choice is to throw them all.
    if (!p.thrown) {
        if (throws == 0)
            return out;
        StrategyChoice hold;
        for (int j = 0; j < dice; ++j)
            hold.hold.append(false);
        hold.expected = turn.startValue(throws);
        out.append(hold);
        return out;
    }
    // The hold that keeps the dice of keep, the first dice of each face.
    auto holdOf = [&](const dicespace::Counts& keep, double expected) {
        StrategyChoice hold;
        // left counts the dice still to be held of each face. To keep two fives of 5 2 5 5 1, the
        // first and third dice are held and the fourth finds none left.
        dicespace::Counts left = keep;
        for (int j = 0; j < dice; ++j) {
            const bool held = left[p.faces[j]] > 0;
            if (held)
                --left[p.faces[j]];
            hold.hold.append(held);
        }
        hold.expected = expected;
        return hold;
    };
    int bestEntry = -1;
    double bestEntryValue = 0;
    for (int c = 0; c < n; ++c)
        if (!(p.filled & (1u << c))) {
            // This takes the real number of throws left, not the one cut to MaxThrowsWeighed; for
            // Expert, entryValue limits it to what the table counts.
            const double x = entryValue(c, p.throwIndex, p.throwsLeft);
            if (firstOnly) {
                // Strictly greater, so the earlier category wins a tie, as the stable sort of the
                // full list has it.
                if (bestEntry < 0 || x > bestEntryValue) {
                    bestEntry = c;
                    bestEntryValue = x;
                }
                continue;
            }
            StrategyChoice e;
            e.enter = true;
            e.line = p.lines[c];
            e.expected = x;
            out.append(e);
        }
    if (throws > 0) {
        // Every distinct set the dice can keep, but all five.
        std::bitset<dicespace::Keeps> seen;
        int bestKeep = -1;
        float bestKeepValue = 0;
        dicespace::Counts bestCounts{};
        // Subsets 0 to 30 of five dice; 31 would keep them all. Equal dice give the same set many
        // times: five sixes have 31 such subsets but only five distinct keeps, none to four sixes,
        // and seen lets each through once.
        for (int subset = 0; subset < (1 << dice) - 1; ++subset) {
            dicespace::Counts k{};
            for (int j = 0; j < dice; ++j)
                if (subset & (1 << j))
                    ++k[p.faces[j]];
            const int keep = s.keepIndex(k);
            if (keep < 0 || seen[keep])
                continue;
            seen[keep] = true;
            const float x = turn.keepValue(throws, keep);
            if (!firstOnly)
                out.append(holdOf(k, x));
            else if (bestKeep < 0 || x > bestKeepValue) {
                bestKeep = keep;
                bestKeepValue = x;
                bestCounts = k;
            }
        }
        // A hold must beat the best entry outright. This gives the same first choice as the full
        // list, where entries are appended before the holds and the stable sort leaves equal
        // values in that order.
        if (firstOnly && bestKeep >= 0 && (bestEntry < 0 || bestKeepValue > bestEntryValue))
            return {holdOf(bestCounts, bestKeepValue)};
    }
    if (firstOnly) {
        if (bestEntry < 0)
            return out;
        StrategyChoice e;
        e.enter = true;
        e.line = p.lines[bestEntry];
        e.expected = bestEntryValue;
        return {e};
    }
    // Best first; an entry before a hold of equal value saves the throw.
    std::stable_sort(out.begin(), out.end(),
                     [](const StrategyChoice& a, const StrategyChoice& b) { return a.expected > b.expected; });
    return out;
}
