#pragma once
// One game type: an ordered list of entries, each a region, a name and the
// script code that computes the entry's value. Regions 0 and 1 are the upper
// and lower part of the score sheet; entries of other regions stay off the
// sheet and are used by name ("Initialize", "BonusCondition", "BonusValue").
//
// Index arguments are keys: a key that reads as a number is a position
// (rounded, ties to even); any other key is a name, found without regard to
// case (the first match). Reads of an invalid key give 0 or the empty text;
// writes do nothing.
//
// A script's call stores at most caps::TypeEntries entries, names of
// caps::EntryName and code of caps::EntryCode characters (support/ScriptCaps.h),
// LoadData included: over them it raises Out of memory (7) and changes nothing.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "model/DiceCounts.h"
#include "vbscript/Value.h"

class clsScript;
class clsScriptProvider;

struct GameRecord {
    qint32 region = 0;
    QString name;
    QString code;
};

class clsType : public QObject {
    Q_OBJECT
    Q_PROPERTY(int GameCount READ GameCount)
    Q_PROPERTY(QObject* Parent READ Parent WRITE setParentGame)
    Q_PROPERTY(QString FileName READ FileName WRITE setFileName)
public:
    explicit clsType(QObject* parent = nullptr);
    ~clsType() override;

    int GameCount() const { return int(records_.size()); }
    // The game object; CalulateValue runs code through its script host (the
    // Parent implements clsScriptProvider).
    QObject* Parent() const { return parentGame_; }
    void setParentGame(QObject* game)
    {
        parentGame_ = game;
        providerOf_ = nullptr;
    }
    // The path given to the last LoadData, whether or not the file existed.
    QString FileName() const { return fileName_; }
    void setFileName(const QString& sFile) { fileName_ = sFile; }

    // The position a key stands for, -1 for a name that no entry has.
    Q_INVOKABLE int ResolveIndex(const QVariant& Index) const;
    Q_INVOKABLE bool IsGame(int Index) const { return Index >= 0 && Index < GameCount(); }
    Q_INVOKABLE int FindType(const QString& name) const;

    Q_INVOKABLE int GameRegion(const QVariant& Index) const;
    Q_INVOKABLE void setGameRegion(const QVariant& Index, int value);
    Q_INVOKABLE QString GameName(const QVariant& Index) const;
    Q_INVOKABLE void setGameName(const QVariant& Index, const QString& value);
    Q_INVOKABLE QString GameCode(const QVariant& Index) const;
    Q_INVOKABLE void setGameCode(const QVariant& Index, const QString& value);

    // Inserts an entry in front of the one at Index (a name: in front of that
    // entry); no Index or a negative one appends. Returns the new entry's
    // position, or 0 without inserting when Index is beyond the end or a
    // name that no entry has.
    Q_INVOKABLE int AddType(int lngRegion, const QString& Name, const QString& Code, const QVariant& Index = QVariant());
    Q_INVOKABLE void RemoveType(const QVariant& Index);
    Q_INVOKABLE void ClearGames();

    // The value of the entry for these dice: its code runs through the
    // Parent's script host with a fresh dice vector as Array, and the Value
    // it assigns is rounded to a whole number (ties to even). An invalid key
    // gives 0 without running code; a script error, or a result that is not
    // a number, gives 0 and is reported by the script host (ScriptFailed).
    //
    // DiceArray: a QVariantList of 7 (index 0 unused, then the counts of
    // faces 1 to 6 as numbers, invalid where no die shows the face), a
    // QVariant holding the vbs::Value of a dice array (clsVector::DiceArray),
    // or any other list, which becomes a zero-based array.
    Q_INVOKABLE int CalulateValue(const QVariant& Index, const QVariant& DiceArray);
    int CalulateValue(const QVariant& Index, const vbs::Value& DiceArray);
    // The game's own callers pass the dice as counted by the dice model.
    int CalulateValue(const QVariant& Index, const DiceCounts& Dice);

    // Replaces the entries with the file's and sets FileName. A missing file
    // changes only FileName. A file that cannot be read, or that is cut short
    // or malformed, leaves the entries as they were and raises vbs::Error.
    Q_INVOKABLE void LoadData(const QString& sFile);
    // Writes the entries to sFile through a new file renamed over the old
    // one, so a failed save keeps the old file. A name or code longer than
    // 65,535 bytes, or a file that cannot be written, raises vbs::Error.
    Q_INVOKABLE void SaveData(const QString& sFile) const;

    const QList<GameRecord>& records() const { return records_; }

private:
    const GameRecord* record(const QVariant& Index) const;
    GameRecord* record(const QVariant& Index);
    clsScript* script() const;
    void entriesChanged() { textKeys_.clear(); }

    QList<GameRecord> records_;
    // The positions that text keys resolved to, while the entries stay as
    // they are: every preview looks its entry up by name.
    mutable QHash<QString, int> textKeys_;
    QPointer<QObject> parentGame_;
    // The Parent's script provider, found once per Parent (a cross cast is slow).
    mutable QObject* providerOf_ = nullptr;
    mutable clsScriptProvider* provider_ = nullptr;
    QString fileName_;
};
