#pragma once
// Test support for the kit: the struct fixture of the core tests, with this program's
// compiled-code table standing as its scripts, the test scripts' built-ins and the variable
// built-ins registered, and two built-in variables of its own: test_x of instances (the
// instance's "x" slot below) and the global test_room.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/StructTestSupport.h"
#include "KitNames.h"
#include "KitScripts.h"
#include "core/BuiltinVariables.h"
#include "core/Convert.h"
#include "core/FunctionTable.h"
#include "lib/VariableBuiltins.h"
#include "script/CodeTable.h"

// What the test's built-in variables read and write.
struct KitBuiltinVariables {
    double x = 0;
    double room = 0;
    int xReads = 0;
    int xWrites = 0;
};
inline KitBuiltinVariables g_kitVariables;

// StructFixture's own Call (a built-in by name) hides twl::Call inside test bodies: they name the
// kit's call in full.
class KitFixture : public StructFixture {
protected:
    void SetUp() override
    {
        StructFixture::SetUp();
        CompiledCode_UseStandaloneScripts();
        static const BuiltinFunctionRow kTestBuiltins[] = {
            {"test_lane_width", F_TestLaneWidth, 1, 0},
            {"test_push_and_raise", F_TestPushAndRaise, 0, 0},
        };
        Function_AddTable(kTestBuiltins);
        VariableBuiltins_Register();
        g_kitVariables = KitBuiltinVariables{};
        static const BuiltinVariableRow kInstanceVariables[] = {{"test_x", GetX, SetX, 0}};
        static const BuiltinVariableRow kGlobalVariables[] = {{"test_room", GetRoom, SetRoom, 0}};
        BuiltinVariable_AddTable(kInstanceVariables);
        BuiltinVariable_EndInstanceGroup();
        BuiltinVariable_AddTable(kGlobalVariables);
        // The function and variable tables were made anew: links resolve again against them.
        twl::Links_Forget();
    }

    void TearDown() override
    {
        // The sweep frees the statics structs along with everything else the test made.
        CompiledCode_ForgetStatics();
        StructFixture::TearDown();
        BuiltinVariables_Free();
        twl::Links_Forget();
    }

    // The texts of the elements of an array value; non-strings in the form ToText gives.
    static std::vector<std::string> ElementTexts(const twl::Value& array)
    {
        std::vector<std::string> texts;
        const int32_t length = Array_Length(array.Raw()->AsArray());
        for (int32_t i = 0; i < length; ++i) texts.push_back(array.At(i).ToText());
        return texts;
    }

private:
    // test_x reads and writes only on instances, as the runner's instance variables do.
    static bool GetX(PTObjectBase* self, int32_t, RValue* result)
    {
        if (!self || self->m_kind != OBJECT_KIND_INSTANCE) return false;
        ++g_kitVariables.xReads;
        RValue_MakeReal(result, g_kitVariables.x);
        return true;
    }
    static bool SetX(PTObjectBase* self, int32_t, RValue* value)
    {
        if (!self || self->m_kind != OBJECT_KIND_INSTANCE) return false;
        ++g_kitVariables.xWrites;
        g_kitVariables.x = RValue_ToReal(value);
        return true;
    }
    static bool GetRoom(PTObjectBase*, int32_t, RValue* result)
    {
        RValue_MakeReal(result, g_kitVariables.room);
        return true;
    }
    static bool SetRoom(PTObjectBase*, int32_t, RValue* value)
    {
        g_kitVariables.room = RValue_ToReal(value);
        return true;
    }
};
