#pragma once
// The stack-trace frame chain that every compiled function keeps, innermost first.
//
// Invariant: ScriptFrameHead is null outside compiled code and otherwise points at the frame of
// the innermost running compiled function; each frame lives on its function's machine stack.

#include <cstdint>

struct ScriptFrame {
    ScriptFrame* previous; // the caller's frame, or null
    const char* name;      // "twl_Script_<name>", "twl_Object_<object>_<event>_<n>", ...
    int32_t line;          // the statement being run; negative: no line
};

extern ScriptFrame* ScriptFrameHead;

// Links a frame in for the life of a compiled function. Restoring the head in the destructor
// keeps the chain right when an error unwinds through the function; the error report has
// already read the chain by then.
class ScriptFrameScope {
public:
    explicit ScriptFrameScope(const char* name) : m_frame{ScriptFrameHead, name, 0} { ScriptFrameHead = &m_frame; }
    ~ScriptFrameScope() { ScriptFrameHead = m_frame.previous; }
    ScriptFrameScope(const ScriptFrameScope&) = delete;
    ScriptFrameScope& operator=(const ScriptFrameScope&) = delete;

    void SetLine(int32_t line) { m_frame.line = line; }

private:
    ScriptFrame m_frame;
};
