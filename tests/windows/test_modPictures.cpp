// The artwork drawn in code: the title picture at its designed size and the
// icon at the usual sizes, each a real drawing rather than a flat fill.
#include <QImage>
#include <QSet>
#include <gtest/gtest.h>

#include "windows/modPictures.h"

namespace {

int colours(const QImage& image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            seen.insert(image.pixel(x, y));
    return int(seen.size());
}

TEST(modPictures, TheTitlePictureIsDrawnAt249By185)
{
    const QImage title = modPictures::TitlePicture().toImage();
    EXPECT_EQ(title.size(), QSize(249, 185));
    EXPECT_GT(colours(title), 200);
    // Drawn the same every time (no clock or random seed in it).
    EXPECT_EQ(title, modPictures::TitlePicture().toImage());
}

TEST(modPictures, TheIconHasTheUsualSizes)
{
    const QIcon icon = modPictures::AppIcon();
    for (int size : {16, 32, 48}) {
        const QImage image = icon.pixmap(size).toImage();
        EXPECT_EQ(image.size(), QSize(size, size));
        EXPECT_GT(colours(image), 3) << size;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "rounded corners stay transparent";
    }
}

} // namespace
