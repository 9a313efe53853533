// The script built-ins on a packed game's scripts: names by id, calls by id in place and from an
// array, the offset and count of an array call, its messages, and balanced string references.

#include <functional>

#include "AssetGameSupport.h"
#include "AssetScripts.h"
#include "runner/world/Script.h"

namespace {

// Calls scripts and built-ins through script_execute and script_execute_ext and checks what
// arrived on the other side. The script asset_args records its arguments as text in the global
// g_assetArgsCall and returns ten times their count, so a test can check both the record and the
// result. The record outlives a call, so SetUp clears it, and a loop that calls repeatedly has to
// clear it again. Ids from 100000 up name scripts, while lower ones name entries of the function
// table or plain script indices.
class ScriptBuiltins : public AssetGame {
protected:
    void SetUp() override
    {
        AssetGame::SetUp();
        ASSERT_TRUE(Start(Game()));
        m_args = Script_FindIdByName("asset_args");
        ASSERT_GE(m_args, 100000);
        g_assetArgsCall = AssetArgsCall{};
    }

    // [1, 2, 3]
    TestValue OneTwoThree()
    {
        // Make takes pointers to the values, so they need names that live until the call is done.
        const TestValue one = R(1), two = R(2), three = R(3);
        return m_arrays.Make({&one, &two, &three});
    }

    TestArrays m_arrays;
    int32_t m_args = -1;
};

TEST_F(ScriptBuiltins, NamesAndExistence)
{
    // Id 0 is below the script range, so its expected name comes from the first entry of the
    // function table and not from a script.
    FunctionEntry* first = nullptr;
    ASSERT_TRUE(Code_Function_GetEntry(0, &first));
    const struct {
        double id;
        std::string name;
    } cases[] = {{100000, Script_GetName(0)},    {99999, "<unknown>"},           {-5, "<undefined>"},
                 {0, Function_EntryName(first)}, {double(m_args), "asset_args"}, {150000, "<undefined>"}};
    for (const auto& c : cases) EXPECT_EQ(Text(Call("script_get_name", R(c.id))), c.name) << c.id;
    EXPECT_EQ(Real(Call("script_exists", R(m_args))), 1);
    // The same script is found without the 100000 added to its index.
    EXPECT_EQ(Real(Call("script_exists", R(m_args - 100000))), 1) << "a plain script index too";
    EXPECT_EQ(Real(Call("script_exists", R(150000))), 0);
}

TEST_F(ScriptBuiltins, ExecuteCallsScriptsAndBuiltinsById)
{
    // Two arguments give 2 * 10 = 20, and the number 1 is recorded as the text "1".
    EXPECT_EQ(Real(Call("script_execute", R(m_args), R(1), S("a"))), 20);
    EXPECT_EQ(g_assetArgsCall.arguments, (std::vector<std::string>{"1", "a"}));
    EXPECT_EQ(Real(Call("script_execute", R(m_args))), 0);
    EXPECT_EQ(g_assetArgsCall.count, 0);
    // Function_FindBuiltin gives an index below the script range, and script_execute accepts it as
    // well.
    EXPECT_EQ(Real(Call("script_execute", R(Function_FindBuiltin("abs")), R(-3))), 3);
    EXPECT_NE(RaisedText([] { Call("script_execute", R(150000)); }).find("Trying to execute non-existing script."),
              std::string::npos);
}

TEST_F(ScriptBuiltins, ExecuteExtTakesItsArgumentsFromAnArray)
{
    const struct {
        // Left empty, the offset is 0 and the count runs to the end of the array. A count too
        // large is cut to what remains, so {1, 9} passes "2" and "3". A negative count passes
        // nothing, and so does offset 3, which equals the length and is still allowed.
        std::vector<double> extra; // offset, count
        std::vector<std::string> passed;
    } cases[] = {{{}, {"1", "2", "3"}}, {{1}, {"2", "3"}},   {{1, 1}, {"2"}}, {{3}, {}},
                 {{0, -4}, {}},         {{1, 9}, {"2", "3"}}};
    for (const auto& c : cases) {
        std::vector<TestValue> args{R(m_args), OneTwoThree()};
        for (double v : c.extra) args.push_back(R(v));
        // Without this, a call that never reached the script could pass on the arguments of the
        // row before.
        g_assetArgsCall = AssetArgsCall{};
        const TestValue result = CallBuiltinByName("script_execute_ext", args);
        EXPECT_EQ(g_assetArgsCall.arguments, c.passed);
        EXPECT_EQ(Real(result), 10.0 * double(c.passed.size()));
    }
    const TestValue four = R(4), nine = R(9);
    EXPECT_EQ(Real(Call("script_execute_ext", R(Function_FindBuiltin("max")), m_arrays.Make({&four, &nine}))), 9)
        << "a built-in receives the array's count";

    const struct {
        std::function<void()> call;
        // The upper bound in the text is the array's length, so offset 4 is refused for three
        // items. A second argument that is no array is reported as such when no offset is given;
        // with an offset, the range check speaks first and counts the length as 0.
        const char* message;
    } errors[] = {
        {[&] { Call("script_execute_ext", R(m_args), OneTwoThree(), R(4)); },
         "array base offset 4 is out of range 0..3"},
        {[&] { Call("script_execute_ext", R(m_args), OneTwoThree(), R(-1)); },
         "array base offset -1 is out of range 0..3"},
        {[&] { Call("script_execute_ext", R(m_args), R(5)); }, "script_execute_ext : argument 2 is not an array"},
        {[&] { Call("script_execute_ext", R(m_args), R(5), R(2)); }, "array base offset 2 is out of range 0..0"},
        {[&] { Call("script_execute_ext", R(150000), OneTwoThree()); }, "Trying to execute non-existing script."},
    };
    for (const auto& e : errors) EXPECT_NE(RaisedText(e.call).find(e.message), std::string::npos) << e.message;
}

TEST_F(ScriptBuiltins, StringsKeepTheirReferenceCountsThroughACall)
{
    TestValue text = S("kept");
    const TestValue array = m_arrays.Make({&text});
    // Points at the string inside the array, so the count read here is the one a call would raise
    // and lower.
    RefString* holder = array.get()->AsArray()->m_items[0].AsRefString();
    const int32_t before = holder->m_refCount;
    Call("script_execute_ext", R(m_args), array);
    EXPECT_EQ(holder->m_refCount, before);
    EXPECT_EQ(g_assetArgsCall.arguments, (std::vector<std::string>{"kept"}));
    // The id is unknown, so the call ends in an error after the array was handed over. The count
    // must come back to the same number on this way out too.
    RaisedText([&] { Call("script_execute_ext", R(150000), array); });
    EXPECT_EQ(holder->m_refCount, before) << "released before the error too";
}

} // namespace
