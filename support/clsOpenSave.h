#pragma once
// The standard open and save dialogs. File holds the chosen full path, or an
// empty text after a cancel.

#include <QObject>
#include <QString>

class QWidget;

class clsOpenSave : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Filter READ Filter WRITE setFilter)
    Q_PROPERTY(int MaxFile READ MaxFile WRITE setMaxFile)
    Q_PROPERTY(int flags READ flags WRITE setFlags)
    Q_PROPERTY(QString File READ File WRITE setFile)
    Q_PROPERTY(QString DefaultExt READ DefaultExt WRITE setDefaultExt)
public:
    explicit clsOpenSave(QObject* parent = nullptr);

    // Filter in the classic form "Game types (*.gtf)|*.gtf|All files|*" (or
    // with NUL separators); a text without separators is taken as a Qt filter.
    QString Filter() const { return filter_; }
    // From a script's call the texts hold at most caps::ControlText characters.
    void setFilter(const QString& v);
    int MaxFile() const { return maxFile_; }
    void setMaxFile(int v) { maxFile_ = v; }
    // The option bits of the classic common dialogs (the OFN_ values). The
    // ones a Qt dialog can honour are below; every other bit is kept and
    // read back but changes nothing: read-only (1), no change of folder (8),
    // help (0x10), hooks and templates (0x20 to 0x80), no validation
    // (0x100), several files (0x200), the create prompt (0x2000), sharing,
    // network and long name bits (0x4000 up) and the Explorer look (0x80000):
    // they concern a dialog box that Qt draws in its own way, or results
    // this class does not give.
    int flags() const { return flags_; }
    void setFlags(int v) { flags_ = v; }
    // Asks before a save replaces an existing file.
    static constexpr int OverwritePrompt = 0x2;
    // The Qt dialog has no "Open as read-only" box to hide: always as if set.
    static constexpr int HideReadOnly = 0x4;
    // Refuses a file in a folder that does not exist.
    static constexpr int PathMustExist = 0x800;
    // Refuses a file that does not exist (and so one in a missing folder).
    static constexpr int FileMustExist = 0x1000;
    QString File() const { return file_; }
    void setFile(const QString& v);
    // Extension without the dot that a save adds to a name typed without
    // one; empty adds nothing.
    QString DefaultExt() const { return defaultExt_; }
    void setDefaultExt(const QString& v);

    Q_INVOKABLE void OpenFile(QWidget* owner, const QString& caption);
    Q_INVOKABLE void SaveFile(QWidget* owner, const QString& caption);

    // The filter in Qt's form ("Game types (*.gtf);;All files (*)").
    static QString qtFilter(const QString& filter);

private:
    enum class Kind { Open, Save };
    void show(Kind kind, QWidget* owner, const QString& caption);

    QString filter_;
    int maxFile_ = 255;
    int flags_ = 0;
    QString file_;
    QString defaultExt_;
    QString lastOpen_; // results of the last dialog of each kind
    QString lastSave_;
};
