#pragma once
// A built-in of the function table replaced for a scope, the runner's own put back after: a test's
// fake, or a spy that records its calls and hands them on to Own().

#include <gtest/gtest.h>

#include "core/FunctionTable.h"

class ScopedBuiltin {
public:
    ScopedBuiltin(const char* name, BuiltinFunction fake) : m_name(name)
    {
        FunctionEntry* entry = nullptr;
        EXPECT_TRUE(Code_Function_GetEntry(Function_FindBuiltin(name), &entry)) << name;
        m_own = entry ? entry->function : nullptr;
        Function_Replace(name, fake);
    }
    ~ScopedBuiltin() { Function_Replace(m_name, m_own); }
    ScopedBuiltin(const ScopedBuiltin&) = delete;
    ScopedBuiltin& operator=(const ScopedBuiltin&) = delete;
    BuiltinFunction Own() const { return m_own; }

private:
    const char* m_name;
    BuiltinFunction m_own;
};
