#pragma once
// The message of the script error that compiled code raises when a test calls it directly, outside
// the runner's catch boundary: a runtime error's text, or a thrown value's text form.

#include <string>

#include "core/Error.h"
#include "script/Value.h"

inline std::string ScriptErrorMessage(const PTTWLException& error)
{
    if (const auto* runtime = dynamic_cast<const RuntimeError*>(&error)) return runtime->what();
    return twl::Value::CopyOf(&error.GetValue()).ToText();
}

// The message of the script error body raises, or "(no error)".
template <class F>
std::string ScriptErrorOf(F&& body)
{
    try {
        body();
    } catch (const PTTWLException& error) {
        return ScriptErrorMessage(error);
    }
    return "(no error)";
}
