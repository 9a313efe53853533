#pragma once
// Test support for the services of compiled scripts: the standard member hooks, a global object,
// a fake world of instances, and empty function and variable tables; every object the test made
// is reclaimed when it ends.

#include <gtest/gtest.h>

#include <optional>

#include "FakeInstanceProvider.h"
#include "ObjectTestSupport.h"
#include "core/BuiltinVariables.h"
#include "core/FunctionTable.h"
#include "core/Members.h"
#include "core/VariableAccess.h"

class ServicesFixture : public testing::Test {
protected:
    void SetUp() override
    {
        m_savedHooks = ObjectModel_Hooks();
        Members_InstallHooks();
        Code_Function_Free();
        BuiltinVariables_Free();
        m_sweep.emplace();
        m_savedGlobal = GlobalObject;
        GlobalObject = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    }

    void TearDown() override
    {
        VariableAccess_Hooks() = VariableAccessHooks{};
        BuiltinVariables_Free();
        Code_Function_Free();
        m_sweep.reset();
        GlobalObject = m_savedGlobal;
        ObjectModel_Hooks() = m_savedHooks;
    }

    static PTObjectBase* MakeStruct()
    {
        RValue value;
        RValue_MakeUndefined(&value);
        JS_CreateObject(&value);
        return value.pObj;
    }

    FakeInstanceProvider m_world;

private:
    ObjectModelHooks m_savedHooks;
    PTObjectBase* m_savedGlobal = nullptr;
    std::optional<ObjectSweepScope> m_sweep;
};
