#pragma once
// Try blocks in the interpreter's tests: the code of a try, a throw and a catch, spelled as the
// compiler lays them out, and the runtime's hooks pointed at the interpreter while a test runs.

#include <cstdint>
#include <utility>

#include "VMTestWords.h"
#include "core/Exceptions.h"
#include "core/FunctionTable.h"
#include "core/StructOps.h"
#include "vm/VMExec.h"

namespace vmtest {

inline uint32_t BuiltinId(const char* name)
{
    return uint32_t(Function_FindBuiltin(name));
}

// push.i n; conv.i.v: the word index of the push, for a position patched in later.
inline size_t PushValue(Code& code, int32_t n)
{
    code.Add(Word(0x84, VM_TYPE_INT, 0, n)).Add(Word(0x07, VM_TYPE_INT, VM_TYPE_VARIABLE));
    return code.words.size() - 2;
}

// call.i name argc; popz.v
inline void CallBuiltin(Code& code, const char* name, int32_t argc)
{
    code.Add(Word(0xD9, VM_TYPE_INT, 0, argc)).Add(BuiltinId(name)).Add(Word(0x9E, VM_TYPE_VARIABLE));
}

// call.i name 0, its result left on the stack.
inline void PushBuiltin(Code& code, const char* name)
{
    code.Add(Word(0xD9, VM_TYPE_INT, 0, 0)).Add(BuiltinId(name));
}

// try_hook(catch, finally): the push words of the two positions (catch first).
inline std::pair<size_t, size_t> Try(Code& code)
{
    const size_t finallyAt = PushValue(code, -1);
    const size_t catchAt = PushValue(code, -1);
    CallBuiltin(code, "@@try_hook@@", 2);
    return {catchAt, finallyAt};
}

inline void Throw(Code& code, int32_t n)
{
    PushValue(code, n);
    CallBuiltin(code, "@@throw@@", 1);
}

// The word at index becomes push.i of the code's present end: a position.
inline void Here(Code& code, size_t index)
{
    code.words[index] = Word(0x84, VM_TYPE_INT, 0, code.Length());
}

// What a catch does before it returns the thrown value on top.
inline void Catch(Code& code)
{
    CallBuiltin(code, "@@try_unhook@@", 0);
    CallBuiltin(code, "@@finish_catch@@", 0);
    code.Add(Word(0x9C, VM_TYPE_VARIABLE));
}

inline void Unreached(Code& code)
{
    PushValue(code, 99);
    code.Add(Word(0x9C, VM_TYPE_VARIABLE));
}

// The runtime's try, unhook and unwinding go to the interpreter while it lives.
class TryHooksScope {
public:
    TryHooksScope()
    {
        if (Function_FindBuiltin("@@try_hook@@") < 0) RegisterStructFunctions();
        Exception_InterpreterHooks().unwindToHandler = VM_UnwindToHandler;
        Exception_InterpreterHooks().tryHook = VM_TryHook;
        Exception_InterpreterHooks().tryUnhook = VM_TryUnhook;
    }
    ~TryHooksScope() { Exception_InterpreterHooks() = ExceptionInterpreterHooks{}; }
    TryHooksScope(const TryHooksScope&) = delete;
    TryHooksScope& operator=(const TryHooksScope&) = delete;
};

} // namespace vmtest
