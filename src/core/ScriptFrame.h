#pragma once
// The stack-trace frame chain that every compiled function keeps, innermost first, and the
// self of the running compiled function.
//
// Invariants: ScriptFrameHead is null outside compiled code and otherwise points at the frame of
// the innermost running compiled function; each frame lives on its function's machine stack.
// While a ScriptFrameScope made with a self lives, CurrentSelf is that self unless code inside
// changes it; the caller's self comes back when the scope ends.

#include <cstdint>

#include "core/Assert.h"

class PTObjectBase;

struct ScriptFrame {
    ScriptFrame* previous; // the caller's frame, or null
    const char* name;      // "twl_Script_<name>", "twl_Object_<object>_<event>_<n>", ...
    int32_t line;          // the statement being run; negative: no line
};

extern ScriptFrame* ScriptFrameHead;

// Links a frame in for the life of a compiled function. Restoring the head in the destructor
// keeps the chain right when an error unwinds through the function; the error report has
// already read the chain by then. The self form also makes self the owner of new arrays for the
// function's life: a callee that returned, or raised, must not leave its self as the caller's
// array owner, or the caller's next write would copy arrays it owns.
class ScriptFrameScope {
public:
    explicit ScriptFrameScope(const char* name);
    ScriptFrameScope(const char* name, PTObjectBase* self);
    ~ScriptFrameScope();
    ScriptFrameScope(const ScriptFrameScope&) = delete;
    ScriptFrameScope& operator=(const ScriptFrameScope&) = delete;

    // One store per statement.
    void SetLine(int32_t line) { m_frame.line = line; }
    // A name kept for as long as the frame can be reported.
    void SetName(const char* name) { m_frame.name = name; }
    int32_t Line() const { return m_frame.line; }

private:
    ScriptFrame m_frame;
    PTObjectBase* m_savedSelf;
    bool m_setsSelf;
};

// The self of the running compiled function (declared with the values, core/RValue.h).
extern PTObjectBase* CurrentSelf;

// Inline: every compiled function links a frame, so the link is part of every call's cost.
inline ScriptFrameScope::ScriptFrameScope(const char* name)
    : m_frame{ScriptFrameHead, name, 0}, m_savedSelf(nullptr), m_setsSelf(false)
{
    ScriptFrameHead = &m_frame;
}

inline ScriptFrameScope::ScriptFrameScope(const char* name, PTObjectBase* self)
    : m_frame{ScriptFrameHead, name, 0}, m_savedSelf(CurrentSelf), m_setsSelf(true)
{
    ScriptFrameHead = &m_frame;
    CurrentSelf = self;
}

inline ScriptFrameScope::~ScriptFrameScope()
{
    TWL_ASSERT(ScriptFrameHead == &m_frame, "frames end in the reverse order they began");
    ScriptFrameHead = m_frame.previous;
    if (m_setsSelf) CurrentSelf = m_savedSelf;
}

// Makes self the current self for the life of a scope without a frame: a built-in that stores
// into an array owned by self sets it so the store never copies the array first. The previous
// self comes back however the scope ends.
class CurrentSelfScope {
public:
    explicit CurrentSelfScope(PTObjectBase* self) : m_saved(CurrentSelf) { CurrentSelf = self; }
    ~CurrentSelfScope() { CurrentSelf = m_saved; }
    CurrentSelfScope(const CurrentSelfScope&) = delete;
    CurrentSelfScope& operator=(const CurrentSelfScope&) = delete;

private:
    PTObjectBase* m_saved;
};
