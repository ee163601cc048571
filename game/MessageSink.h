#pragma once
// Where the game's messages to the player go: the winner, script errors. The
// windows show them in message boxes; this default writes them to stderr and
// answers questions with the default answer, so tests, tools and a game
// without a screen never wait for a click.

#include <QString>

class MessageSink {
public:
    enum class Icon { None, Information, Warning, Error, Question };

    virtual ~MessageSink() = default;

    // Shows Text under Title with the icon; returns when the player has seen it.
    virtual void message(Icon icon, const QString& Title, const QString& Text);
    // A yes/no question; Default is the answer when no one can answer.
    virtual bool question(const QString& Title, const QString& Text, bool Default = false);

    void information(const QString& Title, const QString& Text) { message(Icon::Information, Title, Text); }
    void warning(const QString& Title, const QString& Text) { message(Icon::Warning, Title, Text); }
    void error(const QString& Title, const QString& Text) { message(Icon::Error, Title, Text); }
};
