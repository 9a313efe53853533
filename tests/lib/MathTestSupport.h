#pragma once
// Test support for the built-ins that RegisterMathFunctions and VariableBuiltins_Register add: a
// fixture with those built-ins in a fresh function table, the standard member hooks, a global
// object, a fake script table and a fake world of instances, which frees every object the test
// made; calls by name; and makers and readers of values.

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "../core/FakeInstanceProvider.h"
#include "../core/ObjectTestSupport.h"
#include "../core/ValueTestSupport.h"
#include "core/Array.h"
#include "core/BuiltinVariables.h"
#include "core/FunctionTable.h"
#include "core/Members.h"
#include "core/ScriptRef.h"
#include "lib/MathBuiltins.h"
#include "lib/VariableBuiltins.h"

using TV = TestValue;

// One script of the fake script table.
struct LibScript {
    std::string name; // "twl_Script_<name>"
    CompiledFunction function = nullptr;
    PTObjectBase* statics = nullptr;
};

class LibFixture : public testing::Test {
protected:
    void SetUp() override
    {
        m_savedHooks = ObjectModel_Hooks();
        Members_InstallHooks();
        ObjectModel_Hooks().scriptExists = [](int32_t i) { return i >= 0 && size_t(i) < Scripts().size(); };
        ScriptTableHooks& scripts = Function_ScriptHooks();
        scripts.count = [] { return int32_t(Scripts().size()); };
        scripts.name = [](int32_t i) { return Scripts()[size_t(i)].name.c_str(); };
        scripts.function = [](int32_t i) { return Scripts()[size_t(i)].function; };
        scripts.staticsHolder = [](int32_t i) { return &Scripts()[size_t(i)].statics; };
        Members_InstanceHooks().firstInstance = FirstInstance;
        Members_InstanceHooks().instanceId = [](const PTObjectBase* instance) { return World()->IdOf(instance); };
        Code_Function_Free();
        RegisterMathFunctions();
        VariableBuiltins_Register();
        // Arrays go too: one left behind would hold structs freed here, and a later
        // collection in the same process would read them.
        m_sweep.emplace(SweptArrays::Collected);
        m_savedGlobal = GlobalObject;
        GlobalObject = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        m_world.emplace();
        World() = &*m_world;
    }

    void TearDown() override
    {
        World() = nullptr;
        m_world.reset();
        m_sweep.reset();
        GlobalObject = m_savedGlobal;
        Scripts().clear();
        Function_ScriptHooks() = ScriptTableHooks{};
        Members_InstanceHooks() = InstanceHooks{};
        Code_Function_Free();
        BuiltinVariables_Free();
        ObjectModel_Hooks() = m_savedHooks;
    }

public:
    static std::vector<LibScript>& Scripts()
    {
        static std::vector<LibScript> scripts;
        return scripts;
    }

    static FakeInstanceProvider*& World()
    {
        static FakeInstanceProvider* world = nullptr;
        return world;
    }

    // Calls a registered built-in by name with copies of the arguments, as compiled code does.
    static TV Call(const char* name, std::initializer_list<TV> args, PTObjectBase* self = nullptr,
                   PTObjectBase* other = nullptr)
    {
        std::vector<TV> held(args);
        return CallWith(name, held, self, other);
    }

    // The same with the caller's own values, which the built-in may change in place.
    static TV CallWith(const char* name, std::vector<TV>& args, PTObjectBase* self = nullptr,
                       PTObjectBase* other = nullptr)
    {
        return CallBuiltinByName(name, args, self, other);
    }

    // The message a call raised, or "(no error)".
    static std::string Raised(const char* name, std::initializer_list<TV> args)
    {
        return RaisedText([&] { Call(name, args); });
    }

    static TV Array(std::initializer_list<TV> elements)
    {
        TV array = TV::Make(VALUE_ARRAY, [](RValue& v) { v.pArray = Array_Create(); });
        for (const TV& element : elements) ArrayValue_Push(array.get(), element.get());
        return array;
    }

    static TV Str(const char* text) { return TV::String(text); }

    static std::string Text(const TV& value)
    {
        const RValue* v = value.get();
        if (v->Kind() != VALUE_STRING) return "(not a string: " + DescribeValue(v) + ")";
        return v->pRefString && v->pRefString->m_text ? v->pRefString->m_text : "";
    }

    static double Real(const TV& value) { return value.get()->val; }

    // An array's elements as reals (strings and other kinds as NaN).
    static std::vector<double> Reals(const TV& array)
    {
        std::vector<double> out;
        const RefDynamicArrayOfRValue* a = array.get()->pArray;
        for (int32_t i = 0; a && i < a->m_length; ++i)
            out.push_back(a->m_items[i].Kind() == VALUE_REAL ? a->m_items[i].val : std::nan(""));
        return out;
    }

    static PTObjectBase* NewStruct()
    {
        RValue value;
        RValue_MakeUndefined(&value);
        JS_CreateObject(&value);
        return value.pObj;
    }

private:
    static PTObjectBase* FirstInstance(PTObjectBase* self, PTObjectBase* other, int32_t target)
    {
        switch (target) {
        case TARGET_SELF:
            return self;
        case TARGET_OTHER:
            return other;
        case TARGET_GLOBAL:
            return GlobalObject;
        case TARGET_ALL: {
            PTObjectBase* first = nullptr;
            Instances_ForEachActive([&](PTObjectBase* instance) {
                first = instance;
                return false;
            });
            return first;
        }
        default:
            if (target >= TARGET_FIRST_INSTANCE_ID) return Instances_FindById(target, INSTANCE_FLAGS_INACTIVE);
            return target >= 0 ? Instances_FirstOfObject(target) : nullptr;
        }
    }

    ObjectModelHooks m_savedHooks;
    PTObjectBase* m_savedGlobal = nullptr;
    std::optional<ObjectSweepScope> m_sweep;
    std::optional<FakeInstanceProvider> m_world;
};
