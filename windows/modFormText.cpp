/*
 * Looks up window texts in the pack AppLanguage points at and keeps Qt's own texts in step with
 * it. ApplyLanguageLocale joins the two: Text finds the locale name, and ApplyLocale loads the
 * translator for it. The installed translator and the pack names already read live in function
 * statics, so they last between calls.
 */
#include "windows/modFormText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <QWidget>

#include "rules/clsLanguage.h"

namespace modFormText {

void ApplyLanguage(QWidget* Form)
{
    if (AppLanguage && Form)
        AppLanguage->SetLanguageInForm(Form);
}

QString Text(const QString& Key, const QString& BuiltIn)
{
    if (AppLanguage && AppLanguage->HasConstant(Key))
        return AppLanguage->Constant(Key);
    return BuiltIn;
}

bool ApplyLocale(const QString& Locale)
{
    static QPointer<QTranslator> installed;
    // The old translator goes before the new locale is looked at, so English or a failed load ends
    // with Qt's built-in texts.
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed.data();
    }
    const QLocale locale(Locale);
    if (Locale.trimmed().isEmpty() || locale.language() == QLocale::English)
        return true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

QString PackName(const QString& Path)
{
    struct Known {
        QDateTime modified;
        qint64 size = -1;
        QString name;
    };
    static QHash<QString, Known> known;
    const QFileInfo info(Path);
    Known& k = known[info.absoluteFilePath()];
    // A fresh entry has size -1, which no file has, so the first call for a path always goes on to
    // read the pack.
    if (k.size == info.size() && k.modified == info.lastModified())
        return k.name;
    k.size = info.size();
    k.modified = info.lastModified();
    // Stored before the pack is read, so it stands if loading fails or throws; "a.b.lpk" gives
    // "a.b".
    k.name = info.completeBaseName();
    // A pack of its own, so the one in use keeps its constants.
    clsLanguage pack;
    try {
        if (pack.LoadLanguagePack(Path) && pack.HasConstant(QStringLiteral("LanguageName"))) {
            const QString name = pack.Constant(QStringLiteral("LanguageName")).trimmed();
            if (!name.isEmpty())
                k.name = name;
        }
    } catch (...) {
        // an unreadable pack goes by its file name
    }
    return k.name;
}

bool ApplyLanguageLocale()
{
    return ApplyLocale(Text(QStringLiteral("Locale"), QStringLiteral("en")));
}

} // namespace modFormText
