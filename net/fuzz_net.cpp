// libFuzzer target for the line format: the input is what a peer sends on
// one connection. Built by tests/net/fuzz/run.sh, not part of the library.
//
// Input: byte 0 picks how the stream is cut into arrivals, byte 1 the line
// limit (below 128 the real one, else a small one so the guard is reached
// often), the rest is the stream. Besides the sanitizers it checks:
// - the lines, the close and the pending rest do not depend on the cuts;
// - a line that parses is dispatched, one that does not is not;
// - a parsed line rebuilt by the builder travels as one line and parses to
//   the same command and arguments.
#include "net/clsCommandHandler.h"
#include "net/clsCommands.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_net: %s\n", what);
        std::abort();
    }
}

struct CountingHandler : clsCommandHandler {
    int calls = 0;
    void Helo(clsConnection*, const QString&) override { ++calls; }
    void Ping(clsConnection*) override { ++calls; }
    void Pong(clsConnection*) override { ++calls; }
    void Stat(clsConnection*, int, const QString&) override { ++calls; }
    void AddPlayer(clsConnection*, const QString&) override { ++calls; }
    void RemovePlayer(clsConnection*, int) override { ++calls; }
    void Dices(clsConnection*, const QString&) override { ++calls; }
    void Querry(clsConnection*, int, int, const QString&) override { ++calls; }
    void PrivMsg(clsConnection*, const QString&, const QString&, const QString&) override { ++calls; }
    void StatusChanged(clsConnection*, int) override { ++calls; }
    void NextPlayer(clsConnection*, int, int, bool) override { ++calls; }
    void PlayerFinished(clsConnection*) override { ++calls; }
    void GameType(clsConnection*, const QString&) override { ++calls; }
    void DiceResetValue(clsConnection*, bool) override { ++calls; }
    void ClientList(clsConnection*, const QString&) override { ++calls; }
    void PlayerList(clsConnection*, const QString&) override { ++calls; }
    void SendFile(clsConnection*, const QString&, bool) override { ++calls; }
    void WriteFile(clsConnection*, int, const QString&) override { ++calls; }
    void SendStat(clsConnection*, int, const QString&) override { ++calls; }
};

void checkLine(clsCommands& commands, CountingHandler& handler, const QString& line)
{
    const std::optional<clsCommands::Parsed> parsed = clsCommands::Parse(line);
    const int before = handler.calls;
    const bool dispatched = commands.HandleLine(nullptr, line);
    check(dispatched == parsed.has_value(), "HandleLine and Parse disagree");
    check(handler.calls == before + (dispatched ? 1 : 0), "a dispatched line calls its handler once");
    check(commands.Connection() == nullptr, "Connection is cleared after the line");
    if (!parsed)
        return;

    const QString rebuilt = clsCommands::BuildLine(parsed->word, parsed->arguments);
    check(!rebuilt.isEmpty(), "a parsed line fits its command");
    QByteArray pending;
    const clsCommands::Framed framed = clsCommands::Frame(pending, clsCommands::LineBytes(rebuilt));
    check(framed.lines.size() == 1 && framed.lines[0] == rebuilt && pending.isEmpty(),
          "a built line travels as one line");
    const std::optional<clsCommands::Parsed> again = clsCommands::Parse(rebuilt);
    check(again && again->word == parsed->word && again->arguments == parsed->arguments,
          "a built line parses to what it was built from");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const qsizetype limit = data[1] & 0x80 ? (data[1] & 0x7F) * 4 : clsCommands::MaxLineBytes;
    const QByteArray stream(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));

    QByteArray wholeRest;
    const clsCommands::Framed whole = clsCommands::Frame(wholeRest, stream, limit);

    QByteArray rest;
    QStringList lines;
    bool mustClose = false;
    uint32_t cuts = data[0];
    for (qsizetype at = 0; at < stream.size() && !mustClose;) {
        cuts = cuts * 1103515245u + 12345u;
        // Mostly small arrivals; now and then an empty one or a large one.
        const uint32_t pick = (cuts >> 16) % 32;
        const qsizetype n = pick == 0 ? 0 : pick == 31 ? 4096 : qsizetype(pick);
        const clsCommands::Framed f = clsCommands::Frame(rest, stream.sliced(at, qMin(n, stream.size() - at)), limit);
        lines += f.lines;
        mustClose = f.mustClose;
        at += n;
    }
    check(lines == whole.lines, "the lines depend on where the stream is cut");
    check(mustClose == whole.mustClose, "the close depends on where the stream is cut");
    check(mustClose || rest == wholeRest, "the pending rest depends on where the stream is cut");
    check(!mustClose || rest.isEmpty(), "a closed connection keeps no pending line");

    CountingHandler handler;
    clsCommands commands(handler);
    for (const QString& line : whole.lines)
        checkLine(commands, handler, line);
    return 0;
}
