#include "windows/modFormText.h"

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

} // namespace modFormText
