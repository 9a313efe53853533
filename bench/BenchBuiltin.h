#pragma once
// A built-in found by name and called as a compiled function link calls it: through the function
// table by index, the arguments passed by pointer.

#include "core/FunctionTable.h"
#include "core/RValue.h"

class BenchBuiltin {
public:
    explicit BenchBuiltin(const char* name) : m_index(Function_FindBuiltin(name)) {}
    template <class... A>
    void operator()(RValue* result, A*... args) const
    {
        RValue* pointers[] = {args..., nullptr};
        CallBuiltinByIndex(nullptr, nullptr, result, int(sizeof...(A)), m_index, pointers);
    }

private:
    int32_t m_index;
};
