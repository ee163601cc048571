#pragma once
// A message sink for tests: keeps the messages instead of showing them, so
// nothing waits for a click.

#include <QString>

#include <vector>

#include "game/MessageSink.h"

struct RecordingSink : MessageSink {
    struct Message {
        Icon icon;
        QString title, text;
    };
    std::vector<Message> messages;
    void message(Icon icon, const QString& Title, const QString& Text) override
    {
        messages.push_back({icon, Title, Text});
    }
    int count(Icon icon) const
    {
        int n = 0;
        for (const Message& m : messages)
            n += m.icon == icon;
        return n;
    }
};
