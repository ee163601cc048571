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

// Qt's own texts (the Cancel, Yes, No and OK of message boxes and input
// boxes) in the language of Locale, a name such as "de" or "fr_CA": installs
// Qt's translation for it in place of the one installed before. English, an
// empty name or a language Qt has no translation for leave Qt's English
// texts; false then, except for English and the empty name.
bool ApplyLocale(const QString& Locale);

// The name a language pack gives itself in its own language (its
// "LanguageName" constant, such as "Deutsch"), for the Language menu; the
// file's base name when it has none or cannot be read. A pack is read once
// for as long as its file stays unchanged.
QString PackName(const QString& Path);

// ApplyLocale with the "Locale" constant of AppLanguage ("en" without one);
// what start-up and a change of the language pack call.
bool ApplyLanguageLocale();

} // namespace modFormText
