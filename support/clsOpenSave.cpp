#include "support/clsOpenSave.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QRegularExpression>
#include <QStringList>

clsOpenSave::clsOpenSave(QObject* parent) : QObject(parent) {}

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

void clsOpenSave::show(Kind kind, QWidget* owner, const QString& caption)
{
    QFileDialog dialog(owner, caption, QCoreApplication::applicationDirPath(), qtFilter(filter_));
    dialog.setAcceptMode(kind == Kind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(kind == Kind::Open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The plain dialog: no overwrite question, no added extension; the caller
    // takes the path as it comes.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    QString chosen;
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        chosen = dialog.selectedFiles().constFirst().trimmed();
    // A path longer than the room the caller gave does not fit: as a failed dialog.
    if (maxFile_ > 0 && chosen.size() + 1 > maxFile_)
        chosen.clear();
    file_ = chosen;
    (kind == Kind::Open ? lastOpen_ : lastSave_) = chosen;
}
