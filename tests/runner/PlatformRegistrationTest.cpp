// The platform group registers its rows in their fixed order: every stub answers 0 or -1 with
// its registered argument count and raises nothing, and one name is registered twice on purpose.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/ValueTestSupport.h"
#include "core/FunctionTable.h"
#include "runner/builtins/PlatformRegistration.h"

namespace {

using TV = TestValue;

// Checks the platform group's function table as a whole, registered anew for each test. One test
// walks the table by id, picks out the rows that share the two stub functions, calls them and
// tallies them against fixed totals. The other calls a few rows by name and looks for repeated
// names. Adding or removing a row therefore means changing the totals here.
class PlatformRegistration : public testing::Test {
protected:
    void SetUp() override
    {
        Code_Function_Free();
        RegisterPeltoFunctions();
    }
    void TearDown() override { Code_Function_Free(); }
};

TEST_F(PlatformRegistration, EveryStubAnswersWithItsCount)
{
    int zero = 0;
    int minusOne = 0;
    for (int32_t id = 0; id < Function_Count(); ++id) {
        FunctionEntry* entry = nullptr;
        BuiltinFunction function = nullptr;
        int32_t count = 0;
        ASSERT_TRUE(Code_Function_GetEntry(id, &entry, &function, &count));
        // Rows with a function of their own are passed over, so none of them runs on the filler
        // arguments.
        if (function != PlatformStub_Zero && function != PlatformStub_MinusOne) continue;
        // A negative count names no fixed number of arguments, so three are passed.
        std::vector<TV> args(size_t(count < 0 ? 3 : count), TV::Real(7));
        // These point into args, which must not grow or go away before the call.
        std::vector<RValue*> pointers;
        for (TV& arg : args) pointers.push_back(arg.get());
        // Starts undefined, so the number compared below has to come from the stub.
        TV result = TV::Undefined();
        const std::string raised = RaisedText(
            [&] { CallBuiltinByIndex(nullptr, nullptr, result.get(), int(pointers.size()), id, pointers.data()); });
        EXPECT_EQ(raised, "(no error)") << Function_EntryName(entry);
        EXPECT_EQ(result.get()->AsReal(), function == PlatformStub_Zero ? 0.0 : -1.0) << Function_EntryName(entry);
        (function == PlatformStub_Zero ? zero : minusOne)++;
    }
    // 51 and 362 make 413 stubs; the other 102 of the 515 rows have functions of their own.
    EXPECT_EQ(zero, 51);
    // The foreign platforms' 362; the video player registers its own 14 places.
    EXPECT_EQ(minusOne, 362);
    EXPECT_EQ(Function_Count(), 515);
}

TEST_F(PlatformRegistration, NamedAnswersAndTheOneKnownDuplicate)
{
    std::vector<TV> none;
    EXPECT_EQ(CallBuiltinByName("achievement_login", none).get()->AsReal(), 0.0);
    std::vector<TV> six(6, TV::Real(1));
    EXPECT_EQ(CallBuiltinByName("switch_controller_vibrate_hd", six).get()->AsReal(), -1.0);
    EXPECT_EQ(CallBuiltinByName("Pelto_GetDevice", none).get()->AsReal(), -1.0);
    // Answers 1, so this row is neither of the stubs.
    EXPECT_EQ(CallBuiltinByName("code_is_compiled", none).get()->AsReal(), 1.0);
    EXPECT_GE(Function_FindBuiltin("switch_controller_get_default joycon_assignment"), 0);
    // The whole list is compared, so a second repeated name would fail here.
    EXPECT_EQ(Function_CheckTables(), std::vector<std::string>{"psn_account_id_for_pad"});
}

} // namespace
