#pragma once
// Puts a path into an open file dialog as a person would: its folder is
// shown and its name is in the name field.

#include <QFileDialog>
#include <QLineEdit>

namespace testinput {

inline void enterPath(QFileDialog* Dialog, const QString& Path)
{
    Dialog->selectFile(Path);
    // selectFile leaves the name field alone once that field has the focus,
    // which on a busy machine it can already have: the dialog would then
    // answer with its folder. The whole path typed there means the same.
    if (auto* name = Dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); name && name->hasFocus())
        name->setText(Path);
}

} // namespace testinput
