#include "game/PluginLoader.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QMetaObject>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#include "support/clsFileSystem.h"
#include "support/modKeys.h"

namespace {

// Every key is read as its Qt text: one that reads as a number is a 1-based
// position, any other a name.
constexpr modKeys::Rule PluginKeys = modKeys::textKeys(1);

// Why the file at path must not be loaded, or empty when it may: it must be
// (or a link must lead to) a regular file that only its owner may write,
// since anyone else who can write it could run code in the program.
QString refusal(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0)
        return QStringLiteral("it cannot be read");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("it is not a regular file");
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("it is writable by others than its owner");
    return {};
}

} // namespace

PluginLoader::PluginLoader(QObject* parent) : QObject(parent) {}

PluginLoader::~PluginLoader() { Release(); }

void PluginLoader::report(const QString& line) const
{
    if (report_) {
        report_(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

int PluginLoader::find(const QString& name) const
{
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The steps for one file: list, create from "<base>.PluginMain", key by Name
// (first wins), then Initialize with the game. The game already holds the
// sheet, the board and the dice when this runs.
void PluginLoader::Load(const QString& Folder, QObject* Game)
{
    clsFileSystem fs;
    const QString folder = fs.ValidPath(Folder);
    const QStringList names = fs.GetFolderList(folder, QStringLiteral("*.so"), clsFileSystem::System);
    for (const QString& name : names) {
        if (fs.GetExtension(name) != QLatin1String("so"))
            continue;
        QString path = folder + name;
        const QString className = fs.GetFileBase(name) + QStringLiteral(".PluginMain");
        // A link is followed once here, and the library loaded from its
        // target, so the file checked is the file loaded.
        if (char* resolved = ::realpath(QFile::encodeName(path).constData(), nullptr)) {
            path = QFile::decodeName(resolved);
            std::free(resolved);
        }
        if (const QString why = refusal(path); !why.isEmpty()) {
            report(QStringLiteral("Plug-in %1 skipped: %2").arg(name, why));
            continue;
        }

        QLibrary library(path);
        if (!library.load()) {
            report(QStringLiteral("Plug-in %1 skipped: %2").arg(name, library.errorString()));
            continue;
        }
        auto factory = reinterpret_cast<Factory>(library.resolve(FactoryName));
        if (!factory) {
            report(QStringLiteral("Plug-in %1 skipped: it has no %2").arg(name, QString::fromLatin1(FactoryName)));
            continue;
        }
        QObject* plugin = factory(className.toUtf8().constData());
        if (!plugin) {
            report(QStringLiteral("Plug-in %1 skipped: it cannot create %2").arg(name, className));
            continue;
        }
        const QString key = plugin->property("Name").toString();
        if (key.isEmpty() || find(key) >= 0) {
            report(key.isEmpty() ? QStringLiteral("Plug-in %1 skipped: its Name is empty").arg(name)
                                 : QStringLiteral("Plug-in %1 skipped: the name %2 is taken").arg(name, key));
            delete plugin;
            continue;
        }
        plugin->setParent(this);
        items_.append({key, plugin});
        if (!QMetaObject::invokeMethod(plugin, "Initialize", Qt::DirectConnection, Q_ARG(QObject*, Game)))
            report(QStringLiteral("Plug-in %1: it has no Initialize(QObject*)").arg(name));
    }
}

QObject* PluginLoader::Item(const QVariant& Key) const
{
    const int i = modKeys::indexIn(modKeys::read(Key, PluginKeys), items_.size(),
                                   [this](const QString& name) { return find(name); });
    return i >= 0 ? items_[i].object.data() : nullptr;
}

QVariantList PluginLoader::Items() const
{
    QVariantList list;
    for (const Entry& e : items_)
        list << QVariant::fromValue(e.object.data());
    return list;
}

QStringList PluginLoader::Names() const
{
    QStringList names;
    for (const Entry& e : items_)
        names << e.name;
    return names;
}

void PluginLoader::Release()
{
    const QList<Entry> items = std::exchange(items_, {});
    for (const Entry& e : items)
        delete e.object.data();
}
