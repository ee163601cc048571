// The windows as scripts reach them: Item reads every key as its text, a
// 0-based position when that reads as a number, else a window name.
#include <QWidget>
#include <gtest/gtest.h>

#include "windows/clsForms.h"

TEST(clsForms, ItemReadsEachKeyAsItsText)
{
    QWidget a, b, unnamed;
    a.setObjectName(QStringLiteral("frmA"));
    b.setObjectName(QStringLiteral("frmB"));
    clsForms forms;
    forms.add(&a);
    forms.add(&b);
    forms.add(&unnamed);
    QObject object;
    const struct { QVariant key; QObject* form; } cases[] = {
        {QVariant(0), &a},           {QVariant("1"), &b},       {QVariant(" 1 "), &b},   {QVariant("1e0"), &b},
        {QVariant(0.5), &a},         {QVariant("1.5"), &unnamed}, {QVariant(3), nullptr}, {QVariant(-1), nullptr},
        {QVariant(1e20), nullptr},   {QVariant("FRMB"), &b},    {QVariant(" frmB"), nullptr},
        {QVariant("0,5"), nullptr},  {QVariant("&H1"), nullptr},
        {QVariant(true), nullptr},   // the name "true"
        // Keys without a text find the window without a name.
        {QVariant(), &unnamed},      {QVariant::fromValue(nullptr), &unnamed},
        {QVariant::fromValue<QObject*>(&object), &unnamed},
        {QVariant::fromValue(uchar(1)), nullptr}, // a byte's text is the character with its code
    };
    for (const auto& c : cases)
        EXPECT_EQ(forms.Item(c.key), c.form) << c.key.typeName() << " " << c.key.toString().toStdString();
}
