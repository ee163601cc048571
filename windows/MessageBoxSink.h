#pragma once
// The game's messages as the player sees them: a message box with the icon
// and title, over the window that is active.

#include "game/MessageSink.h"

class MessageBoxSink : public MessageSink {
public:
    void message(Icon icon, const QString& Title, const QString& Text) override;
    bool question(const QString& Title, const QString& Text, bool Default = false) override;
};
