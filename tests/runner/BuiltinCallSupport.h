#pragma once
// Calling a registered built-in by name from a test as compiled code does, with real arguments.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CompiledServices.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"

// The built-in's result as a real (-999 when it gives none); errors pass through.
inline double CallBuiltin(const char* name, std::vector<double> args, PTObjectBase* self = nullptr,
                          PTObjectBase* other = nullptr)
{
    int32_t id = -1;
    EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
    std::vector<RValue> values(args.size());
    std::vector<RValue*> pointers;
    for (size_t i = 0; i < args.size(); ++i) {
        RValue_MakeReal(&values[i], args[i]);
        pointers.push_back(&values[i]);
    }
    RValue result;
    RValue_MakeUndefined(&result);
    CallBuiltinByIndex(self, other != nullptr ? other : self, &result, int(args.size()), id, pointers.data());
    const double value = result.Kind() == VALUE_REAL ? result.val : -999.0;
    RValue_Free(&result);
    return value;
}

// The message the call raises, or "" when it raises none.
inline std::string RaisedBy(const char* name, std::vector<double> args, PTObjectBase* self = nullptr)
{
    try {
        CallBuiltin(name, std::move(args), self);
    } catch (const RuntimeError& e) {
        return e.what();
    }
    return "";
}
