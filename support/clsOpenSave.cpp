#include "support/clsOpenSave.h"

#include "support/ProgramFolders.h"
#include "support/ScriptAccess.h"
#include "support/ScriptCaps.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringList>

clsOpenSave::clsOpenSave(QObject* parent) : QObject(parent) {}

namespace {

void checkText(const QString& v, const char* property)
{
    nelvo::checkScriptCap(v.size(), nelvo::caps::ControlText, "characters in a control's text",
                          QStringLiteral("clsOpenSave.") + QLatin1String(property));
}

} // namespace

void clsOpenSave::setFilter(const QString& v)
{
    checkText(v, "Filter");
    filter_ = v;
}

void clsOpenSave::setFile(const QString& v)
{
    checkText(v, "File");
    file_ = v;
}

void clsOpenSave::setDefaultExt(const QString& v)
{
    checkText(v, "DefaultExt");
    defaultExt_ = v;
}

QString clsOpenSave::qtFilter(const QString& filter)
{
    if (!filter.contains(QLatin1Char('|')) && !filter.contains(QChar(0)))
        return filter;
    const QStringList parts = filter.split(QRegularExpression(QStringLiteral("[|\\x{0}]")));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        const QString patterns = QString(parts.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' ')).trimmed();
        if (description.isEmpty() && patterns.isEmpty())
            continue;
        // Qt reads the patterns from the parentheses of each entry.
        if (description.contains(QLatin1Char('(')))
            out.append(description);
        else
            out.append(description + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return out.join(QStringLiteral(";;"));
}

void clsOpenSave::OpenFile(QWidget* owner, const QString& caption)
{
    show(Kind::Open, owner, caption);
}

void clsOpenSave::SaveFile(QWidget* owner, const QString& caption)
{
    show(Kind::Save, owner, caption);
}

namespace {

// A file dialog that refuses a name in a folder that does not exist, the one
// check of the option bits that Qt's dialog does not make itself.
class FileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    bool pathMustExist = false;

protected:
    void accept() override
    {
        const QStringList files = selectedFiles();
        if (pathMustExist && !files.isEmpty()) {
            const QFileInfo chosen(files.constFirst().trimmed());
            if (!chosen.isDir() && !chosen.absoluteDir().exists()) {
                QMessageBox::warning(this, windowTitle(),
                                     tr("%1\nThe folder does not exist.\nPlease check the path.")
                                         .arg(QDir::toNativeSeparators(chosen.absolutePath())));
                return;
            }
        }
        QFileDialog::accept();
    }
};

} // namespace

void clsOpenSave::show(Kind kind, QWidget* owner, const QString& caption)
{
    FileDialog dialog(owner, caption, nelvo::userFolder(nelvo::programFolder()), qtFilter(filter_));
    dialog.setAcceptMode(kind == Kind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // As the classic dialogs: with flags 0 either kind takes any name, and a
    // save over an existing file asks nothing; the caller decides what that means.
    dialog.setFileMode((flags_ & FileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(flags_ & OverwritePrompt));
    dialog.pathMustExist = (flags_ & PathMustExist) != 0;
    const bool addExt = kind == Kind::Save && !defaultExt_.isEmpty();
    if (addExt)
        dialog.setDefaultSuffix(defaultExt_);
    QString chosen;
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        chosen = dialog.selectedFiles().constFirst().trimmed();
    // A name typed without an extension gets the default one, whatever the
    // dialog did; otherwise a file saved as "Sevens" is never listed again.
    if (addExt && !chosen.isEmpty() && QFileInfo(chosen).suffix().isEmpty() && !QFileInfo(chosen).isDir()) {
        if (!chosen.endsWith(QLatin1Char('.')))
            chosen += QLatin1Char('.');
        chosen += defaultExt_;
    }
    // A path longer than the room the caller gave does not fit: as a failed dialog.
    if (maxFile_ > 0 && chosen.size() + 1 > maxFile_)
        chosen.clear();
    file_ = chosen;
    (kind == Kind::Open ? lastOpen_ : lastSave_) = chosen;
}
