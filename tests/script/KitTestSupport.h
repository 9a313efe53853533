#pragma once
// Test support for the kit: the struct fixture of the core tests, with this program's
// compiled-code table standing as its scripts and the test scripts' built-ins registered.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/StructTestSupport.h"
#include "KitScripts.h"
#include "core/FunctionTable.h"
#include "script/CodeTable.h"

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
        // The function table was made anew: links resolve again against it.
        twl::Links_Forget();
    }

    void TearDown() override
    {
        // The sweep frees the statics structs along with everything else the test made.
        CompiledCode_ForgetStatics();
        StructFixture::TearDown();
        twl::Links_Forget();
    }

    // The texts of the elements of an array value; non-strings in the form ToText gives.
    static std::vector<std::string> ElementTexts(const twl::Value& array)
    {
        std::vector<std::string> texts;
        const int32_t length = Array_Length(array.raw()->pArray);
        for (int32_t i = 0; i < length; ++i) texts.push_back(array.at(i).ToText());
        return texts;
    }
};
