#pragma once
// Test support for the struct operators and named members: a fixture with the standard hooks,
// the struct built-ins, a global object and a table of fake scripts, which reclaims every object
// and array the test made.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ObjectTestSupport.h"
#include "core/MemoryManager.h"
#include "ValueTestSupport.h"
#include "core/Exceptions.h"
#include "core/FunctionTable.h"
#include "core/Members.h"
#include "core/ScriptConversions.h"
#include "core/StructOps.h"
#include "core/VariableMap.h"

// One script of the fake script table.
struct FakeScript {
    std::string name; // "twl_Script_<name>"
    CompiledFunction function = nullptr;
    bool constructor = false;
    PTObjectBase* statics = nullptr;
};

inline std::vector<FakeScript>& FakeScripts()
{
    static std::vector<FakeScript> scripts;
    return scripts;
}

class StructFixture : public testing::Test {
protected:
    void SetUp() override
    {
        m_savedHooks = ObjectModel_Hooks();
        Members_InstallHooks();
        ObjectModel_Hooks().scriptExists = [](int32_t i) { return i >= 0 && size_t(i) < FakeScripts().size(); };
        ScriptTableHooks& scripts = Function_ScriptHooks();
        scripts.count = [] { return int32_t(FakeScripts().size()); };
        scripts.name = [](int32_t i) { return FakeScripts()[size_t(i)].name.c_str(); };
        scripts.function = [](int32_t i) { return FakeScripts()[size_t(i)].function; };
        scripts.isConstructor = [](int32_t i) { return FakeScripts()[size_t(i)].constructor; };
        scripts.staticsHolder = [](int32_t i) { return &FakeScripts()[size_t(i)].statics; };
        Code_Function_Free();
        RegisterStructFunctions();
        // Arrays go too, whatever holds them: one left behind would hold structs freed here,
        // and a later collection in the same process would read them.
        m_sweep.emplace(SweptArrays::Collected);
        m_savedGlobal = GlobalObject;
        GlobalObject = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    }

    void TearDown() override
    {
        RValue_Free(&UnhandledExceptionHandler);
        RValue_MakeUndefined(&UnhandledExceptionHandler);
        RValue_Free(&ExceptionHook.pendingValue);
        RValue_MakeUndefined(&ExceptionHook.pendingValue);
        ExceptionHook.pending = 0;
        ExceptionHook.unwinding = 0;
        m_sweep.reset();
        GlobalObject = m_savedGlobal;
        FakeScripts().clear();
        Function_ScriptHooks() = ScriptTableHooks{};
        Code_Function_Free();
        ObjectModel_Hooks() = m_savedHooks;
    }

    // Calls a registered built-in by name, as compiled code does through its function links.
    static void Call(const char* name, RValue* result, PTObjectBase* self, PTObjectBase* other,
                     std::vector<RValue*> args = {})
    {
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_Find(name, &id)) << name;
        CallBuiltinByIndex(self, other, result, int(args.size()), id, args.data());
    }

    static PTObjectBase* NewStruct()
    {
        RValue value;
        RValue_MakeUndefined(&value);
        JS_CreateObject(&value);
        return value.pObj;
    }

    // A function object over a built-in.
    static RValue FunctionValue(BuiltinFunction function, int32_t length = 0)
    {
        return ObjectValueOf(JS_CreateFunctionObject(function, length, false));
    }

    // The member's text when it is a string, else a description.
    static std::string MemberText(PTObjectBase* object, const char* name)
    {
        const RValue* member = PTObjectBase_FindMember(object, name);
        if (!member) return "(absent)";
        return member->Kind() == VALUE_STRING ? StringTextOf(member) : DescribeValue(member);
    }

    static std::string StringTextOf(const RValue* value)
    {
        return value->pRefString && value->pRefString->m_text ? value->pRefString->m_text : "";
    }

private:
    ObjectModelHooks m_savedHooks;
    PTObjectBase* m_savedGlobal = nullptr;
    std::optional<ObjectSweepScope> m_sweep;
};
