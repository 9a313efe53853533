/*
 * Snapshots and restores the runtime's state around kit try blocks, and raises errors and values
 * into them. Try holds a TryPoint while its body runs; s_tryDepth counts these, and Throw reads it
 * to choose between a C++ exception and JS_ThrowValue. TryFinally takes only a KitState, so it
 * does not raise the count.
 */
#include "script/Control.h"

#include <cstdarg>
#include <cstdio>

#include "core/Exceptions.h"
#include "core/FunctionTable.h"
#include "core/GC.h"
#include "core/ScriptFrame.h"

namespace twl {

namespace {

// Kit try blocks alive on the machine stack.
int s_tryDepth = 0;

// The runtime's raiser cuts its messages at the same size.
constexpr size_t kMessageSize = 1024;

} // namespace

KitState::KitState()
    : m_frame(ScriptFrameHead), m_self(CurrentSelf), m_builtin(CurrentBuiltin), m_parentDepth(PopGCParent(0))
{}

void KitState::Restore() const
{
    ScriptFrameHead = m_frame;
    CurrentSelf = m_self;
    CurrentBuiltin = m_builtin;
    // Popping zero gives the current depth. Only entries above the snapshot go: 5 now against 3
    // then pops 2.
    const int depth = PopGCParent(0);
    if (depth > m_parentDepth) PopGCParent(depth - m_parentDepth);
}

TryPoint::TryPoint()
{
    ++s_tryDepth;
}

TryPoint::~TryPoint()
{
    --s_tryDepth;
}

Value TryPoint::Catch(const PTTWLException& thrown) const
{
    m_state.Restore();
    return Value::CopyOf(&thrown.GetValue());
}

bool TryPoint::Active()
{
    return s_tryDepth > 0;
}

void Raise(const char* format, ...)
{
    char message[kMessageSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    Error_RaiseMessage(message);
}

void Throw(const Value& value)
{
    if (TryPoint::Active()) throw PTTWLException(*value.Raw());
    JS_ThrowValue(value.Raw());
}

} // namespace twl
