#pragma once
// A language pack: the language constants, texts that the code looks up by
// key, and one section of script statements per window that sets the
// window's captions when it is created.
//
// A pack is read line by line (CR LF, lone CR or lone LF end a line; UTF-8,
// or Latin-1 when the bytes are not UTF-8). Leading spaces are dropped; a
// line starting with "[" opens a section named by what lies between its
// first and last character; ";" starts a comment; lines above the first
// header are ignored. In the section "constants" (any case) each line is
// Key = expression, the expression evaluated by the script engine; the lines
// of every other section make its body.
//
// Nothing here ends the program: a malformed line is skipped, a failing
// window section stops where it fails, a missing constant shows its key.
// Each such problem goes to standard error as "file:line: message", so a
// pack author finds the line, and is kept in problems().
//
// While the pack's own code runs (a window section or a constant), loading,
// clearing or applying the pack raises Permission denied (70): each would
// free or reset the code under way, and a constant that loads its own pack
// would never end.
//
// A script's load keeps the pack within caps::LanguageConstants constants
// whose values take at most caps::LanguageText (support/ScriptCaps.h): a
// load that would go over raises Out of memory (7) and leaves the pack as
// it was.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "vbscript/Value.h"

class clsConstants;
class clsScript;

class clsLanguage : public QObject {
    Q_OBJECT
public:
    // parent is the owning game object, which is also the pack's Parent.
    explicit clsLanguage(QObject* parent = nullptr);
    ~clsLanguage() override;

    // Empties the section list and reads the pack at strFile; constants of
    // earlier loads stay, and a key loaded again takes its new value.
    // Returns false (and reports it) when the file cannot be read.
    Q_INVOKABLE bool LoadLanguagePack(const QString& strFile);

    // Runs the first section named like Form's objectName (any case) on
    // Form, each non-empty line prefixed "Array.".
    Q_INVOKABLE void SetLanguageInForm(QObject* Form);

    // The bare names of the files in sFolder that match the pattern
    // sExtension, in listing order (a string list, possibly empty); an
    // invalid QVariant (Empty) when the folder holds no ordinary file at all.
    Q_INVOKABLE QVariant EnumLanguagePacks(const QString& sFolder, const QString& sExtension) const;

    Q_INVOKABLE void ClearLanguagePack();

    // A new, empty pack with no Parent.
    Q_INVOKABLE QObject* Clone() const;

    Q_INVOKABLE QObject* Parent() const { return parent(); }

    // The constant's text. A key that is missing gives the key itself, so
    // the gap shows on screen without stopping anything.
    Q_INVOKABLE QString Constant(const QString& Key) const;
    // The constants as a collection (Count, Item, For Each), for scripts.
    Q_INVOKABLE QObject* Constant() const;
    Q_INVOKABLE bool HasConstant(const QString& Key) const;
    // The keys in the order they were first defined.
    Q_INVOKABLE QStringList ConstantKeys() const;

    // The value as the engine gave it (Empty when the key is missing).
    vbs::Value ConstantValue(const QString& Key) const;

    struct Section {
        QString name;
        QString body;     // each line followed by CR LF
        QList<int> lines; // the pack's line number of each body line
    };
    const QList<Section>& sections() const { return sections_; }

    // The problems reported since the last load started.
    const QStringList& problems() const { return problems_; }

    // The pack's own script host, made on first use.
    clsScript& script();

signals:
    // Raised for every problem, after it has gone to standard error.
    void ProblemReported(const QString& message);

private:
    struct Entry {
        QString key;
        vbs::Value value;
    };

    bool readPack(const QString& strFile);
    void defineConstant(const QString& line, int lineNo);
    void refuseWhileRunning(const char* member) const;
    void report(int lineNo, const QString& message) const;

    QString file_;             // the pack last loaded, for the problem reports
    QList<Section> sections_;
    QList<Entry> constants_;
    QHash<QString, int> index_; // case-folded key to its position in constants_
    QSet<QString> loadedKeys_;  // keys defined by the load under way
    qsizetype constantsSize_ = 0; // what the constants' values take (see caps::LanguageText)
    QPointer<clsScript> script_;
    mutable QPointer<clsConstants> collection_; // made on first use
    mutable QStringList problems_;
    mutable QSet<QString> missingReported_;
    int running_ = 0; // runs of the pack's own code under way
};

// The one language pack through which every window applies its section and
// every part of the program looks up constants. Set by start-up before the
// first window is created; null before that and after shutdown.
inline QPointer<clsLanguage> AppLanguage;

// Constant(Key) of AppLanguage, or the key itself when there is no pack.
QString LanguageText(const QString& Key);
