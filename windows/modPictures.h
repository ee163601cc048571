#pragma once
// The program's own artwork, drawn in code: the title picture of the main
// window and the window icon. Nothing is loaded from files.

#include <QIcon>
#include <QPixmap>

namespace modPictures {

constexpr int TitleWidth = 249;
constexpr int TitleHeight = 185;

// Three dice tumbling over green cloth under the name Nelvo, 249 x 185.
QPixmap TitlePicture();

// A red die showing five, at the usual icon sizes.
QIcon AppIcon();

// One face of a die as the icon draws it, size x size pixels.
QPixmap IconPixmap(int size);

} // namespace modPictures
