// nelvo-score: what every category of a game type scores for one throw.
//
//   nelvo-score FILE.gtf D1 D2 D3 D4 D5
//
// Prints, for every entry of the upper and lower part in file order, its
// name, a tab and its value for the dice D1 to D5 (1 to 6; 0 is a blank
// die), then the lines BonusCondition and BonusValue with their values. A
// script error is reported on standard error with the entry's name, the
// error number, its text and its line; the exit status is then 1.
//
// The code runs in a game as at its start: one player, "Player 1", has the
// turn, the sheet is built and empty, "Initialize" has run and the game's
// dice show D1 to D5, so code that reads Game finds what it finds there.

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>

#include <cstdio>

#include "ToolGame.h"
#include "rules/clsScript.h"
#include "rules/clsType.h"
#include "rules/clsVector.h"
#include "vbscript/Convert.h"
#include "vbscript/Error.h"

namespace {

int usage()
{
    std::fputs("usage: nelvo-score FILE.gtf D1 D2 D3 D4 D5   (dice 1 to 6, 0 for a blank die)\n", stderr);
    return 2;
}

void printLine(const QString& name, const QString& value)
{
    std::printf("%s\t%s\n", name.toUtf8().constData(), value.toUtf8().constData());
}

void printError(const QString& name, const clsScript& script)
{
    std::fprintf(stderr, "%s: %s\n", name.toUtf8().constData(), script.lastErrorText().toUtf8().constData());
}

QString text(const vbs::Value& v)
{
    if (v.isNull())
        return QStringLiteral("Null");
    try {
        return QString::fromStdU16String(vbs::toString(v));
    } catch (const vbs::Error&) {
        return QStringLiteral("(%1)").arg(v.isObject() ? QStringLiteral("object") : QStringLiteral("array"));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 7)
        return usage();
    int faces[5];
    for (int i = 2; i < 7; ++i) {
        bool ok = false;
        const int die = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || die < 0 || die > 6)
            return usage();
        faces[i - 2] = die;
    }

    const QString file = QString::fromLocal8Bit(argv[1]);
    ToolGame tool;
    clsType& types = *tool.game().Types();
    clsScript& script = *tool.game().Script();
    try {
        if (!QFileInfo(file).isFile())
            throw vbs::Error(vbs::err::FileNotFound, QStringLiteral("The game type file '%1' does not exist").arg(file).toStdString());
        types.LoadData(file);
    } catch (const vbs::Error& e) {
        std::fprintf(stderr, "nelvo-score: %s\n", e.description().c_str());
        return 1;
    }

    bool failed = false;
    if (!tool.Start()) {
        printError(QStringLiteral("Initialize"), script);
        failed = true;
    }
    clsDices& dices = tool.dices();
    for (int i = 0; i < 5; ++i)
        dices.setDiceValue(i, faces[i]);
    const vbs::Value dice = clsVector::DiceArray(dices.Counts());
    for (int i = 0; i < types.GameCount(); ++i) {
        const int region = types.GameRegion(i);
        if (region != 0 && region != 1)
            continue;
        const QString name = types.GameName(i);
        const int value = types.CalulateValue(i, dice);
        if (script.lastError().number != 0) {
            printError(name, script);
            failed = true;
            continue;
        }
        printLine(name, QString::number(value));
    }
    for (const char* special : {"BonusCondition", "BonusValue"}) {
        const QString name = QString::fromLatin1(special);
        const vbs::Value value = script.Execute(types.GameCode(name), vbs::Value::string(u""));
        if (script.lastError().number != 0) {
            printError(name, script);
            failed = true;
            continue;
        }
        printLine(name, text(value));
    }
    std::fflush(stdout);
    return failed ? 1 : 0;
}
