#pragma once
// Thrown values: the pending value and the search for its handler, the struct that a runtime
// error throws, and the game's handler for exceptions that nothing catches.
//
// Invariants:
// - pending is 1 exactly while a thrown value waits for a handler; the pending value is an owned
//   copy, released when the next throw replaces it.
// - unwinding is 1 only while control is being moved to a bytecode handler; calls made meanwhile
//   report status 2 (core/Members.h). When no interpreter frame takes a thrown value, the search
//   ends with the native handlers: compiled `try` blocks and the runner's catch sites, which
//   receive a PTTWLException.
// - UnhandledExceptionHandler is undefined or a method value; its object stays alive through the
//   root container while it is installed.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Hook.h"
#include "core/RValue.h"

struct ExceptionHookRecord {
    RValue pendingValue;
    uint8_t pending;
    uint8_t unwinding;
    // The interpreter frame that received control at its catch or finally target; null after the
    // catch finishes.
    void* handlerFrame;
};
extern ExceptionHookRecord ExceptionHook;

extern RValue UnhandledExceptionHandler;

// The bytecode interpreter's side of the search: its frames take a thrown value at their catch or
// finally targets, and the try hooks keep those targets on its running frame. Empty: no
// interpreter, so no frame takes anything and the hooks do nothing.
struct ExceptionInterpreterHooks {
    // Moves control to the nearest interpreter frame with a catch or finally target for the
    // pending value (the frames above it are left, handlerFrame set); false when none has one.
    Optional<bool()> unwindToHandler;
    Optional<void(int32_t catchTarget, int32_t finallyTarget)> tryHook;
    Optional<void()> tryUnhook;
    TWL_HOOK_FIELDS(unwindToHandler, tryHook, tryUnhook)
};
ExceptionInterpreterHooks& Exception_InterpreterHooks();

// Makes value the pending value and searches its handler. A value that no handler takes is
// thrown as a PTTWLException (a runtime error's struct, or any value without a text form), or
// raised as "Unable to find a handler for exception ..." with its text.
void JS_ThrowValue(const RValue* value);
// Searches the handler of the pending value. Returns only when a bytecode handler took it, or
// when the value has no text form (it is then still pending).
void JS_Unwind();
// Throws an "Error" struct named "ReferenceError". When no bytecode handler takes it, nothing is
// reported and nothing stays pending: the operator that threw goes on to its own checks.
void JS_ThrowReferenceError(const char* message);

// The value a runtime error throws: a struct of class "PTTWLException" with the members
// "message", "longMessage", "script" (strings), "line" (real) and "stacktrace" (an array of
// strings, innermost frame first); its prototype, of class "[[PTTWLException]]", gives it its
// text form. out is released first.
void CreateExceptionObject(RValue* out, const char* message, const char* longMessage, const char* script, int32_t line,
                           const std::vector<std::string>& stacktrace);
// True for a struct made by CreateExceptionObject.
bool Exception_IsScriptError(const RValue* value);
// The exception struct's members; empty, 0 or none when the value has no such member.
std::string Exception_MemberText(const RValue* value, const char* name);
double Exception_MemberReal(const RValue* value, const char* name);
std::vector<std::string> Exception_MemberTexts(const RValue* value, const char* name);

// Calls the installed handler with the thrown value (self and other the global object) with
// errors suppressed for good, as the process is about to end; false when none is installed.
// *exitCode is the handler's result as an int32.
bool Exception_CallUnhandledHandler(const RValue* thrown, int32_t* exitCode);
