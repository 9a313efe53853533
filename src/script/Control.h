#pragma once
// Control flow that meets the runtime: `with`, try/catch/finally, raising a runtime error and
// throwing a value; and the flow values by which the bodies of `with` and `try` (C++ lambdas)
// say how they ended.
//
// A body that cannot leave early returns nothing. A body that can returns how it ended:
//
//   return Next();        the body ran to its end                       (a Step)
//   return Break();       break: leave the innermost `with`             (a Step)
//   return Continue();    continue: on to the innermost `with`'s next   (a Step)
//   return Return(v);     return v (Return() for `return;`) from the    (a Flow)
//                         compiled function
//
// A body that may return from the function returns a Flow (a lambda that also breaks or goes
// on says `-> Flow`); one that only breaks or continues returns a Step. With consumes Steps and
// hands back a Flow only when its body can return; Try hands back the kind its bodies return.
// The caller passes what leaves on: a function body returns the result, an enclosing body
// returns the flow itself.
//
//   if (Flow flow = With(target, self, other, [&]() -> Flow { ... }); flow.Returns())
//       return flow.Result();
//   return Try([&] { ... return Break(); ... }, [&](const Value& e) {});   // in a with's body
//
// Invariant: when a script exception or a leaving flow leaves a kit scope, what that scope
// changed comes back: the frame chain (Frame), self and other (With), the running built-in and
// the collector's parent stack (the runtime's guards). A catch, and a finally that leaves while
// an error passes, also put the frame chain, CurrentSelf, the running built-in and the parent
// stack back to what they were when the try began, so state that code outside the kit changed
// without a guard cannot outlive the error either.

#include <cstdint>
#include <type_traits>
#include <utility>

#include "core/Error.h"
#include "core/WithIterator.h"
#include "script/Value.h"

struct FunctionEntry;
struct ScriptFrame;

namespace twl {

enum class FlowKind : uint8_t { Next, Break, Continue, Return };

// How a body that can break or continue ended.
class [[nodiscard]] Step {
public:
    FlowKind Kind() const { return m_kind; }

private:
    friend Step Next();
    friend Step Break();
    friend Step Continue();
    friend class Flow;
    explicit Step(FlowKind kind) : m_kind(kind) {}

    FlowKind m_kind;
};

// How a body that can return from the function ended.
class [[nodiscard]] Flow {
public:
    Flow(Step step) : m_kind(step.Kind()) {} // NOLINT: a Step is a Flow that returns nothing

    FlowKind Kind() const { return m_kind; }
    // The body returned from the compiled function.
    bool Returns() const { return m_kind == FlowKind::Return; }
    // Anything but Next: an enclosing body passes the flow on.
    bool Leaves() const { return m_kind != FlowKind::Next; }
    // What a Return carries (undefined for `return;`); the flow keeps nothing.
    Value Result() { return std::move(m_result); }
    // The Step of a flow that does not return.
    Step AsStep() const { return Step(m_kind); }

private:
    friend Flow Return(Value result);
    explicit Flow(Value result) : m_kind(FlowKind::Return), m_result(std::move(result)) {}

    FlowKind m_kind;
    Value m_result;
};

inline Step Next()
{
    return Step(FlowKind::Next);
}
inline Step Break()
{
    return Step(FlowKind::Break);
}
inline Step Continue()
{
    return Step(FlowKind::Continue);
}
inline Flow Return(Value result)
{
    return Flow(std::move(result));
}
inline Flow Return()
{
    return Return(Undefined());
}

namespace detail {

// A body's flow: Next for a body that returns nothing.
template <class Body, class... A>
Flow FlowOf(Body& body, A&&... args)
{
    using R = std::invoke_result_t<Body&, A...>;
    static_assert(std::is_void_v<R> || std::is_same_v<R, Step> || std::is_same_v<R, Flow>,
                  "a body returns nothing, a Step or a Flow");
    if constexpr (std::is_void_v<R>) {
        body(std::forward<A>(args)...);
        return Next();
    } else {
        return body(std::forward<A>(args)...);
    }
}

// What a scope hands back for bodies that return these: a Flow when any can return, else a Step
// when any can break or continue, else nothing.
template <class... R>
using FlowResult = std::conditional_t<(std::is_same_v<R, Flow> || ...), Flow,
                                      std::conditional_t<(std::is_same_v<R, Step> || ...), Step, void>>;

template <class Result>
Result Hand(Flow& flow)
{
    if constexpr (std::is_same_v<Result, Flow>)
        return std::move(flow);
    else if constexpr (std::is_same_v<Result, Step>)
        return flow.AsStep();
}

} // namespace detail

// The state a try puts back when it catches, taken when it begins.
class KitState {
public:
    KitState();
    void Restore() const;

private:
    ScriptFrame* m_frame;
    PTObjectBase* m_self;
    FunctionEntry* m_builtin;
    int m_parentDepth;
};

// While one lives, Throw hands values straight to the innermost catch.
class TryPoint {
public:
    TryPoint();
    ~TryPoint();
    TryPoint(const TryPoint&) = delete;
    TryPoint& operator=(const TryPoint&) = delete;

    // Puts the state back and gives the thrown value.
    Value Catch(const PTTWLException& thrown) const;
    static bool Active();

private:
    KitState m_state;
};

// with (target) { body }: body runs once for each instance or struct the target names, with
// self set to it and other to the caller's self; both come back when the loop ends, however it
// ends. Break and Continue act on this loop; a Return leaves it and is handed back.
namespace detail {

// A `with` over one object (a struct or an instance held in a value), the commonest form: self
// is the object and other the caller's self while the body runs once, and both come back when
// it ends, however it ends, as the general loop leaves them.
class WithOne {
public:
    WithOne(PTObjectBase*& self, PTObjectBase*& other, PTObjectBase* object)
        : m_self(self), m_other(other), m_savedSelf(self), m_savedOther(other)
    {
        other = self;
        self = object;
    }
    ~WithOne()
    {
        m_self = m_savedSelf;
        m_other = m_savedOther;
    }
    WithOne(const WithOne&) = delete;
    WithOne& operator=(const WithOne&) = delete;

private:
    PTObjectBase*& m_self;
    PTObjectBase*& m_other;
    PTObjectBase* m_savedSelf;
    PTObjectBase* m_savedOther;
};

} // namespace detail

template <class Body>
auto With(const Value& target, PTObjectBase*& self, PTObjectBase*& other, Body&& body)
{
    using R = std::invoke_result_t<Body&>;
    PTObjectBase* const one = target.Raw()->Kind() == VALUE_OBJECT ? target.Raw()->AsObject() : nullptr;
    if constexpr (std::is_same_v<R, Flow>) {
        if (one) {
            detail::WithOne scope(self, other, one);
            Flow flow = body();
            if (flow.Returns()) return flow;
            return Flow(Next());
        }
        for (WithLoop loop(&self, &other, target.Raw()); loop.Valid(); loop.Next()) {
            Flow flow = body();
            if (flow.Returns()) return flow;
            if (flow.Kind() == FlowKind::Break) break;
        }
        return Flow(Next());
    } else {
        if (one) {
            detail::WithOne scope(self, other, one);
            (void)detail::FlowOf(body);
            return;
        }
        for (WithLoop loop(&self, &other, target.Raw()); loop.Valid(); loop.Next())
            if (detail::FlowOf(body).Kind() == FlowKind::Break) break;
    }
}

// try { body } catch (e) { handler(e) }. The handler runs after the try has ended, so what it
// raises goes to an enclosing try.
template <class Body, class Handler>
auto Try(Body&& body, Handler&& handler)
{
    using Result = detail::FlowResult<std::invoke_result_t<Body&>, std::invoke_result_t<Handler&, const Value&>>;
    Value caught;
    bool thrown = false;
    Flow flow = Next();
    {
        TryPoint point;
        try {
            flow = detail::FlowOf(body);
        } catch (const PTTWLException& exception) {
            caught = point.Catch(exception);
            thrown = true;
        }
    }
    if (thrown) flow = detail::FlowOf(handler, static_cast<const Value&>(caught));
    return detail::Hand<Result>(flow);
}

// try { body } finally { finally }: finally runs however body ends. An error finally raises
// replaces the one that was passing; a finally that leaves (returns, breaks, continues) ends the
// try with its own flow, even while an error passes, which is then dropped.
template <class Body, class Finally>
auto TryFinally(Body&& body, Finally&& finally)
{
    using Result = detail::FlowResult<std::invoke_result_t<Body&>, std::invoke_result_t<Finally&>>;
    const KitState state;
    Flow flow = Next();
    bool dropped = false;
    try {
        flow = detail::FlowOf(body);
    } catch (const PTTWLException&) {
        flow = detail::FlowOf(finally);
        if (!flow.Leaves()) throw;
        state.Restore();
        dropped = true;
    } catch (...) {
        static_cast<void>(detail::FlowOf(finally));
        throw;
    }
    if (!dropped) {
        Flow last = detail::FlowOf(finally);
        if (last.Leaves()) flow = std::move(last);
    }
    return detail::Hand<Result>(flow);
}

// try { body } catch (e) { handler(e) } finally { finally }
template <class Body, class Handler, class Finally>
auto Try(Body&& body, Handler&& handler, Finally&& finally)
{
    return TryFinally([&] { return Try(body, handler); }, finally);
}

// Raises a runtime error with printf-style text (cut to 1,023 bytes). Returns only while
// errors are suppressed.
void Raise(const char* format, ...) __attribute__((format(printf, 1, 2)));

// throw value. Inside a try the value itself reaches the catch; with no try to take it, the
// runtime's handler search reports it.
void Throw(const Value& value);

} // namespace twl
