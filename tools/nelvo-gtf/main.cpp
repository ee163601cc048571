// nelvo-gtf: turns the text form of a game type into a game type file and back.
//
//   nelvo-gtf build TEXT OUT.gtf   writes OUT.gtf from the text form TEXT
//   nelvo-gtf dump FILE.gtf        prints the text form of FILE.gtf
//
// Dumping a file and building the dump gives the same bytes.

#include <QFile>
#include <QString>

#include <cstdio>

#include "rules/clsTypeFile.h"
#include "rules/clsTypeText.h"
#include "vbscript/Error.h"

namespace {

int usage()
{
    std::fputs("usage: nelvo-gtf build TEXT OUT.gtf\n"
               "       nelvo-gtf dump FILE.gtf\n",
               stderr);
    return 2;
}

QByteArray readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw vbs::Error(vbs::err::FileNotFound, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    return file.readAll();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const QString command = QString::fromLocal8Bit(argv[1]);
    try {
        if (command == QLatin1String("build") && argc == 4) {
            const QString text = QString::fromLocal8Bit(argv[2]);
            QList<GameTypeEntry> entries;
            try {
                entries = clsTypeText::parse(readText(text));
            } catch (const vbs::Error& e) {
                // Name the text file in front of "line N: ...".
                throw vbs::Error(e.number(), text.toStdString() + ": " + e.description());
            }
            clsTypeFile::write(QString::fromLocal8Bit(argv[3]), entries);
            return 0;
        }
        if (command == QLatin1String("dump") && argc == 3) {
            const QByteArray out = clsTypeText::format(clsTypeFile::read(QString::fromLocal8Bit(argv[2])));
            std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    } catch (const vbs::Error& e) {
        std::fprintf(stderr, "nelvo-gtf: %s\n", e.description().c_str());
        return 1;
    }
    return usage();
}
