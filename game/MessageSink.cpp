/*
 * Turns each message into one tagged line of text; question() goes through the virtual message(),
 * so a subclass that overrides only message() receives the questions too.
 */
#include "game/MessageSink.h"

#include <cstdio>

namespace {

const char* iconWord(MessageSink::Icon icon)
{
    switch (icon) {
    case MessageSink::Icon::Information: return "information";
    case MessageSink::Icon::Warning: return "warning";
    case MessageSink::Icon::Error: return "error";
    case MessageSink::Icon::Question: return "question";
    case MessageSink::Icon::None: break;
    }
    return "message";
}

} // namespace

void MessageSink::message(Icon icon, const QString& Title, const QString& Text)
{
    // The temporary byte arrays last until the call ends, so the pointers stay valid while fprintf
    // reads them.
    std::fprintf(stderr, "[%s] %s: %s\n", iconWord(icon), Title.toLocal8Bit().constData(), Text.toLocal8Bit().constData());
    std::fflush(stderr);
}

bool MessageSink::question(const QString& Title, const QString& Text, bool Default)
{
    // With Default true, "Go on?" under "Nelvo" comes out as "[question] Nelvo: Go on? (yes)".
    message(Icon::Question, Title, Text + (Default ? QStringLiteral(" (yes)") : QStringLiteral(" (no)")));
    return Default;
}
