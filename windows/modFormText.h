#pragma once
// Texts of the windows: the language pack's section applied to a window, and
// the constants the windows look up, with the window's own English text when
// no pack (or no such key) is loaded, so a program without packs still reads.

#include <QString>

class QWidget;

namespace modFormText {

// Runs the window's section of AppLanguage on Form (nothing without a pack).
void ApplyLanguage(QWidget* Form);

// The constant Key of AppLanguage, or BuiltIn when the pack lacks it.
QString Text(const QString& Key, const QString& BuiltIn);

} // namespace modFormText
