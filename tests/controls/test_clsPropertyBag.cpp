/*
 * Checks that a property bag matches names in any case, that a rewritten name keeps its first
 * spelling and place, and that its text form reads back.
 */
#include <gtest/gtest.h>

#include "controls/clsPropertyBag.h"

TEST(clsPropertyBag, NamesMatchWithoutCaseAndKeepTheirPlace)
{
    clsPropertyBag bag;
    EXPECT_TRUE(bag.isEmpty());
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("A"), 7).toInt(), 7);
    bag.WriteProperty(QStringLiteral("Alpha"), 1);
    bag.WriteProperty(QStringLiteral("Beta"), true);
    bag.WriteProperty(QStringLiteral("ALPHA"), 3);
    EXPECT_EQ(bag.Names(), (QStringList{"Alpha", "Beta"}));
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("alpha")).toInt(), 3);
    EXPECT_EQ(bag.toText(), QStringLiteral("Alpha = 3\nBeta = -1\n"));

    // Blanks around names and values are dropped. The line without an equals sign and the one
    // without a name are skipped, so five lines give three names.
    const clsPropertyBag back = clsPropertyBag::fromText(QStringLiteral("Alpha = 3\n junk\n=5\nBeta=-1\nGamma = two words \n"));
    EXPECT_EQ(back.Names(), (QStringList{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(back.ReadProperty(QStringLiteral("alpha")).toInt(), 3);
    EXPECT_TRUE(back.ReadProperty(QStringLiteral("beta")).toBool());
    EXPECT_EQ(back.ReadProperty(QStringLiteral("Gamma")).toString(), QStringLiteral("two words"));
    EXPECT_FALSE(clsPropertyBag::fromText(QStringLiteral("Flag = 0")).ReadProperty(QStringLiteral("flag"), true).toBool());
}
