#pragma once
// Control flow that meets the runtime: `with`, try/catch/finally, raising a runtime error and
// throwing a value.
//
// Invariant: when a script exception leaves a kit scope, what that scope changed comes back:
// the frame chain (Frame), self and other (With), the running built-in and the collector's
// parent stack (the runtime's guards). A catch also puts the frame chain, CurrentSelf, the
// running built-in and the parent stack back to what they were when its try began, so state
// that code outside the kit changed without a guard cannot outlive the error either.

#include <type_traits>

#include "core/Error.h"
#include "core/WithIterator.h"
#include "script/Value.h"

struct FunctionEntry;
struct ScriptFrame;

namespace twl {

// with (target) { body }: body runs once for each instance or struct the target names, with
// self set to it and other to the caller's self; both come back when the loop ends, however it
// ends. A body that returns bool leaves the loop when it returns false (break).
template <class Body>
void With(const Value& target, PTObjectBase*& self, PTObjectBase*& other, Body&& body)
{
    for (WithLoop loop(&self, &other, target.raw()); loop.Valid(); loop.Next()) {
        if constexpr (std::is_same_v<std::invoke_result_t<Body&>, bool>) {
            if (!body()) break;
        } else {
            body();
        }
    }
}

// What a try block puts back when it catches. While one lives, Throw hands values straight to
// the innermost catch.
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
    ScriptFrame* m_frame;
    PTObjectBase* m_self;
    FunctionEntry* m_builtin;
    int m_parentDepth;
};

// try { body } catch (e) { handler(e) }. The handler runs after the try has ended, so what it
// raises goes to an enclosing try.
template <class Body, class Handler>
void Try(Body&& body, Handler&& handler)
{
    Value caught;
    bool thrown = false;
    {
        TryPoint point;
        try {
            body();
        } catch (const PTTWLException& exception) {
            caught = point.Catch(exception);
            thrown = true;
        }
    }
    if (thrown) handler(static_cast<const Value&>(caught));
}

// try { body } finally { finally }: finally runs however body ends; an error it raises itself
// replaces the one that was passing.
template <class Body, class Finally>
void TryFinally(Body&& body, Finally&& finally)
{
    try {
        body();
    } catch (...) {
        finally();
        throw;
    }
    finally();
}

// try { body } catch (e) { handler(e) } finally { finally }
template <class Body, class Handler, class Finally>
void Try(Body&& body, Handler&& handler, Finally&& finally)
{
    TryFinally([&] { Try(body, handler); }, finally);
}

// Raises a runtime error with printf-style text (cut to 1,023 bytes). Returns only while
// errors are suppressed.
void Raise(const char* format, ...) __attribute__((format(printf, 1, 2)));

// throw value. Inside a try the value itself reaches the catch; with no try to take it, the
// runtime's handler search reports it.
void Throw(const Value& value);

} // namespace twl
