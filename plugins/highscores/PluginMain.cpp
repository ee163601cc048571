#include "PluginMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QSaveFile>
#include <QShortcut>
#include <QWidget>
#include <algorithm>

#include "MetaCall.h"
#include "frmHighscores.h"

// The one function the program looks for in a plug-in library. It is asked
// for "<file base>.PluginMain"; this file is installed as Highscores.so.
extern "C" Q_DECL_EXPORT QObject* nelvo_create_plugin(const char* className)
{
    if (qstrcmp(className, "Highscores.PluginMain") == 0)
        return new PluginMain;
    return nullptr;
}

namespace {

// A field of the table file: one line per game, fields separated by tabs.
QString field(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

PluginMain::PluginMain()
    : folder_(QCoreApplication::applicationDirPath()), fileName_(QDir(folder_).filePath(QStringLiteral("Highscores.txt")))
{
}

void PluginMain::setFileName(const QString& v)
{
    const QString program = QFileInfo(folder_).canonicalFilePath();
    const QFileInfo file(QDir(program).filePath(v));
    // The folder must exist: its real path says where the file would land.
    const QString folder = file.absoluteDir().canonicalPath();
    if (program.isEmpty() || folder.isEmpty() || file.suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) != 0)
        return;
    const QString inside = QDir(program).relativeFilePath(folder);
    if (inside.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(inside)
        || inside.section(QLatin1Char('/'), 0, 0).compare(QLatin1String("Plugins"), Qt::CaseInsensitive) == 0)
        return;
    if (file.isSymLink() || (file.exists() && !file.isFile()))
        return;
    fileName_ = QDir(folder).filePath(file.fileName());
}

PluginMain::~PluginMain()
{
    // The shortcuts live on the game's windows; they go with the plug-in.
    for (const QPointer<QShortcut>& s : std::as_const(shortcuts_))
        delete s.data();
    delete window_.data();
}

void PluginMain::Initialize(QObject* game)
{
    game_ = game;
    if (!game)
        return;
    // An installed program writes into the player's data folder, not beside itself.
    const QString user = MetaCall::get(game, "UserFolder").toString();
    if (!user.isEmpty() && user != folder_) {
        folder_ = user;
        fileName_ = QDir(folder_).filePath(QStringLiteral("Highscores.txt"));
    }
    // PlayerChanged comes whenever a game opens a turn: the moment to look
    // whether the main window has handed the game a new sheet.
    if (game->metaObject()->indexOfSignal("PlayerChanged()") >= 0)
        connect(game, SIGNAL(PlayerChanged()), this, SLOT(onPlayerChanged()));
    watchSheet();
    addShortcuts();
}

void PluginMain::onPlayerChanged() { watchSheet(); }

void PluginMain::watchSheet()
{
    QObject* sheet = MetaCall::object(game_, "DataBase");
    if (sheet == sheet_)
        return;
    if (sheet_)
        disconnect(sheet_, nullptr, this, nullptr);
    sheet_ = sheet;
    finishedRecorded_ = false;
    if (!sheet)
        return;
    connect(sheet, SIGNAL(CellChange(int,int,bool)), this, SLOT(onCellChange(int,int,bool)));
    connect(sheet, SIGNAL(LineChange(int,bool)), this, SLOT(onLineChange(int,bool)));
}

void PluginMain::onLineChange(int, bool RowChanged)
{
    // Lines added or removed: a new sheet is being built.
    if (RowChanged)
        finishedRecorded_ = false;
}

void PluginMain::onCellChange(int LineIndex, int, bool RowChanged)
{
    if (RowChanged)
        finishedRecorded_ = false;
    const int lines = MetaCall::get(sheet_, "LineCount").toInt();
    if (LineIndex == lines - 1)
        checkFinished();
}

// The game is over for us when every player's cell of the total line holds
// text; names come from the header line.
void PluginMain::checkFinished()
{
    if (finishedRecorded_ || !sheet_)
        return;
    const int last = MetaCall::get(sheet_, "LineCount").toInt() - 1;
    if (last < 1)
        return;
    const QString label = MetaCall::get(sheet_, "CellText", {last, 0}).toString();
    if (label.compare(QLatin1String("sum:"), Qt::CaseInsensitive) != 0)
        return;
    const int cells = MetaCall::get(sheet_, "CellCount", {last}).toInt();
    if (cells < 2)
        return;
    QStringList names;
    QList<int> totals;
    for (int c = 1; c < cells; ++c) {
        const QString total = MetaCall::get(sheet_, "CellText", {last, c}).toString().trimmed();
        if (total.isEmpty())
            return;
        totals << int(total.toDouble());
        names << MetaCall::get(sheet_, "CellText", {0, c}).toString();
    }
    record(names, totals);
}

void PluginMain::record(const QStringList& names, const QList<int>& totals)
{
    QString gameType = MetaCall::get(MetaCall::object(game_, "Types"), "FileName").toString();
    gameType = QFileInfo(gameType).completeBaseName();
    QString line = QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char('\t') + field(gameType);
    for (int i = 0; i < names.size(); ++i)
        line += QLatin1Char('\t') + field(names[i]) + QLatin1Char('\t') + QString::number(totals[i]);
    line += QLatin1Char('\n');

    QByteArray table;
    QFile in(fileName_);
    if (in.open(QIODevice::ReadOnly))
        table = in.readAll();
    in.close();
    if (!table.isEmpty() && !table.endsWith('\n'))
        table += '\n';
    table += line.toUtf8();
    // A script that fills the last line makes us write on its behalf: the
    // game holds that to what scripts may write. A game without the member
    // is an older one, which asks nothing of us. Not recorded, the game
    // stays open to a later finish.
    const QVariant allowed = MetaCall::get(game_, "ScriptMayWrite", {fileName_, qint64(table.size())});
    if (allowed.isValid() && !allowed.toBool())
        return;
    finishedRecorded_ = true;
    ++recorded_;

    // Rewrite through QSaveFile, so an interrupted write keeps the old table.
    QSaveFile out(fileName_);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(table);
        out.commit();
    }
    if (window_ && window_->isVisible())
        window_->setEntries(Entries());
}

QList<HighscoreEntry> PluginMain::Entries() const
{
    QList<HighscoreEntry> entries;
    QFile in(fileName_);
    if (!in.open(QIODevice::ReadOnly))
        return entries;
    for (const QByteArray& raw : in.readAll().split('\n')) {
        const QStringList f = QString::fromUtf8(raw).trimmed().split(QLatin1Char('\t'));
        if (f.size() < 4)
            continue;
        const QDateTime when = QDateTime::fromString(f[0], Qt::ISODate);
        for (int i = 2; i + 1 < f.size(); i += 2) {
            bool ok = false;
            const int total = f[i + 1].toInt(&ok);
            if (ok)
                entries.append({f[i], total, f[1], when});
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const HighscoreEntry& a, const HighscoreEntry& b) { return a.total > b.total; });
    return entries;
}

void PluginMain::ShowTable()
{
    if (!window_)
        window_ = new frmHighscores;
    // The texts of the game's language pack, looked up afresh: the player
    // may have chosen another language since the window last opened.
    QObject* language = MetaCall::object(game_, "Language");
    window_->setTexts([language](const QString& Key, const QString& English) {
        if (language && MetaCall::get(language, "HasConstant", {Key}).toBool()) {
            const QString text = MetaCall::get(language, "Constant", {Key}).toString();
            if (!text.isEmpty())
                return text;
        }
        return English;
    });
    window_->setEntries(Entries());
    window_->show();
    window_->raise();
    window_->activateWindow();
}

QObject* PluginMain::TableWindow() const { return window_.data(); }

void PluginMain::addShortcuts()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != QLatin1String("frmPlayers") && w->objectName() != QLatin1String("frmMain"))
            continue;
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), w);
        connect(shortcut, &QShortcut::activated, this, &PluginMain::ShowTable);
        shortcuts_.append(shortcut);
    }
}
