#pragma once
// The frame of a compiled function, and the macros that declare compiled functions.
//
// A compiled function is written as the body that follows its declaration, at namespace scope
// outside any namespace:
//
//   TWL_SCRIPT(lane_spawn)                        twl_Script_lane_spawn
//   TWL_CONSTRUCTOR(Counter)                      twl_Script_Counter, a constructor
//   TWL_OBJECT_EVENT(obj_lane, Step, 0)           twl_Object_obj_lane_Step_0
//   TWL_GLOBAL_SCRIPT(config)                     twl_GlobalScript_config
//
// The declaration is also the function's entry in the program's compiled-code table: the build
// step reads it from the start of the line (cmake/CompiledCode.cmake), and declares every entry
// of the program in the header that script/Kit.h includes, so code calls a compiled function of
// any source or library by its name. Inside the body, `frame` (this Frame), `self` and `other`
// are in scope; script and global-script bodies return a Value, event bodies return nothing.
// The declaration makes the function the runtime calls, which links the frame into the
// stack-trace chain for the body's life, makes self the owner of new arrays, and hands the
// body's Value to the caller's result. A call the nesting limit refuses returns undefined (or
// nothing) without running the body.

#include <cstdint>

#include "core/ScriptFrame.h"
#include "script/Links.h"
#include "script/Value.h"

namespace twl {

// How deep compiled calls may nest. A script that recurses without end raises a script error
// here instead of running the machine stack out; the sanitizer build, whose frames are the
// largest, still has room for this many nested calls of the state-machine library's deepest
// path (a change made from the enter it runs).
constexpr int kFrameDepthLimit = 2000;

namespace detail {

// Compiled frames alive on the machine stack (main thread only).
inline int frameDepth = 0;

// Raises the nesting limit's error for a frame just linked; true should the raise return
// (errors suppressed): the call is then refused. A raise that unwinds gives the chain and self
// back to the caller's (previous, savedSelf) first, since the link made no whole object yet.
bool RefuseFrame(ScriptFrame* previous, PTObjectBase* savedSelf);

// For the life of a compiled call: its frame linked into the stack-trace chain (the frame
// itself, which the chain points at, lives beside this in the declaration), self made the
// current self, and the call counted against the nesting limit; past the limit the call raises
// before its body runs, with its frame linked so that the report names it. A call that raises
// nothing and asks nothing of its frame costs what the chain and the limit need: what is kept
// here (the caller's frame and self) stays in registers.
class FrameLink {
public:
    FrameLink(ScriptFrame& frame, PTObjectBase* self)
        : m_frame(frame), m_previous(frame.previous), m_savedSelf(CurrentSelf)
    {
        ScriptFrameHead = &frame;
        CurrentSelf = self;
        const int depth = frameDepth;
        m_refused = depth >= kFrameDepthLimit && RefuseFrame(m_previous, m_savedSelf);
        frameDepth = depth + 1;
    }
    ~FrameLink()
    {
        --frameDepth;
        TWL_ASSERT(ScriptFrameHead == &m_frame, "frames end in the reverse order they began");
        ScriptFrameHead = m_previous;
        CurrentSelf = m_savedSelf;
    }
    FrameLink(const FrameLink&) = delete;
    FrameLink& operator=(const FrameLink&) = delete;
    bool Refused() const { return m_refused; }

private:
    ScriptFrame& m_frame;
    ScriptFrame* m_previous;
    PTObjectBase* m_savedSelf;
    bool m_refused;
};

} // namespace detail

class Frame {
public:
    // scriptFrame is the call's frame in the stack-trace chain, made by the declaration.
    Frame(ScriptFrame& scriptFrame, const LinkEntry& ownLink, int argc, RValue** args)
        : m_scriptFrame(scriptFrame), m_ownLink(ownLink), m_argc(argc), m_args(args)
    {}
    ~Frame()
    {
        if (m_firstRunRaises >= 0) [[unlikely]]
            EndFirstRun();
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // Before each statement: the script line that error reports name.
    void Line(int32_t line) { m_scriptFrame.line = line; }
    // The frame is named "twl_Script_<prefix><text of name>" from here on: one body that runs for
    // many names (a method made per event) shows in call stacks as the one it runs for. Each
    // distinct name is kept for the run.
    void NameAfter(const char* prefix, const Value& name);
    int ArgCount() const { return m_argc; }
    // A copy of argument i; undefined when the caller passed fewer.
    Value Arg(int i) const
    {
        if (i < 0 || i >= m_argc || !m_args || !m_args[i]) return Undefined();
        return Value::CopyOf(m_args[i]);
    }
    // Argument i as the caller holds it, not copied; null when the caller passed fewer. For a
    // callee that only reads it while the call lasts.
    const RValue* ArgRaw(int i) const { return i >= 0 && i < m_argc && m_args ? m_args[i] : nullptr; }
    // The call's own arguments, as a new array in their order (argument[0], argument[1], ...).
    Value Arguments() const;

    // The function's statics struct (the prototype of what a constructor builds), made on first
    // use and kept alive by the runtime; undefined when the function has none.
    Value Statics() const;
    // True the first time it is asked for this function's statics struct: the body then gives
    // its statics their first values. A call that asked it and then ended by a raise leaves the
    // statics unmade: the next call's body gives them their first values again.
    bool FirstRun() const;

private:
    // The statics struct, looked up once per call (null when the function has none).
    PTObjectBase* StaticsObject() const;
    // The end of the call whose body FirstRun answered true: a raise passing takes the mark off.
    void EndFirstRun() const;

    ScriptFrame& m_scriptFrame;
    const LinkEntry& m_ownLink;
    int m_argc;
    RValue** m_args;
    mutable PTObjectBase* m_statics = nullptr;
    mutable bool m_staticsFound = false;
    // The exceptions in flight when FirstRun answered true; -1 before (or for no first run).
    mutable int m_firstRunRaises = -1;
};

} // namespace twl

#define TWL_SCRIPT(name) TWL_SCRIPT_ENTRY_(twl_Script_##name)
#define TWL_CONSTRUCTOR(name) TWL_SCRIPT_ENTRY_(twl_Script_##name)
#define TWL_OBJECT_EVENT(object, event, n) TWL_EVENT_ENTRY_(twl_Object_##object##_##event##_##n)
#define TWL_GLOBAL_SCRIPT(file) TWL_GLOBAL_ENTRY_(twl_GlobalScript_##file)

#define TWL_BODY_PARAMETERS_                                                                                           \
    [[maybe_unused]] twl::Frame &frame, [[maybe_unused]] PTObjectBase *self, [[maybe_unused]] PTObjectBase *other

// The chain's frame, then its link (which restores the chain and self however the call ends),
// then the body's Frame.
#define TWL_FRAME_LINK_(fn)                                                                                            \
    ScriptFrame twl_scriptFrame{ScriptFrameHead, #fn, 0};                                                                      \
    const twl::detail::FrameLink twl_link(twl_scriptFrame, self)

#define TWL_SCRIPT_ENTRY_(fn)                                                                                          \
    extern LinkEntry twl_OwnLink_##fn;                                                                                 \
    static twl::Value twl_Body_##fn(TWL_BODY_PARAMETERS_);                                                             \
    RValue* fn(PTObjectBase* self, PTObjectBase* other, RValue* result, int argc, RValue** args)                       \
    {                                                                                                                  \
        TWL_FRAME_LINK_(fn);                                                                                           \
        twl::Frame frame(twl_scriptFrame, twl_OwnLink_##fn, argc, args);                                               \
        (twl_link.Refused() ? twl::Undefined() : twl_Body_##fn(frame, self, other)).MoveTo(result);                    \
        return result;                                                                                                 \
    }                                                                                                                  \
    static twl::Value twl_Body_##fn(TWL_BODY_PARAMETERS_)

#define TWL_GLOBAL_ENTRY_(fn)                                                                                          \
    extern LinkEntry twl_OwnLink_##fn;                                                                                 \
    static twl::Value twl_Body_##fn(TWL_BODY_PARAMETERS_);                                                             \
    RValue* fn(PTObjectBase* self, PTObjectBase* other, RValue* result)                                                \
    {                                                                                                                  \
        TWL_FRAME_LINK_(fn);                                                                                           \
        twl::Frame frame(twl_scriptFrame, twl_OwnLink_##fn, 0, nullptr);                                               \
        (twl_link.Refused() ? twl::Undefined() : twl_Body_##fn(frame, self, other)).MoveTo(result);                    \
        return result;                                                                                                 \
    }                                                                                                                  \
    static twl::Value twl_Body_##fn(TWL_BODY_PARAMETERS_)

#define TWL_EVENT_ENTRY_(fn)                                                                                           \
    extern LinkEntry twl_OwnLink_##fn;                                                                                 \
    static void twl_Body_##fn(TWL_BODY_PARAMETERS_);                                                                   \
    void fn(PTObjectBase* self, PTObjectBase* other)                                                                   \
    {                                                                                                                  \
        TWL_FRAME_LINK_(fn);                                                                                           \
        twl::Frame frame(twl_scriptFrame, twl_OwnLink_##fn, 0, nullptr);                                               \
        if (!twl_link.Refused()) twl_Body_##fn(frame, self, other);                                                    \
    }                                                                                                                  \
    static void twl_Body_##fn(TWL_BODY_PARAMETERS_)
