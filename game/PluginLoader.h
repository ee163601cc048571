#pragma once
// Plug-ins: shared libraries in the "Plugins" folder beside the program, each
// exporting the C factory
//
//     extern "C" QObject* nelvo_create_plugin(const char* className);
//
// which returns a new object for the class name "<file base>.PluginMain" (the
// file's name before its first ".") or null. The object has a readable text
// property Name and an invokable Initialize(QObject* game); from then on it
// works through the game's members and signals, found by name through Qt's
// meta-object system, so it needs no link to our libraries.
//
// The loader is also the plug-in collection: the objects keyed by Name in
// load order, the first of a Name wins. Scripts reach it as ScriptPlugins.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class PluginLoader : public QObject {
    Q_OBJECT
    Q_CLASSINFO("DefaultMember", "Item")
    Q_CLASSINFO("Enumerate", "Items")
    Q_PROPERTY(int Count READ Count)
public:
    // The name of the factory every plug-in library exports.
    static constexpr const char* FactoryName = "nelvo_create_plugin";
    using Factory = QObject* (*)(const char* className);

    explicit PluginLoader(QObject* parent = nullptr);
    ~PluginLoader() override;

    // Loads every "*.so" file of Folder in listing order and initialises each
    // new plug-in with Game. Only a regular file that neither group nor others
    // may write is loaded; a link is followed and its target checked and
    // loaded. A file that fails this, a library that does not load, lacks the
    // factory, creates no object or reports a Name already taken is skipped
    // with one line to the report sink (standard error unless set).
    void Load(const QString& Folder, QObject* Game);

    int Count() const { return int(items_.size()); }
    // A plug-in by 1-based position (a key that reads as a number) or by Name
    // without regard to case; null when there is none.
    Q_INVOKABLE QObject* Item(const QVariant& Key) const;
    // The plug-ins in load order, for For Each.
    Q_INVOKABLE QVariantList Items() const;
    QStringList Names() const;

    // Deletes the plug-in objects (the libraries stay loaded, since code of
    // theirs may still be referenced by queued events).
    void Release();

    // Where the lines about skipped files go; standard error by default.
    void setReportSink(std::function<void(const QString&)> sink) { report_ = std::move(sink); }

private:
    struct Entry {
        QString name;
        QPointer<QObject> object;
    };
    int find(const QString& name) const;
    void report(const QString& line) const;

    QList<Entry> items_;
    std::function<void(const QString&)> report_;
};
