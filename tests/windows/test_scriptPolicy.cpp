// The census of what scripts can reach: every member that the bridge finds
// on a class of ours has its entry in the policy table, so a new
// Q_INVOKABLE, slot or property cannot become reachable unreviewed.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>

#include <cstdlib>
#include <string>
#include <vector>

#include "controls/usrBoard.h"
#include "controls/usrDices.h"
#include "game/PluginLoader.h"
#include "game/clsGame.h"
#include "game/clsTurn.h"
#include "model/clsDatabase.h"
#include "model/clsDices.h"
#include "model/clsPlayers.h"
#include "net/clsCommands.h"
#include "net/clsConnection.h"
#include "net/clsNetGame.h"
#include "rules/ScriptPolicy.h"
#include "rules/clsConstants.h"
#include "rules/clsLanguage.h"
#include "rules/clsScript.h"
#include "rules/clsType.h"
#include "rules/clsVector.h"
#include "socket/clsSocket.h"
#include "strategy/clsStrategy.h"
#include "support/clsFileSystem.h"
#include "support/clsLocalInfo.h"
#include "support/clsOpenSave.h"
#include "windows/clsDialog.h"
#include "windows/clsForms.h"
#include "windows/clsNetWindows.h"
#include "windows/ctlListView.h"
#include "windows/frmAdd.h"
#include "windows/frmChat.h"
#include "windows/frmDebug.h"
#include "windows/frmGameType.h"
#include "windows/frmMain.h"
#include "windows/frmNetGame.h"
#include "windows/frmPlayers.h"

namespace {

// Qt offers no list of all meta-objects, so this one is kept by hand; the last test compares it
// with the sources. Each class here needs a Q_OBJECT of its own: without it, staticMetaObject
// would be the inherited one and className() would name the base class.
const std::vector<const QMetaObject*>& ourClasses()
{
    static const std::vector<const QMetaObject*> classes{
        &clsPlayers::staticMetaObject,   &clsDices::staticMetaObject,     &clsDatabase::staticMetaObject,
        &clsCommands::staticMetaObject,  &clsNetGame::staticMetaObject,   &clsConnection::staticMetaObject,
        &clsGame::staticMetaObject,      &clsTurn::staticMetaObject,      &PluginLoader::staticMetaObject,
        &usrBoard::staticMetaObject,     &usrDices::staticMetaObject,     &clsSocket::staticMetaObject,
        &clsLanguage::staticMetaObject,  &clsConstants::staticMetaObject, &clsScript::staticMetaObject,
        &clsType::staticMetaObject,      &clsVector::staticMetaObject,    &ctlColumnHeader::staticMetaObject,
        &ctlListView::staticMetaObject,  &frmChat::staticMetaObject,      &frmGameType::staticMetaObject,
        &frmAdd::staticMetaObject,       &clsNetWindows::staticMetaObject, &frmNetGame::staticMetaObject,
        &clsForms::staticMetaObject,     &frmDebug::staticMetaObject,     &clsDialog::staticMetaObject,
        &frmMain::staticMetaObject,      &frmPlayers::staticMetaObject,   &clsFileSystem::staticMetaObject,
        &clsLocalInfo::staticMetaObject, &clsOpenSave::staticMetaObject,  &clsStrategy::staticMetaObject,
    };
    return classes;
}

// What the bridge can reach that a class declares itself: its public
// methods and slots (not signals), its properties' reads and writes.
std::vector<std::string> reachableMembers(const QMetaObject* meta)
{
    std::vector<std::string> members;
    // The offset is where the class's own methods begin, so what it inherits, such as deleteLater
    // from QObject, is left out. Names come without signatures, so overloads give the same name
    // more than once, which does no harm to a lookup by name.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        // Qt's signals have public access too, so the test of access alone would let them in; the
        // method type keeps them out.
        if (m.access() == QMetaMethod::Public
            && (m.methodType() == QMetaMethod::Method || m.methodType() == QMetaMethod::Slot))
            members.push_back(m.name().toStdString());
    }
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (p.isReadable())
            members.push_back(p.name());
        // A setter gets a made-up name: a writable property "color" yields "color" and "setcolor",
        // a read-only one just "color". An entry for the write must be spelled that way, in
        // whatever case.
        if (p.isWritable())
            members.push_back(std::string("set") + p.name());
    }
    return members;
}

// Class names must match exactly, while member names match in any case, because VBScript ignores
// the case of names.
bool listed(const char* className, const std::string& member)
{
    for (const nelvo::PolicyEntry& e : nelvo::scriptPolicy())
        if (qstrcmp(e.className, className) == 0 && QByteArray(e.member).compare(member.c_str(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

TEST(ScriptPolicy, EveryReachableMemberOfOurClassesHasAnEntry)
{
    // Gaps are gathered over all classes and reported together, so one run shows every entry that
    // has to be added.
    std::string missing;
    for (const QMetaObject* meta : ourClasses()) {
        // Checked apart from the members: a class that declares nothing reachable would pass the
        // loop below without being known to the policy.
        EXPECT_TRUE(nelvo::isPolicyClass(meta->className())) << meta->className() << " is not in the table";
        for (const std::string& member : reachableMembers(meta))
            if (!listed(meta->className(), member))
                missing += std::string("    ") + meta->className() + "." + member + "\n";
    }
    EXPECT_TRUE(missing.empty()) << "members without an entry in rules/ScriptPolicy.cpp:\n" << missing;
}

// A member named twice could be allowed by one row and refused by another.
TEST(ScriptPolicy, EveryMemberIsListedOnce)
{
    QSet<QByteArray> seen;
    for (const nelvo::PolicyEntry& e : nelvo::scriptPolicy()) {
        // The member is lowered to agree with the lookup in listed(): rows for "Counts" and
        // "counts" of one class give one key and count as a duplicate.
        const QByteArray key = QByteArray(e.className) + "." + QByteArray(e.member).toLower();
        EXPECT_FALSE(seen.contains(key)) << key.toStdString() << " is listed twice";
        seen.insert(key);
    }
}

// An entry for a member that no longer exists would hide a later one of the
// same name from review.
TEST(ScriptPolicy, EveryEntryNamesAReachableMember)
{
    for (const nelvo::PolicyEntry& e : nelvo::scriptPolicy()) {
        const QMetaObject* meta = nullptr;
        for (const QMetaObject* m : ourClasses())
            if (qstrcmp(m->className(), e.className) == 0)
                meta = m;
        // This must end the test instead of merely recording a failure, since reachableMembers()
        // below dereferences meta.
        ASSERT_NE(meta, nullptr) << e.className << " is in the table but not in the census";
        bool found = false;
        for (const std::string& member : reachableMembers(meta))
            found = found || QByteArray(e.member).compare(member.c_str(), Qt::CaseInsensitive) == 0;
        EXPECT_TRUE(found) << e.className << "." << e.member << " is no reachable member";
    }
}

// Every QObject class in the sources is in the census above, so a new class
// cannot join the scripting surface without an entry for each member.
TEST(ScriptPolicy, TheCensusKnowsEveryClassOfTheSources)
{
    QSet<QString> known;
    for (const QMetaObject* m : ourClasses())
        known.insert(QString::fromLatin1(m->className()));
    // If the variable is unset, the string is empty and the folders are sought from the root,
    // where normally nothing is found; the file count at the end then fails the test.
    const QString sources = QString::fromLocal8Bit(std::getenv("NELVO_SOURCE_DIR"));
    // Group 1 captures the class name. The colon and "public" are required, so a forward
    // declaration such as "class Engine;" does not match.
    const QRegularExpression classHead(QStringLiteral(R"(\bclass\s+(\w+)\s*(?:final\s*)?:\s*public)"));
    // A new source folder has to be added here to be searched. The tests folder is not among them,
    // so QObject helpers in tests need no census entry.
    const QStringList programFolders{"vbscript", "support", "socket", "model", "rules", "controls",
                                     "net",      "game",    "strategy", "windows", "tools"};
    int files = 0;
    for (const QString& folder : programFolders) {
        QDirIterator it(sources + "/" + folder, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            // Counted before the Q_OBJECT filter, so the total covers every file read.
            ++files;
            if (!text.contains(QLatin1String("Q_OBJECT")))
                continue;
            // Each class that holds Q_OBJECT: the one whose head comes last before it.
            qsizetype from = 0;
            while ((from = text.indexOf(QLatin1String("Q_OBJECT"), from)) >= 0) {
                QRegularExpressionMatch last;
                // Only the text before this Q_OBJECT is searched. With heads at 100 and 400 and
                // macros at 130 and 440, the first pass sees one head, and the second sees both
                // and keeps the one at 400.
                auto matches = classHead.globalMatch(text.left(from));
                while (matches.hasNext())
                    last = matches.next();
                ASSERT_TRUE(last.hasMatch()) << f.fileName().toStdString();
                EXPECT_TRUE(known.contains(last.captured(1)))
                    << last.captured(1).toStdString() << " (" << f.fileName().toStdString() << ") is not in the census";
                // Steps over the eight characters of "Q_OBJECT"; otherwise indexOf would find the
                // same place again and the loop would not end.
                from += 8;
            }
        }
    }
    // With no files found, the loops above would check nothing and pass, so at least 51 must have
    // been read.
    EXPECT_GT(files, 50);
}
