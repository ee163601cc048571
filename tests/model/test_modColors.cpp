/*
 * Checks the conversion between colour numbers and QColor in both directions. Plain numbers carry
 * red in the lowest byte, while system colour constants are looked up in a QPalette, which is the
 * application's own when the caller passes none.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>

#include "model/modColors.h"

TEST(modColors, PlainColoursAreBgrAndSystemColoursComeFromThePalette)
{
    EXPECT_EQ(modColors::toQColor(255), QColor(255, 0, 0));
    EXPECT_EQ(modColors::toQColor(65535), QColor(255, 255, 0));
    EXPECT_EQ(modColors::toQColor(16777215), QColor(255, 255, 255));
    // 0x11 is the lowest byte and so the red part, then 0x22 is green and 0x33 blue.
    EXPECT_EQ(modColors::toQColor(0x00332211), QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(modColors::rgb(0x11, 0x22, 0x33), 0x00332211);
    EXPECT_EQ(modColors::fromQColor(QColor(0x11, 0x22, 0x33)), 0x00332211);

    QPalette palette;
    palette.setColor(QPalette::Button, QColor(1, 2, 3));
    palette.setColor(QPalette::Midlight, QColor(4, 5, 6));
    palette.setColor(QPalette::Dark, QColor(7, 8, 9));
    EXPECT_EQ(modColors::toQColor(modColors::vbButtonFace, palette), QColor(1, 2, 3));
    EXPECT_EQ(modColors::toQColor(modColors::vb3DLight, palette), QColor(4, 5, 6));
    EXPECT_EQ(modColors::toQColor(modColors::vbButtonShadow, palette), QColor(7, 8, 9));
    EXPECT_EQ(modColors::toQColor(modColors::vbButtonFace), QGuiApplication::palette().color(QPalette::Button));
}
