#pragma once
// The high-score plug-in. It watches the game's score sheet; when the last
// line ("Sum:", the totals) is filled for every player, it appends the game
// to a table file beside the program: the time, the game type and each
// player's name and total. The table opens in a small window from Ctrl+H on
// the game's windows, or from a script: ScriptPlugins("Highscores").ShowTable.
// When a script's change finishes the sheet, the table is written only as far
// as the game lets scripts write (its ScriptMayWrite).
//
// This is the model for plug-in authors: export nelvo_create_plugin, give the
// object a Name, take the game in Initialize, and from then on work only
// through the game's members and signals, found by name.

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class frmHighscores;
class QShortcut;

struct HighscoreEntry {
    QString name;
    int total = 0;
    QString gameType;
    QDateTime when;
};

class PluginMain : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name)
    Q_PROPERTY(QString FileName READ FileName WRITE setFileName)
    Q_PROPERTY(int GamesRecorded READ GamesRecorded)
public:
    PluginMain();
    ~PluginMain() override;

    QString Name() const { return QStringLiteral("Highscores"); }

    // The table file; "Highscores.txt" in the program's folder (for an
    // installed program, the player's data folder) unless set. Scripts
    // reach the setter too, so only a ".txt" file inside that folder
    // (outside Plugins/) is taken; any other name is
    // ignored and the table stays where it was.
    QString FileName() const { return fileName_; }
    void setFileName(const QString& v);

    // Games recorded since the plug-in was initialised.
    int GamesRecorded() const { return recorded_; }

    Q_INVOKABLE void Initialize(QObject* game);

    // Every result of the table file, best total first (ties: the earlier game first).
    QList<HighscoreEntry> Entries() const;
    // Opens the table window (or raises it), filled afresh from the file.
    Q_INVOKABLE void ShowTable();
    // The table window, or null while it was never opened.
    QObject* TableWindow() const;

private slots:
    void onPlayerChanged();
    void onCellChange(int LineIndex, int CellIndex, bool RowChanged);
    void onLineChange(int LineIndex, bool RowChanged);

private:
    void watchSheet();
    void checkFinished();
    void record(const QStringList& names, const QList<int>& totals);
    void addShortcuts();

    QPointer<QObject> game_;
    QPointer<QObject> sheet_;     // the game's DataBase we are connected to
    bool finishedRecorded_ = false; // the sheet on screen has been recorded
    int recorded_ = 0;
    QString folder_; // where the table may be: the game's user folder
    QString fileName_;
    QPointer<frmHighscores> window_;
    QList<QPointer<QShortcut>> shortcuts_;
};
