#include "core/Exceptions.h"

// A thrown value first looks for a handler among the bytecode interpreter's frames, which take
// it at their catch or finally targets. Every other handler is native: a compiled `try`
// block or one of the runner's catch sites, reached by throwing a PTTWLException. Runtime errors
// travel that way as their exception struct. Other values are announced as "Unable to find a
// handler ..." with their text, which itself arrives at the native handlers as a runtime error.
//
// A value with no text form (a struct without "toString" or "valueOf") cannot be announced. It
// is thrown natively as it is, so that a script's `throw` never vanishes; only reference errors,
// which the struct operators follow with checks of their own, are dropped when nothing takes
// them.

#include <cstring>

#include "core/Array.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/Members.h"
#include "core/ObjectTable.h"
#include "core/ScriptConversions.h"
#include "core/ScriptOpsInternal.h"
#include "core/ScriptRef.h"

ExceptionHookRecord ExceptionHook = {{{0}, 0, VALUE_UNDEFINED}, 0, 0, nullptr};
RValue UnhandledExceptionHandler = {{0}, 0, VALUE_UNDEFINED};

namespace {

constexpr const char* kExceptionClass = "PTTWLException";
constexpr const char* kExceptionPrototypeClass = "[[PTTWLException]]";

// Moves the pending value into an owned one; nothing is pending afterwards.
void TakePending(OwnedValue* thrown)
{
    RValue_Free(thrown->get());
    *thrown->get() = ExceptionHook.pendingValue;
    RValue_MakeUndefined(&ExceptionHook.pendingValue);
    ExceptionHook.pending = 0;
}

void SetPending(const RValue* value)
{
    RValue_Assign(&ExceptionHook.pendingValue, value);
    ExceptionHook.pending = 1;
}

[[noreturn]] void ThrowPendingNatively()
{
    OwnedValue thrown;
    TakePending(&thrown);
    throw PTTWLException(*thrown.get());
}

const RValue* FindMember(const RValue* value, const char* name)
{
    if (value->Kind() != VALUE_OBJECT || !value->AsObject()) return nullptr;
    return PTObjectBase_FindMember(value->AsObject(), name);
}

// The value's text for a report, or false when it has none.
bool TextOf(const RValue* value, OwnedValue* text)
{
    RValue_MakeUndefined(text->get());
    return JS_ToString(text->get(), value) == JS_STATUS_DONE && text->get()->Kind() == VALUE_STRING;
}

} // namespace

ExceptionInterpreterHooks& Exception_InterpreterHooks()
{
    static ExceptionInterpreterHooks hooks;
    return hooks;
}

void JS_Unwind()
{
    // The interpreter's frames first, newest first; the search ends at the native handlers when
    // none of them takes the value.
    ExceptionHook.unwinding = 0;
    if (!ExceptionHook.pending) return;
    if (Exception_InterpreterHooks().unwindToHandler()) {
        ExceptionHook.unwinding = 1;
        return;
    }
    OwnedValue thrown;
    TakePending(&thrown);
    if (Exception_IsScriptError(thrown.get())) throw PTTWLException(*thrown.get());

    OwnedValue text;
    if (!TextOf(thrown.get(), &text)) {
        SetPending(thrown.get());
        return;
    }
    OwnedValue callstackText;
    const RValue* callstack = FindMember(thrown.get(), "callstack");
    if (callstack && TextOf(callstack, &callstackText))
        PTError("Unable to find a handler for exception %s\n%s\n", text.get()->AsString(),
                callstackText.get()->AsString());
    else
        PTError("Unable to find a handler for exception %s\n", text.get()->AsString());
}

void JS_ThrowValue(const RValue* value)
{
    SetPending(value);
    JS_Unwind();
    if (ExceptionHook.pending && !ExceptionHook.unwinding) ThrowPendingNatively();
}

void JS_ThrowReferenceError(const char* message)
{
    OwnedValue text;
    RValue_MakeString(text.get(), message);
    OwnedValue error;
    RValue_MakeUndefined(error.get());
    // The error prototype slot is never filled in this program.
    JS_MakeError("ReferenceError", nullptr, error.get(), 1, text.get());
    SetPending(error.get());
    JS_Unwind();
    if (!ExceptionHook.unwinding && ExceptionHook.pending) {
        OwnedValue dropped;
        TakePending(&dropped);
    }
}

void CreateExceptionObject(RValue* out, const char* message, const char* longMessage, const char* script, int32_t line,
                           const std::vector<std::string>& stacktrace)
{
    PTObjectBase* prototype = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    prototype->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    prototype->m_className = kExceptionPrototypeClass;
    prototype->m_prototype = nullptr;
    prototype->AddObject("toString", JS_CreateFunctionObject(StructToString, 0, false),
                         MEMBER_CONFIGURABLE | MEMBER_WRITABLE);
    prototype->m_getOwnProperty = JS_GetOwnProperty;

    JS_CreateObject(out);
    PTObjectBase* error = out->AsObject();
    error->m_className = kExceptionClass;
    error->m_prototype = prototype;
    GCWriteBarrier(error, prototype);
    error->AddString("message", message ? message : "", MEMBER_ATTRIBUTES_DEFAULT);
    error->AddString("longMessage", longMessage ? longMessage : "", MEMBER_ATTRIBUTES_DEFAULT);
    error->AddString("script", script ? script : "", MEMBER_ATTRIBUTES_DEFAULT);
    error->AddReal("line", double(line), MEMBER_ATTRIBUTES_DEFAULT);

    OwnedValue trace;
    RefDynamicArrayOfRValue* array = Array_Create();
    RValue_MakeArray(trace.get(), array);
    if (Array_Grow(array, int64_t(stacktrace.size())))
        for (size_t i = stacktrace.size(); i-- > 0;) RValue_MakeString(&array->m_items[i], stacktrace[i].c_str());
    error->AddValue("stacktrace", trace.get(), MEMBER_ATTRIBUTES_DEFAULT);
}

bool Exception_IsScriptError(const RValue* value)
{
    return value->Kind() == VALUE_OBJECT && value->AsObject() && value->AsObject()->m_className &&
           std::strcmp(value->AsObject()->m_className, kExceptionClass) == 0;
}

std::string Exception_MemberText(const RValue* value, const char* name)
{
    const RValue* member = FindMember(value, name);
    return member && member->Kind() == VALUE_STRING ? member->AsString() : "";
}

double Exception_MemberReal(const RValue* value, const char* name)
{
    const RValue* member = FindMember(value, name);
    if (!member) return 0.0;
    switch (member->Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
        return RValue_ToReal(member);
    default:
        return 0.0;
    }
}

std::vector<std::string> Exception_MemberTexts(const RValue* value, const char* name)
{
    std::vector<std::string> texts;
    const RValue* member = FindMember(value, name);
    if (!member || member->Kind() != VALUE_ARRAY || !member->AsArray()) return texts;
    const RefDynamicArrayOfRValue* array = member->AsArray();
    for (int32_t i = 0; i < array->m_length; ++i)
        texts.emplace_back(array->m_items[i].Kind() == VALUE_STRING ? array->m_items[i].AsString() : "");
    return texts;
}

bool Exception_CallUnhandledHandler(const RValue* thrown, int32_t* exitCode)
{
    if (!RValue_IsCallableFunction(&UnhandledExceptionHandler)) return false;
    ErrorsSuppressed = true;
    OwnedValue result;
    RValue_MakeReal(result.get(), 1.0);
    RValue argument = *thrown;
    RValue* arguments[] = {&argument};
    try {
        CallMethodValue(GlobalObject, GlobalObject, result.get(), 1, &UnhandledExceptionHandler, arguments);
    } catch (const PTTWLException&) {
        // A handler that throws in turn leaves its result as it stood.
    }
    *exitCode = RValue_ToInt32(result.get());
    return true;
}
