// nelvo-script: run a VBScript file the way game types run, for authors.
//
//   nelvo-script FILE        runs FILE ("-" reads standard input)
//   nelvo-script -e EXPR     prints the value of EXPR as CStr writes it
//
// Inside a script, `Echo value, ...` prints a line. The engine runs with the
// game's restrictions: safe subset, no user interface, the default limits.
// Game, Form and Net are there as game type code sees them at the start of
// a game: one player, "Player 1", has the turn and the sheet is empty (no
// game type is loaded; the script may load one through Game.Types). Form is
// Nothing, as there is no main window.
// A script error prints "line 3: error 13: Type mismatch" on standard error
// and ends with status 1; a usage or file error ends with status 2.

#include <QCoreApplication>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "ToolGame.h"
#include "vbscript/Engine.h"

namespace {

// UTF-8 when the bytes are valid UTF-8, otherwise one character per byte
// (Latin-1), as the game reads its files.
std::u16string decode(const std::string& bytes)
{
    std::u16string text = vbs::fromUtf8(bytes);
    if (text.find(u'\uFFFD') == std::u16string::npos || bytes.find("\xEF\xBF\xBD") != std::string::npos)
        return text;
    std::u16string latin;
    latin.reserve(bytes.size());
    for (unsigned char c : bytes)
        latin.push_back(char16_t(c));
    return latin;
}

int usage()
{
    std::cerr << "usage: nelvo-script FILE | nelvo-script -e EXPRESSION\n";
    return 2;
}

int report(const vbs::Engine& engine)
{
    const vbs::LastError& e = engine.Error();
    if (e.line > 0)
        std::cerr << "line " << e.line << ": ";
    std::cerr << "error " << e.number << ": " << vbs::toUtf8(e.description) << "\n";
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2 && !(argc == 3 && std::string(argv[1]) == "-e"))
        return usage();

    // The script runs on an engine of its own: one that Game.Script.Execute
    // resets may not run it.
    ToolGame tool;
    tool.Start();
    vbs::Engine engine;
    engine.UseSafeSubset = true;
    engine.AllowUI = false;
    tool.AddObjects(engine);
    engine.ui.echo = [](const std::u16string& line) { std::cout << vbs::toUtf8(line) << '\n'; };

    try {
        if (argc == 3) {
            const vbs::Value v = engine.Eval(vbs::fromUtf8(argv[2]));
            std::cout << vbs::toUtf8(engine.EchoText(v)) << '\n';
            return 0;
        }
        std::string bytes;
        const std::string path = argv[1];
        if (path == "-") {
            bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        } else {
            std::ifstream in(path, std::ios::binary);
            if (!in) {
                std::cerr << "nelvo-script: cannot read " << path << "\n";
                return 2;
            }
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
            bytes.erase(0, 3);
        engine.AddCode(decode(bytes));
        std::cout.flush();
        return 0;
    } catch (const vbs::Error&) {
        std::cout.flush();
        return report(engine);
    }
}
