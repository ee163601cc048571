/*
 * Checks the currency settings that clsLocalInfo reads from the user's locale against known German
 * and US values. The fixture compiles both locales once, then for each test saves the locale
 * variables, points LOCPATH at the compiled folder, clears the other variables and restores them
 * all afterwards. The tests steer the object only through the environment and read it through its
 * getters. If a locale cannot be compiled, the tests are skipped instead of failing.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "support/clsLocalInfo.h"

namespace {

// Environment variables the monetary locale is taken from; saved and put
// back around every test.
const char* const LocaleVars[] = {"LOCPATH", "LC_ALL", "LC_MONETARY", "LC_NUMERIC", "LANG"};

// A null value removes the variable, while an empty text sets it to nothing. The tests need both,
// because an empty LC_ALL has to behave like one that is not set.
void setVar(const char* name, const char* value)
{
    if (value)
        qputenv(name, value);
    else
        qunsetenv(name);
}

using Property = QString (clsLocalInfo::*)() const;

// The name only labels failure messages; the getter is called through a member pointer, so one
// loop can check all the properties.
struct Item {
    const char* name;
    Property get;
};

// The order matters: MonetaryItemsOfTwoLocales matches its expected lists by position, so index 2
// is the decimal separator in both. A new entry needs a value at the same place in each list and a
// larger array there.
const Item Items[] = {
    {"LocalSymbol", &clsLocalInfo::LocalSymbol},
    {"IntlSymbol", &clsLocalInfo::IntlSymbol},
    {"DecimalSeparator", &clsLocalInfo::DecimalSeparator},
    {"ThousandSeparator", &clsLocalInfo::ThousandSeparator},
    {"Grouping", &clsLocalInfo::Grouping},
    {"LocalDigits", &clsLocalInfo::LocalDigits},
    {"IntlDigits", &clsLocalInfo::IntlDigits},
    {"PosCurrencyMode", &clsLocalInfo::PosCurrencyMode},
    {"NegCurrencyMode", &clsLocalInfo::NegCurrencyMode},
    {"PosSignPosition", &clsLocalInfo::PosSignPosition},
    {"NegSignPosition", &clsLocalInfo::NegSignPosition},
    {"MonSymPrecedesPosAmt", &clsLocalInfo::MonSymPrecedesPosAmt},
    {"MonSymSepBySpaceFromPosAmt", &clsLocalInfo::MonSymSepBySpaceFromPosAmt},
    {"MonSymPrecedesNegAmt", &clsLocalInfo::MonSymPrecedesNegAmt},
    {"MonSymSepBySpaceFromNegAmt", &clsLocalInfo::MonSymSepBySpaceFromNegAmt},
    {"EnglishCurrencyName", &clsLocalInfo::EnglishCurrencyName},
    {"NativeCurrencyName", &clsLocalInfo::NativeCurrencyName},
};

// A fresh machine has only the C locales: the locales these tests need are
// compiled once into a folder of the build tree and reached through LOCPATH.
// Each is built aside and renamed into place, so test processes running at
// the same time never see half a locale.
class LocalInfo : public ::testing::Test {
protected:
    // Runs once, before the first test of the fixture. It sets folder_ and, on failure,
    // skipReason_, and SetUp acts on both for each test.
    static void SetUpTestSuite()
    {
        // Beside the test programs, not in the program's folder that players get.
        QDir cache(QCoreApplication::applicationDirPath());
        const QString folderName = QStringLiteral("nelvo-test-locales");
        cache.mkpath(folderName);
        cache.cd(folderName);
        folder_ = cache.path();
        for (const char* name : {"de_DE", "en_US"}) {
            const QString target = QString::fromLatin1(name) + QStringLiteral(".UTF-8");
            // A locale gets its final name only after localedef has succeeded, so finding this
            // entry means an earlier run completed it.
            if (QFileInfo::exists(cache.filePath(target) + QStringLiteral("/LC_MONETARY")))
                continue;
            // The temporary folder lies inside the cache, which keeps the rename below on one file
            // system. Its destructor removes whatever is left, including a failed or redundant
            // build.
            QTemporaryDir aside(cache.filePath(QStringLiteral("build-XXXXXX")));
            QProcess p;
            p.start(QStringLiteral("localedef"), {QStringLiteral("-i"), QString::fromLatin1(name), QStringLiteral("-c"),
                                                  QStringLiteral("-f"), QStringLiteral("UTF-8"), aside.filePath(target)});
            // waitForFinished also returns false when localedef could not be started; the error
            // string then gives the reason, while standard error covers a run that failed.
            if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
                skipReason_ = QStringLiteral("cannot generate the locale %1 with localedef: %2")
                                  .arg(target, p.errorString() + QString::fromLocal8Bit(p.readAllStandardError()));
                return;
            }
            QDir().rename(aside.filePath(target), cache.filePath(target)); // fails harmlessly when another process won
        }
    }

    void SetUp() override
    {
        // nullopt marks a variable that was not set, so TearDown can remove it again instead of
        // leaving it empty. The entries follow the order of LocaleVars, because TearDown pairs the
        // two by index.
        for (const char* name : LocaleVars)
            saved_.append(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt);
        if (!skipReason_.isEmpty())
            GTEST_SKIP() << skipReason_.toStdString();
        qputenv("LOCPATH", folder_.toLocal8Bit());
        // An LC_ALL inherited from the shell would outrank the LC_MONETARY that the tests set, so
        // each test starts with no locale chosen.
        for (const char* name : {"LC_ALL", "LC_MONETARY", "LC_NUMERIC", "LANG"})
            qunsetenv(name);
    }
    void TearDown() override
    {
        for (int i = 0; i < saved_.size(); ++i)
            setVar(LocaleVars[i], saved_[i] ? saved_[i]->constData() : nullptr);
    }

    // Both are static because SetUpTestSuite runs before a fixture object exists and its result
    // serves all the tests.
    static QString skipReason_;
    static QString folder_;
    QList<std::optional<QByteArray>> saved_;
};

QString LocalInfo::skipReason_;
QString LocalInfo::folder_;

} // namespace

TEST_F(LocalInfo, MonetaryItemsOfTwoLocales)
{
    // The plain-number category points elsewhere: only the monetary one counts.
    qputenv("LC_NUMERIC", "en_US.UTF-8");
    struct Case {
        const char* locale;
        const char* expected[17];
    };
    // The flags agree with the sample amounts: the euro sign follows the amount after a space, so
    // precedes is 0 and separated by a space is 1, while for the dollar sign they are 1 and 0.
    const Case cases[] = {
        // 1.234,56 €, -1.234,56 €
        {"de_DE.UTF-8", {"€", "EUR", ",", ".", "3;0", "2", "2", "3", "8", "1", "1", "0", "1", "0", "1", "Euro", "Euro"}},
        // $1,234.56, -$1,234.56
        {"en_US.UTF-8", {"$", "USD", ".", ",", "3;0", "2", "2", "0", "1", "1", "1", "1", "0", "1", "0", "US Dollar", "US Dollar"}},
    };
    // One object serves both locales, so the second round would fail if values of the first were
    // kept.
    clsLocalInfo info;
    for (const Case& c : cases) {
        qputenv("LC_MONETARY", c.locale);
        for (size_t i = 0; i < std::size(Items); ++i)
            EXPECT_EQ((info.*Items[i].get)(), QString::fromUtf8(c.expected[i])) << c.locale << " " << Items[i].name;
    }
}

TEST_F(LocalInfo, UserLocaleIsLcAllThenLcMonetaryThenLang)
{
    clsLocalInfo info;
    struct Case {
        const char *all, *monetary, *lang, *expected;
    };
    // The separator shows which variable won: a comma means the German locale, a point the US one.
    // In the third case LC_ALL wins against two US values, and in the last an empty LC_MONETARY
    // gives way to LANG.
    const Case cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", ","},
        {nullptr, "en_US.UTF-8", "de_DE.UTF-8", "."},
        {"de_DE.UTF-8", "en_US.UTF-8", "en_US.UTF-8", ","},
        {"", "de_DE.UTF-8", "en_US.UTF-8", ","}, // an empty LC_ALL is not set
        {nullptr, "", "de_DE.UTF-8", ","},
    };
    // All three variables are set or removed in each round, so nothing carries over from the round
    // before.
    for (const Case& c : cases) {
        setVar("LC_ALL", c.all);
        setVar("LC_MONETARY", c.monetary);
        setVar("LANG", c.lang);
        EXPECT_EQ(info.DecimalSeparator(), QString::fromLatin1(c.expected))
            << (c.all ? c.all : "-") << " " << (c.monetary ? c.monetary : "-") << " " << (c.lang ? c.lang : "-");
    }
}

TEST_F(LocalInfo, EveryReadAsksAfresh)
{
    clsLocalInfo info;
    qputenv("LC_MONETARY", "en_US.UTF-8");
    EXPECT_EQ(info.LocalSymbol(), QStringLiteral("$"));
    EXPECT_EQ(info.ThousandSeparator(), QStringLiteral(","));
    qputenv("LC_MONETARY", "de_DE.UTF-8");
    EXPECT_EQ(info.LocalSymbol(), QStringLiteral("€"));
    EXPECT_EQ(info.ThousandSeparator(), QStringLiteral("."));
    // Clone hands back a QObject that the unique_ptr deletes; copy only points into it and must
    // not be deleted separately.
    std::unique_ptr<QObject> clone(info.Clone());
    auto* copy = qobject_cast<clsLocalInfo*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->IntlSymbol(), QStringLiteral("EUR"));
}

TEST_F(LocalInfo, LocaleWithoutMoneyFormatsGivesEmptyTexts)
{
    clsLocalInfo info;
    // The C locales have no monetary conventions, Grouping included; a
    // locale that is not installed cannot be asked at all. Neither raises.
    for (const char* locale : {"C", "POSIX", "C.UTF-8", "C.utf8", "xx_YY.UTF-8"}) {
        qputenv("LC_ALL", locale);
        // In Qt a null QString equals an empty one, so either passes here.
        for (const Item& item : Items)
            EXPECT_EQ((info.*item.get)(), QString()) << locale << " " << item.name;
    }
}
