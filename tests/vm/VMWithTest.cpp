// With-blocks in whole activations over a room of the test's own: each target's instances run the
// body as self with the previous self as other, in the block's order, and self and other come
// back after it; breaking out frees the list of a long walk.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "VMTestWords.h"
#include "VMTryWords.h"
#include "core/Error.h"
#include "core/Exceptions.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "runner/data/Code.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "vm/VMBuffer.h"
#include "vm/VMExec.h"
#include "vm/VMVerify.h"

namespace {

using vmtest::BranchWord;
using vmtest::Code;
using vmtest::Word;

using Pair = std::pair<PTObjectBase*, PTObjectBase*>; // self, other
std::vector<Pair> s_ran;
RValue s_value; // what vmtest_with_value gives

TWL_BUILTIN(F_VMTestWithSeen)
{
    s_ran.push_back({g_VMCurrentContext->self, g_VMCurrentContext->other});
}

TWL_BUILTIN(F_VMTestWithValue)
{
    std::memcpy(static_cast<void*>(result), &s_value, 16);
}

RValue s_text;                     // what vmtest_with_text gives a reference to
PTObjectBase* s_raiseAt = nullptr; // the self vmtest_with_raise raises for
TWL_BUILTIN(F_VMTestWithText)
{
    RValue_CopyWithRef(result, &s_text);
}

TWL_BUILTIN(F_VMTestWithRaise)
{
    if (g_VMCurrentContext->self == s_raiseAt) PTError("raised inside a with-block");
}

int32_t Builtin(const char* name)
{
    static const bool registered = [] {
        Function_Add("vmtest_with_seen", F_VMTestWithSeen, 0, 1);
        Function_Add("vmtest_with_value", F_VMTestWithValue, 0, 1);
        Function_Add("vmtest_with_text", F_VMTestWithText, 0, 1);
        Function_Add("vmtest_with_raise", F_VMTestWithRaise, 0, 1);
        return true;
    }();
    (void)registered;
    return Function_FindBuiltin(name);
}

class VMWithTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Object_FreeAll();
        Run_Room = &m_room;
        s_ran.clear();
        for (int32_t index : {0, 1, 2, 3, 9}) AddObject(index);
        a = Make(0, 100001);
        b0 = Make(1, 100002);
        b1 = Make(1, 100003);
        for (int32_t i = 0; i < 3; ++i) c[i] = Make(2, 100010 + i);
        for (int32_t i = 0; i < 5; ++i) five[i] = Make(3, 100020 + i);
        self = Make(9, 100100);
        other = Make(9, 100101);
    }

    void TearDown() override
    {
        for (CInstance* instance : m_instances) {
            InstanceHash_Remove(instance);
            delete instance;
        }
        Object_FreeAll();
        Run_Room = nullptr;
    }

    void AddObject(int32_t index)
    {
        while (Object_Count() <= index) Object_Add();
        auto object = std::make_unique<CObject>(index);
        object->SetName("obj");
        Object_Insert(std::move(object));
    }

    CInstance* Make(int32_t objectIndex, int32_t id)
    {
        auto* instance = new CInstance(0.0f, 0.0f, id, objectIndex, true);
        m_instances.push_back(instance);
        InstanceHash_Add(instance);
        m_room.InsertInstanceByDepth(instance);
        return instance;
    }

    // prefix pushes the target; pushenv @end; body: seen; end: popenv @body; then seen once more.
    static Code With(Code prefix, uint32_t pushenvFlags = 0)
    {
        const uint32_t seen = uint32_t(Builtin("vmtest_with_seen"));
        Code code = std::move(prefix);
        code.Add(BranchWord(0xBA, 4) | pushenvFlags);
        code.Add(Word(0xD9, VM_TYPE_INT)).Add(seen).Add(Word(0x9E, VM_TYPE_VARIABLE));
        code.Add(BranchWord(0xBB, -3));
        code.Add(Word(0xD9, VM_TYPE_INT)).Add(seen).Add(Word(0x9E, VM_TYPE_VARIABLE));
        return code;
    }

    static Code Target(int32_t target) { return Code().Add(Word(0xC0, VM_TYPE_INT)).Add(uint32_t(target)); }

    // The value from vmtest_with_value, then target -9 (the value on the stack).
    static Code ValueTarget(bool stackTop = true)
    {
        Code code;
        code.Add(Word(0xD9, VM_TYPE_INT)).Add(uint32_t(Builtin("vmtest_with_value")));
        if (stackTop) code.Add(Word(0x84, VM_TYPE_INT, 0, -9));
        return code;
    }

    void Run(Code& code)
    {
        // What runs here is what the loader lets through.
        VMVerifyTables tables;
        tables.functionExists = [](int32_t) { return true; };
        std::string error;
        EXPECT_TRUE(VM_Verify(code.Bytes(), uint32_t(code.Length()), {0}, tables, &error)) << error;
        VMBuffer buffer(code.Bytes(), code.Length(), 0, 0);
        VM::Exec(&buffer, 0, "with", self, other, nullptr, nullptr, 0, nullptr);
        EXPECT_EQ(VM_PoolStacksInUse(), 0);
    }

    CRoom m_room;
    std::vector<CInstance*> m_instances;
    CInstance* a = nullptr;
    CInstance* b0 = nullptr;
    CInstance* b1 = nullptr;
    CInstance* c[3] = {};
    CInstance* five[5] = {};
    CInstance* self = nullptr;
    CInstance* other = nullptr;
};

TEST_F(VMWithTest, EachTargetRunsItsInstancesInTheBlocksOrderAndRestoresSelfAndOther)
{
    const Pair after{self, other};
    struct Case {
        const char* name;
        Code code;
        RValue value;
        std::vector<Pair> ran;
    };
    RValue unused;
    RValue_MakeUndefined(&unused);
    RValue undefined;
    RValue_MakeUndefined(&undefined);
    RValue idOfA;
    RValue_MakeReal(&idOfA, 100001);
    RValue objectA;
    RValue_MakeObject(&objectA, a);
    Case cases[] = {
        {"noone", With(Target(-4)), unused, {after}},
        {"self", With(Target(-1)), unused, {{self, self}, after}},
        {"other", With(Target(-2)), unused, {{other, self}, after}},
        {"an object of 1 instance", With(Target(0)), unused, {{a, self}, after}},
        {"an object of 2 runs them in order", With(Target(1)), unused, {{b0, self}, {b1, self}, after}},
        {"an object of 3 runs c, b, a", With(Target(2)), unused, {{c[2], self}, {c[1], self}, {c[0], self}, after}},
        {"an instance id", With(Target(100003)), unused, {{b1, self}, after}},
        {"an id of no instance", With(Target(199999)), unused, {after}},
        {"an index of no object", With(Target(7)), unused, {after}},
        {"-8", With(Target(-8)), unused, {after}},
        {"an undefined value runs nothing", With(ValueTarget()), undefined, {after}},
        {"a real value is an id", With(ValueTarget()), idOfA, {{a, self}, after}},
        {"an object value", With(ValueTarget()), objectA, {{a, self}, after}},
        {"the struct form", With(ValueTarget(false), 1u << 23), objectA, {{a, self}, after}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_ran.clear();
        s_value = c.value;
        Run(c.code);
        EXPECT_EQ(s_ran, c.ran);
    }
}

// Breaking out on the first instance drops the frame whatever it holds (a single instance, two with
// the second still to run, a list, which is freed) and restores self and other.
TEST_F(VMWithTest, BreakingOutOfAWalkFreesItsListAndRestoresSelfAndOther)
{
    // push.i target; pushenv @end; body: seen; popenv 0xF0; b @after; end: popenv @body; after: seen
    const uint32_t seen = uint32_t(Builtin("vmtest_with_seen"));
    const struct {
        int32_t target;
        CInstance* first;
    } cases[] = {{0, a}, {1, b0}, {3, five[4]}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        s_ran.clear();
        Code code = Target(c.target);
        code.Add(BranchWord(0xBA, 6));
        code.Add(Word(0xD9, VM_TYPE_INT)).Add(seen).Add(Word(0x9E, VM_TYPE_VARIABLE));
        code.Add(Word(0xBB, VM_TYPE_DOUBLE, VM_TYPE_EMPTY)).Add(BranchWord(0xB6, 2));
        code.Add(BranchWord(0xBB, -5));
        code.Add(Word(0xD9, VM_TYPE_INT)).Add(seen).Add(Word(0x9E, VM_TYPE_VARIABLE));
        Run(code);
        EXPECT_EQ(s_ran, (std::vector<Pair>{{c.first, self}, {self, other}}));
        EXPECT_EQ(VM_WithListsInUse(), 0);
    }
}

// A function that returns or exits inside a with-body over a long walk frees the walk's list:
// the outermost function, and a called one whose caller then goes on as itself.
TEST_F(VMWithTest, ReturningOrExitingInsideAWithBodyFreesItsList)
{
    const uint32_t seen = uint32_t(Builtin("vmtest_with_seen"));
    // push.i 3; pushenv @end; body: seen; <leave>; end: popenv @body; seen
    const auto leaving = [&](uint32_t leave) {
        Code code = Target(3);
        code.Add(BranchWord(0xBA, 4));
        code.Add(Word(0xD9, VM_TYPE_INT)).Add(seen).Add(leave);
        code.Add(BranchWord(0xBB, -3));
        code.Add(Word(0xD9, VM_TYPE_INT)).Add(seen).Add(Word(0x9E, VM_TYPE_VARIABLE));
        return code;
    };
    static CCode* s_callee = nullptr;
    VMExec_Hooks().scriptCode = [](int32_t index) { return index == 0 ? s_callee : nullptr; };
    for (const uint32_t leave : {Word(0x9C, VM_TYPE_VARIABLE), Word(0x9D, VM_TYPE_INT)}) {
        SCOPED_TRACE(leave == Word(0x9C, VM_TYPE_VARIABLE) ? "ret.v" : "exit.i");
        s_ran.clear();
        Code outermost = leaving(leave);
        Run(outermost);
        EXPECT_EQ(s_ran, (std::vector<Pair>{{five[4], self}}));
        EXPECT_EQ(VM_WithListsInUse(), 0);

        s_ran.clear();
        Code body = leaving(leave);
        VMBuffer buffer(body.Bytes(), body.Length(), 0, 0);
        CCode callee(-1, 0);
        callee.m_buffer = &buffer;
        callee.m_name = "callee";
        s_callee = &callee;
        // call.i 100000 0; popz.v; seen
        Code caller;
        caller.Add(Word(0xD9, VM_TYPE_INT)).Add(100000).Add(Word(0x9E, VM_TYPE_VARIABLE));
        caller.Add(Word(0xD9, VM_TYPE_INT)).Add(seen).Add(Word(0x9E, VM_TYPE_VARIABLE));
        Run(caller);
        EXPECT_EQ(s_ran, (std::vector<Pair>{{five[4], self}, {self, other}}));
        EXPECT_EQ(VM_WithListsInUse(), 0);
        callee.m_buffer = nullptr;
    }
    VMExec_Hooks().scriptCode = nullptr;
    s_callee = nullptr;
}

// text; <a with over self around the same>; raise; popz.v: an item the body holds when the raise
// may come (the inner body's raises first).
void ThrowingBody(vmtest::Code& code, bool nested);

// push.i target; pushenv @popenv; body; popenv @body
void ThrowingWith(vmtest::Code& code, int32_t target, bool nested)
{
    code.Add(Word(0xC0, VM_TYPE_INT)).Add(uint32_t(target));
    const size_t pushenv = code.words.size();
    code.Add(0);
    ThrowingBody(code, nested);
    const size_t popenv = code.words.size();
    code.Add(BranchWord(0xBB, int32_t(pushenv + 1) - int32_t(popenv)));
    code.words[pushenv] = BranchWord(0xBA, int32_t(popenv - pushenv));
}

void ThrowingBody(vmtest::Code& code, bool nested)
{
    vmtest::PushBuiltin(code, "vmtest_with_text");
    if (nested) ThrowingWith(code, -1, false);
    vmtest::CallBuiltin(code, "vmtest_with_raise", 0);
    code.Add(Word(0x9E, VM_TYPE_VARIABLE));
}

// A throw out of with-bodies releases the items pushed above each with-block's frame, whatever the
// frame holds at that moment (a single instance, two with the second still to run or run, or a
// list), as it does those below; the lists of the blocks it leaves go with them.
TEST_F(VMWithTest, AThrowReleasesTheItemsAboveTheWithBlocksItLeaves)
{
    using namespace vmtest;
    (void)Builtin("vmtest_with_text");
    TryHooksScope hooks;
    struct Case {
        const char* name;
        int32_t target;         // the with-block's target
        PTObjectBase* raiseAt;  // the self the raise comes for
        bool belowToo = false;  // an item between the try point and the with-block's frame
        bool nested = false;    // a with over self inside the body, with an item of its own
        bool inCallee = false;  // the with-block in a script the throw leaves
        bool tryInBody = false; // the try block inside a with over object 3
    };
    const Case cases[] = {
        {"a with over self", -1, self},
        {"two instances, on the first (the second still in the frame)", 1, b0},
        {"two instances, on the second", 1, b1},
        {"a list of five, in the middle", 3, five[2]},
        {"an item below the frame as well", 1, b1, true},
        {"nested with-blocks", 1, b1, false, true},
        {"in a callee the throw leaves", 3, five[1], true, true, true},
        {"a try block inside a with-body", 1, b1, true, true, false, true},
    };
    static CCode* s_callee = nullptr;
    VMExec_Hooks().scriptCode = [](int32_t index) { return index == 0 ? s_callee : nullptr; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RValue_MakeString(&s_text, "a text the stack refers to");
        RefString* holder = s_text.AsRefString();
        s_raiseAt = c.raiseAt;
        // The case's with-block, with the item below it when asked.
        const auto block = [&](Code& code) {
            if (c.belowToo) PushBuiltin(code, "vmtest_with_text");
            ThrowingWith(code, c.target, c.nested);
            if (c.belowToo) code.Add(Word(0x9E, VM_TYPE_VARIABLE));
        };
        Code callee;
        block(callee);
        callee.Add(Word(0x9C, VM_TYPE_EMPTY));
        VMBuffer calleeBuffer(callee.Bytes(), callee.Length(), 0, 0);
        CCode calleeCode(-1, 0);
        calleeCode.m_buffer = &calleeBuffer;
        calleeCode.m_name = "callee";
        s_callee = &calleeCode;

        // [push.i 3; pushenv @end;] try; the block or its call; unreached; catch: ... ret.v [end: popenv]
        Code caller;
        size_t pushenv = 0;
        if (c.tryInBody) {
            caller.Add(Word(0xC0, VM_TYPE_INT)).Add(3u);
            pushenv = caller.words.size();
            caller.Add(0);
        }
        const auto outer = Try(caller);
        if (c.inCallee)
            caller.Add(Word(0xD9, VM_TYPE_INT)).Add(100000u).Add(Word(0x9E, VM_TYPE_VARIABLE));
        else
            block(caller);
        Unreached(caller);
        Here(caller, outer.first);
        Catch(caller);
        if (c.tryInBody) {
            const size_t popenv = caller.words.size();
            caller.Add(BranchWord(0xBB, int32_t(pushenv + 1) - int32_t(popenv)));
            caller.words[pushenv] = BranchWord(0xBA, int32_t(popenv - pushenv));
        }

        VMVerifyTables tables;
        tables.functionExists = [](int32_t) { return true; };
        std::string error;
        ASSERT_TRUE(VM_Verify(caller.Bytes(), uint32_t(caller.Length()), {0}, tables, &error)) << error;
        ASSERT_TRUE(VM_Verify(callee.Bytes(), uint32_t(callee.Length()), {0}, tables, &error)) << error;
        VMBuffer buffer(caller.Bytes(), caller.Length(), 0, 0);
        RValue result;
        RValue_MakeUndefined(&result);
        VM::Exec(&buffer, 0, "with", self, other, &result, nullptr, 0, nullptr);
        EXPECT_TRUE(Exception_IsScriptError(&result));
        RValue_Free(&result);
        EXPECT_EQ(VM_PoolStacksInUse(), 0);
        EXPECT_EQ(VM_WithListsInUse(), 0);
        EXPECT_EQ(VM_TryRecordsInUse(), 0);
        EXPECT_EQ(holder->m_refCount, 1) << "only the test's own reference is left";
        RValue_Free(&s_text);
        s_callee = nullptr;
    }
    VMExec_Hooks().scriptCode = nullptr;
    s_raiseAt = nullptr;
}

TEST_F(VMWithTest, LocalAndGlobalTargetsAreReported)
{
    for (int32_t target : {-7, -5}) {
        SCOPED_TRACE(target);
        s_ran.clear();
        Code code = With(Target(target));
        ErrorSuppressionScope suppressed;
        Run(code);
        EXPECT_TRUE(suppressed.Seen());
        EXPECT_TRUE(s_ran.empty());
    }
}

} // namespace
