#pragma once
// The script error a call raises, for tests of anything that reports through
// vbs::Error. Needs only the engine, so the engine's own tests can use it.

#include <functional>
#include <string>

#include "vbscript/Error.h"

namespace testerrors {

// The number of the error the call raises, or 0; its description goes to
// *description when one is asked for.
inline int errorNumber(const std::function<void()>& call, std::string* description = nullptr)
{
    try {
        call();
    } catch (const vbs::Error& e) {
        if (description)
            *description = e.description();
        return e.number();
    }
    return 0;
}

} // namespace testerrors
