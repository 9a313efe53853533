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
// body's Value to the caller's result.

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

// Counts one frame for the life of a compiled call; past the limit the call raises before its
// body runs, and is refused should the raise return (errors suppressed).
class FrameDepth {
public:
    FrameDepth()
    {
        if (frameDepth >= kFrameDepthLimit) Refuse();
        ++frameDepth;
    }
    ~FrameDepth() { --frameDepth; }
    FrameDepth(const FrameDepth&) = delete;
    FrameDepth& operator=(const FrameDepth&) = delete;
    bool Refused() const { return m_refused; }

private:
    void Refuse();
    bool m_refused = false;
};

} // namespace detail

class Frame {
public:
    Frame(const char* name, const LinkEntry& ownLink, PTObjectBase* self, int argc, RValue** args)
        : m_scope(name, self), m_ownLink(ownLink), m_argc(argc), m_args(args)
    {}
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // Before each statement: the script line that error reports name.
    void Line(int32_t line) { m_scope.SetLine(line); }
    // The frame is named "twl_Script_<prefix><text of name>" from here on: one body that runs for
    // many names (a method made per event) shows in call stacks as the one it runs for. Each
    // distinct name is kept for the run.
    void NameAfter(const char* prefix, const Value& name);
    // The nesting limit refused the call: the declaration returns undefined without the body.
    bool Refused() const { return m_depth.Refused(); }

    int ArgCount() const { return m_argc; }
    // A copy of argument i; undefined when the caller passed fewer.
    Value Arg(int i) const
    {
        if (i < 0 || i >= m_argc || !m_args || !m_args[i]) return Undefined();
        return Value::CopyOf(m_args[i]);
    }
    // The call's own arguments, as a new array in their order (argument[0], argument[1], ...).
    Value Arguments() const;

    // The function's statics struct (the prototype of what a constructor builds), made on first
    // use and kept alive by the runtime; undefined when the function has none.
    Value Statics() const;
    // True the first time it is asked for this function's statics struct: the body then gives
    // its statics their first values.
    bool FirstRun() const;

private:
    // The statics struct, looked up once per call (null when the function has none).
    PTObjectBase* StaticsObject() const;

    ScriptFrameScope m_scope;
    // After the scope: the frame is linked when a refused call raises, so the report names it.
    detail::FrameDepth m_depth;
    const LinkEntry& m_ownLink;
    int m_argc;
    RValue** m_args;
    mutable PTObjectBase* m_statics = nullptr;
    mutable bool m_staticsFound = false;
};

} // namespace twl

#define TWL_SCRIPT(name) TWL_SCRIPT_ENTRY_(twl_Script_##name)
#define TWL_CONSTRUCTOR(name) TWL_SCRIPT_ENTRY_(twl_Script_##name)
#define TWL_OBJECT_EVENT(object, event, n) TWL_EVENT_ENTRY_(twl_Object_##object##_##event##_##n)
#define TWL_GLOBAL_SCRIPT(file) TWL_GLOBAL_ENTRY_(twl_GlobalScript_##file)

#define TWL_BODY_PARAMETERS_                                                                                           \
    [[maybe_unused]] twl::Frame &frame, [[maybe_unused]] PTObjectBase *self, [[maybe_unused]] PTObjectBase *other

#define TWL_SCRIPT_ENTRY_(fn)                                                                                          \
    extern LinkEntry twl_OwnLink_##fn;                                                                                 \
    static twl::Value twl_Body_##fn(TWL_BODY_PARAMETERS_);                                                             \
    RValue* fn(PTObjectBase* self, PTObjectBase* other, RValue* result, int argc, RValue** args)                       \
    {                                                                                                                  \
        twl::Frame frame(#fn, twl_OwnLink_##fn, self, argc, args);                                                     \
        (frame.Refused() ? twl::Undefined() : twl_Body_##fn(frame, self, other)).MoveTo(result);                       \
        return result;                                                                                                 \
    }                                                                                                                  \
    static twl::Value twl_Body_##fn(TWL_BODY_PARAMETERS_)

#define TWL_GLOBAL_ENTRY_(fn)                                                                                          \
    extern LinkEntry twl_OwnLink_##fn;                                                                                 \
    static twl::Value twl_Body_##fn(TWL_BODY_PARAMETERS_);                                                             \
    RValue* fn(PTObjectBase* self, PTObjectBase* other, RValue* result)                                                \
    {                                                                                                                  \
        twl::Frame frame(#fn, twl_OwnLink_##fn, self, 0, nullptr);                                                     \
        (frame.Refused() ? twl::Undefined() : twl_Body_##fn(frame, self, other)).MoveTo(result);                       \
        return result;                                                                                                 \
    }                                                                                                                  \
    static twl::Value twl_Body_##fn(TWL_BODY_PARAMETERS_)

#define TWL_EVENT_ENTRY_(fn)                                                                                           \
    extern LinkEntry twl_OwnLink_##fn;                                                                                 \
    static void twl_Body_##fn(TWL_BODY_PARAMETERS_);                                                                   \
    void fn(PTObjectBase* self, PTObjectBase* other)                                                                   \
    {                                                                                                                  \
        twl::Frame frame(#fn, twl_OwnLink_##fn, self, 0, nullptr);                                                     \
        if (!frame.Refused()) twl_Body_##fn(frame, self, other);                                                       \
    }                                                                                                                  \
    static void twl_Body_##fn(TWL_BODY_PARAMETERS_)
