// The language packs we ship in data/: every constant the program looks up,
// a section for each window, and sections that run cleanly on stand-ins of
// the windows built from the same control names.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <memory>

#include "TestFolders.h"

#include "rules/clsLanguage.h"
#include "windows/ctlListView.h"

namespace {

QString dataFolder() { return QDir(testfolders::sourceDir()).filePath(QStringLiteral("data")); }

const char* const Packs[] = {"English.lpk", "French.lpk", "German.lpk", "Italian.lpk", "Spanish.lpk"};

// The keys the program looks up, and the texts of the connect question and
// the game type editor's dialogs.
const char* const Keys[] = {
    "Congratulations", "PlayerWon",     "Throw",        "MadeBy",      "Author",
    "WritePlayerName", "MorePlayerNeeded", "DoNotSaveThrows", "SaveThrow", "CannotKick",
    "PlayerUnique",    "CannotBeEmpty", "NameError",    "NameWithComma", "Start",     "Restart",
    "AcceptGameType",  "AddElement",    "EditElement",  "SaveGame",      "RegionNotNumber", "Locale", "CloseGame", "CloseEditor",
    "LanguageName",    "AuthorCredit",  "Sheet.Type",    "Sheet.Sum",    "Sheet.Bonus",   "Sheet.Total",
    "HighScoresTitle", "HighScoresName", "HighScoresTotal", "HighScoresGameType", "HighScoresDate", "HighScoresClose",
    "ComputerName", "LevelEasy", "LevelMedium", "LevelExpert", "MenuHint", "MenuComputerPause", "PauseNone",
    "PauseShort", "PauseLong", "HintTitle", "HintEnter", "HintHold", "HintThrowAll", "HintPreparing",
};

enum class Kind { Button, Label, Frame };

struct Control {
    const char* name;
    Kind kind;
    const char* english; // the built-in caption
};

struct Window {
    const char* name;
    const char* english;
    std::vector<Control> controls;
    std::vector<const char*> columns; // of the list view lstGameTypes
};

const std::vector<Window>& windows()
{
    static const std::vector<Window> list = {
        {"frmMain", "Nelvo", {{"cmdThrow", Kind::Button, "Throw (3)"}}, {}},
        {"frmPlayers",
         "Start game",
         {{"cmdEditType", Kind::Button, "&Edit type"},
          {"cmdAdd", Kind::Button, "&Add player"},
          {"cmdStart", Kind::Button, "&Start local game"},
          {"cmdAddType", Kind::Button, "&Add type"},
          {"cmdClear", Kind::Button, "&Clear players"},
          {"cmdStartNet", Kind::Button, "Start &net game"},
          {"cmdAddComputer", Kind::Button, "Add co&mputer player"}},
         {}},
        {"frmGameType",
         "Edit game type",
         {{"cmdEdit", Kind::Button, "&Edit"},
          {"cmdAdd", Kind::Button, "&Add"},
          {"cmdCancel", Kind::Button, "&Cancel"},
          {"cmdOK", Kind::Button, "&Ok"}},
         {"Region", "Name", "Code"}},
        {"frmAdd",
         "Add element",
         {{"lblRegion", Kind::Label, "&Region:"},
          {"lblName", Kind::Label, "&Name:"},
          {"lblCode", Kind::Label, "&Code:"},
          {"cmdOK", Kind::Button, "&OK"},
          {"cmdCancel", Kind::Button, "&Cancel"}},
         {}},
        {"frmNetGame",
         "Net game",
         {{"frameServer", Kind::Frame, "&Server:"},
          {"lblClients", Kind::Label, "&Clients:"},
          {"lblPlayers", Kind::Label, "&Players:"},
          {"cmdKickPlayer", Kind::Button, "&Kick player"},
          {"cmdAddPlayer", Kind::Button, "&Add player"},
          {"cmdRemovePlayer", Kind::Button, "&Remove player"},
          {"frameStart", Kind::Frame, "S&tart:"},
          {"lblName", Kind::Label, "&Name:"},
          {"lblHostname", Kind::Label, "&Host name:"},
          {"lblPort", Kind::Label, "&Port:"},
          {"cmdListen", Kind::Button, "&Listen"},
          {"cmdConnect", Kind::Button, "&Connect"},
          {"cmdStart", Kind::Button, "&Start"},
          {"cmdAddComputer", Kind::Button, "Add co&mputer player"}},
         {}},
        {"frmChat", "Chat", {{"cmdSend", Kind::Button, "&Send"}}, {}},
        {"frmDebug", "Debug", {}, {}},
    };
    return list;
}

// A stand-in of a window: its name and its captioned controls, all blank.
struct StandIn {
    explicit StandIn(const Window& w)
    {
        window.setObjectName(QString::fromLatin1(w.name));
        for (const Control& c : w.controls) {
            QWidget* widget = nullptr;
            switch (c.kind) {
            case Kind::Button: widget = new QPushButton(&window); break;
            case Kind::Label: widget = new QLabel(&window); break;
            case Kind::Frame: widget = new QGroupBox(&window); break;
            }
            widget->setObjectName(QString::fromLatin1(c.name));
        }
        if (!w.columns.empty()) {
            list = new ctlListView(&window);
            list->setObjectName(QStringLiteral("lstGameTypes"));
            list->setColumnCount(int(w.columns.size()));
            list->setHeaderLabels(QStringList(int(w.columns.size()), QString()));
        }
    }
    QString caption(const char* name) const
    {
        QObject* o = window.findChild<QObject*>(QString::fromLatin1(name));
        if (auto* b = qobject_cast<QPushButton*>(o))
            return b->text();
        if (auto* l = qobject_cast<QLabel*>(o))
            return l->text();
        if (auto* g = qobject_cast<QGroupBox*>(o))
            return g->title();
        return {};
    }
    QWidget window;
    ctlListView* list = nullptr;
};

class ShippedPack : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        file_ = QDir(dataFolder()).filePath(QString::fromLatin1(GetParam()));
        ASSERT_TRUE(QFileInfo::exists(file_)) << file_.toStdString();
        ASSERT_TRUE(lang_.LoadLanguagePack(file_));
    }
    QString file_;
    clsLanguage lang_;
};

} // namespace

TEST_P(ShippedPack, EveryLineReadsAndEveryKeyHasAText)
{
    EXPECT_TRUE(lang_.problems().isEmpty()) << lang_.problems().join(QLatin1Char('\n')).toStdString();
    for (const char* key : Keys) {
        const vbs::Value value = lang_.ConstantValue(QString::fromLatin1(key));
        EXPECT_TRUE(value.isString()) << key; // an unquoted word would evaluate to Empty
        EXPECT_FALSE(lang_.Constant(QString::fromLatin1(key)).trimmed().isEmpty()) << key;
    }
    // One section per window, the constants section and nothing else.
    QStringList names;
    for (const auto& s : lang_.sections())
        names.append(s.name.toLower());
    QStringList expected{QStringLiteral("constants")};
    for (const Window& w : windows())
        expected.append(QString::fromLatin1(w.name).toLower());
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

TEST_P(ShippedPack, SectionsSetEveryCaptionOfTheirWindow)
{
    for (const Window& w : windows()) {
        StandIn s(w);
        lang_.SetLanguageInForm(&s.window);
        EXPECT_TRUE(lang_.problems().isEmpty()) << w.name << "\n" << lang_.problems().join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(s.window.windowTitle().isEmpty()) << w.name;
        for (const Control& c : w.controls)
            EXPECT_FALSE(s.caption(c.name).trimmed().isEmpty()) << w.name << "." << c.name;
        for (size_t i = 0; i < w.columns.size(); ++i)
            EXPECT_FALSE(s.list->headerItem()->text(int(i)).isEmpty()) << w.name << " column " << i;
    }
}

TEST_P(ShippedPack, RunTimeCaptionsMatchTheWindowSections)
{
    // The throw button and the start button get their captions from the
    // constants later; they must read as the sections first set them.
    StandIn main(windows()[0]);
    lang_.SetLanguageInForm(&main.window);
    EXPECT_EQ(main.caption("cmdThrow"), lang_.Constant(QStringLiteral("Throw")) + QStringLiteral(" (3)"));
    StandIn net(windows()[4]);
    lang_.SetLanguageInForm(&net.window);
    EXPECT_EQ(net.caption("cmdStart"), lang_.Constant(QStringLiteral("Start")));
}

INSTANTIATE_TEST_SUITE_P(Packs, ShippedPack, ::testing::ValuesIn(Packs),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return QFileInfo(QString::fromLatin1(info.param)).baseName().toStdString();
                         });

// The English pack reads as the built-in captions; only its key letters may
// differ, where the built-in ones clash within a window.
QString withoutMnemonic(QString text)
{
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

TEST(ShippedPacks, EnglishKeepsTheBuiltInCaptions)
{
    clsLanguage lang;
    ASSERT_TRUE(lang.LoadLanguagePack(QDir(dataFolder()).filePath(QStringLiteral("English.lpk"))));
    for (const Window& w : windows()) {
        StandIn s(w);
        lang.SetLanguageInForm(&s.window);
        EXPECT_EQ(s.window.windowTitle(), QString::fromLatin1(w.english)) << w.name;
        for (const Control& c : w.controls)
            EXPECT_EQ(withoutMnemonic(s.caption(c.name)), withoutMnemonic(QString::fromLatin1(c.english)))
                << w.name << "." << c.name;
        for (size_t i = 0; i < w.columns.size(); ++i)
            EXPECT_EQ(s.list->headerItem()->text(int(i)), QString::fromLatin1(w.columns[i])) << w.name << " column " << i;
    }
    EXPECT_EQ(lang.Constant(QStringLiteral("DoNotSaveThrows")), QStringLiteral("Don't save throws"));
}

TEST(ShippedPacks, EnglishComesFirstInTheListing)
{
    clsLanguage lang;
    const QStringList names = lang.EnumLanguagePacks(dataFolder(), QStringLiteral("*.lpk")).toStringList();
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.first(), QStringLiteral("English.lpk"));
    for (const char* p : Packs)
        EXPECT_TRUE(names.contains(QString::fromLatin1(p))) << p;
}
