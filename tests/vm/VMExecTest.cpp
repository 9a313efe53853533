// The execution engine on assembled blocks: results, ret and exit, arguments, the message pump
// every 4,096 branches, stack growth, suppressed errors ending the run; and the stack handlers
// (popz, dup) on a stack of their own.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "VMTestWords.h"
#include "core/Array.h"
#include "core/CompiledServices.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "runner/data/Code.h"
#include "vm/VMBuffer.h"
#include "vm/VMExec.h"
#include "vm/VMHandlers.h"
#include "vm/VMVerify.h"

namespace {

using vmtest::BranchWord;
using vmtest::Code;
using vmtest::Word;

// Gives a real with flags zero. The runs below start their result slot with Real(7), so a result
// that still reads 7 shows that the code wrote nothing there.
RValue Real(double d)
{
    RValue v;
    v.flags = 0;
    v.SetReal(d);
    return v;
}

// Number of times the processMessages hook ran. It lives at namespace scope so that the hook's
// lambda needs no capture; SetUp clears it, and the pump test clears it again for each case.
int s_pumps = 0;

// Runs assembled code through VM::Exec with a message hook that only counts. The hook table and
// the branch counter outlive a single run, so SetUp puts both in a known state and TearDown takes
// the hook out again for the tests that follow.
class VMExecTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_pumps = 0;
        VMExec_Hooks().processMessages = [] { ++s_pumps; };
        VM_SetBranchCountForTests(0);
    }
    void TearDown() override { VMExec_Hooks().processMessages = nullptr; }

    // Wraps the code in a buffer, runs it and returns the result slot. The slot starts as the real
    // 7: ret.e replaces it with undefined, while exit, the end of the code and a suppressed error
    // leave it alone. With declared above argc the engine has to supply the missing arguments.
    RValue Run(Code& code, int32_t declared = 0, int32_t argc = 0, RValue* args = nullptr)
    {
        VMBuffer buffer(code.Bytes(), code.Length(), 0, declared);
        RValue result = Real(7);
        VM::Exec(&buffer, 0, "test", nullptr, nullptr, &result, nullptr, argc, args);
        // Checked after each run, so a path that ends without handing its stack block back to the
        // pool fails at once, whichever test took it.
        EXPECT_EQ(VM_PoolStacksInUse(), 0);
        return result;
    }
};

// In the first two cases an int 3 is still on the stack when the run ends, so leftovers must
// neither become the result nor hold the stack block. In the last case the two popz.v would take
// 32 bytes from a stack that holds nothing, so they must not be reached after ret.e.
TEST_F(VMExecTest, RetExitAndTheEndGiveTheirResults)
{
    struct Case {
        const char* name;
        Code code;
        RValueKind kind;
    } cases[] = {
        {"ret.e gives undefined", Code().Add(Word(0x84, VM_TYPE_INT, 0, 3)).Add(Word(0x9C, VM_TYPE_EMPTY)),
         VALUE_UNDEFINED},
        {"exit gives nothing", Code().Add(Word(0x84, VM_TYPE_INT, 0, 3)).Add(Word(0x9D)), VALUE_REAL},
        {"the end with nothing left", Code().Add(Word(0x84, VM_TYPE_INT)).Add(Word(0x9E, VM_TYPE_INT)), VALUE_REAL},
        {"code after ret does not run",
         Code().Add(Word(0x9C, VM_TYPE_EMPTY)).Add(Word(0x9E, VM_TYPE_VARIABLE)).Add(Word(0x9E, VM_TYPE_VARIABLE)),
         VALUE_UNDEFINED},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RValue result = Run(c.code);
        EXPECT_EQ(result.Kind(), c.kind);
        // VALUE_REAL alone could also come from a returned number; the 7 ties it to the slot's
        // starting value.
        if (c.kind == VALUE_REAL) {
            EXPECT_EQ(result.AsReal(), 7.0);
        }
    }
}

TEST_F(VMExecTest, ArgumentsArePaddedToTheDeclaredCountAndOnlyTheGivenOnesCopiedBack)
{
    // One argument is given and three are declared. The caller's array has two elements, and the
    // second holds 99 as a tripwire: if the padding were copied back with the given argument,
    // args[1] would no longer read 99.
    Code code;
    code.Add(Word(0x9D));
    RValue args[2] = {Real(1), Real(99)};
    Run(code, 3, 1, args);
    EXPECT_EQ(args[0].AsReal(), 1.0);
    EXPECT_EQ(args[1].AsReal(), 99.0); // beyond the given count: untouched
}

TEST_F(VMExecTest, EveryFourThousandNinetySixthBranchPumpsMessages)
{
    struct Case {
        uint64_t before;
        int pumps;
    } cases[] = {{0, 0}, {4093, 0}, {4094, 1}, {4095, 1}, {8190, 1}};
    // Each run adds two branches, and the pump comes when the count reaches a multiple of 4,096.
    // From 4,093 the count ends at 4,095, so nothing happens; from 4,094 the second branch reaches
    // 4,096, from 4,095 the first does; from 8,190 the second reaches 8,192.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        s_pumps = 0;
        VM_SetBranchCountForTests(c.before);
        // b +1; push.i 0; bf +1 (taken): two branches.
        Code code;
        // Offsets count words from the branch itself. The b at word 0 with +1 goes to word 1,
        // simply the next instruction, and the bf at word 2 with +1 goes to word 3, the end of the
        // code. Both count as branches although neither skips anything.
        code.Add(BranchWord(0xB6, 1)).Add(Word(0x84, VM_TYPE_INT, 0, 0)).Add(BranchWord(0xB8, 1));
        Run(code);
        EXPECT_EQ(VM_BranchCount(), c.before + 2);
        EXPECT_EQ(s_pumps, c.pumps);
    }
}

// The branch stands at word 2 and ret.e at word 3, so a taken branch of +2 lands on word 4, the
// end, and the slot keeps its 7. A branch not taken falls into ret.e and gives undefined. The -5
// case shows that a nonzero condition counts as true even when negative.
TEST_F(VMExecTest, BranchesGoByTheirOffsetsAndTheirConditions)
{
    struct Case {
        const char* name;
        int32_t condition;
        uint8_t opcode;
        RValueKind kind; // the taken branch skips the ret.e
    } cases[] = {
        {"bt of 1", 1, 0xB7, VALUE_REAL},
        {"bt of 0", 0, 0xB7, VALUE_UNDEFINED},
        {"bf of 0", 0, 0xB8, VALUE_REAL},
        {"bf of -5", -5, 0xB8, VALUE_UNDEFINED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Code code;
        // This push takes its int from the word that follows it, so the code is one word longer
        // than with the immediate form, and the branch offset is counted from word 2.
        code.Add(Word(0xC0, VM_TYPE_INT)).Add(uint32_t(c.condition)).Add(BranchWord(c.opcode, 2));
        code.Add(Word(0x9C, VM_TYPE_EMPTY));
        EXPECT_EQ(Run(code).Kind(), c.kind);
    }
}

// Twelve doublings make 4,096 ints, 16,384 bytes, which fit the first 32,768. Thirteen make 32,768
// bytes and need one step, to 49,152. Fourteen make 65,536 bytes; a block of just that size would
// leave no margin, so the stack ends three steps up, at 81,920.
TEST_F(VMExecTest, AStackPastItsMarginGrowsBySixteenKilobytesAndKeepsItsArguments)
{
    struct Case {
        int32_t doublings; // of one int by dup.i: 2^n ints of 4 bytes
        int32_t stackSize;
    } cases[] = {{0, 32768}, {12, 32768}, {13, 32768 + 16384}, {14, 32768 + 3 * 16384}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doublings);
        Code code;
        code.Add(Word(0x84, VM_TYPE_INT, 0, 1));
        // The immediate of dup.i is the number of extra items, so (1 << k) - 1 copies all 2^k ints
        // present: k = 0 copies one int and leaves two, k = 1 copies two and leaves four.
        for (int32_t k = 0; k < c.doublings; ++k) code.Add(Word(0x86, VM_TYPE_INT, 0, (1 << k) - 1));
        code.Add(Word(0x9D));
        RValue args[1] = {Real(5)};
        Run(code, 3, 1, args);
        EXPECT_EQ(VM_LastStackSize(), c.stackSize);
        // The argument must read 5 after the run even when the block was replaced on the way,
        // since it is copied back from wherever the stack now is.
        EXPECT_EQ(args[0].AsReal(), 5.0);
    }
}

TEST_F(VMExecTest, ASuppressedErrorEndsTheRunWithoutTakingTheTopItem)
{
    // push.d; dup.d in swap mode (an error); ret.e would give undefined.
    Code code;
    // Shifts bind tighter than |, so the immediate is the swap flag 0x8000, a 1 in the field from
    // bit 11 and a 1 in the low bits. The pushed 2.0 is still on top when the error is raised, and
    // it must not turn up as the result.
    code.Add(Word(0xC0, VM_TYPE_DOUBLE)).AddReal(2.0).Add(Word(0x86, VM_TYPE_DOUBLE, 0, 0x8000 | 1 << 11 | 1));
    code.Add(Word(0x9C, VM_TYPE_EMPTY));
    // The scope has to be open before the run, or the error would be thrown out of Run; it stays
    // open until Seen has been read.
    ErrorSuppressionScope suppressed;
    const RValue result = Run(code);
    EXPECT_TRUE(suppressed.Seen());
    EXPECT_EQ(result.Kind(), VALUE_REAL);
    EXPECT_EQ(result.AsReal(), 7.0);
}

// The two ways to end are told apart by the result. An index that passes stays on the stack,
// popz.i removes it and ret.e gives undefined. A refused one raises a suppressed error, the run
// ends at chkindex and the slot keeps its 7. The cases sit on both edges: 31,999 and 32,000, 0 and
// -1.
TEST_F(VMExecTest, ChkindexPassesIndicesBelowThirtyTwoThousandAndReportsOthers)
{
    struct Case {
        int32_t index;
        bool passes;
    } cases[] = {{0, true}, {31999, true}, {32000, false}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // push.i index; chkindex; popz.i; ret.e
        Code code;
        code.Add(Word(0xC0, VM_TYPE_INT)).Add(uint32_t(c.index)).Add(Word(0xFF, VM_TYPE_EMPTY, 0, 0xFFFF));
        code.Add(Word(0x9E, VM_TYPE_INT)).Add(Word(0x9C, VM_TYPE_EMPTY));
        ErrorSuppressionScope suppressed;
        EXPECT_EQ(Run(code).Kind(), c.passes ? VALUE_UNDEFINED : VALUE_REAL);
        EXPECT_EQ(suppressed.Seen(), !c.passes);
    }
}

// The debugger's loop: the same results as the fast loop over the general handlers, a stop at a
// breakpoint marker that runs the word the debugger gives back, step stops asked before each
// instruction, the link serviced every 20,000 instructions, and a locals object it is given to
// free released at its end.
struct DebugSeen {
    // One entry for each call of the stop hook. The position is the byte offset of the instruction
    // from the start of the code, so word 1 is 4; the flag is true for a step and false for a
    // marker.
    std::vector<std::pair<int32_t, bool>> stops; // position, step
    int rearms = 0;
    int services = 0;
    // Doubles as the index of the instruction being asked about, since the hook is asked once
    // before each one.
    int asked = 0;
    int stepAt = -1; // the instruction (in asking order) a step ends before
    uint8_t* code = nullptr;
    // The instruction word the marker was written over. A test must set it before it runs marked
    // code, because the stop hook copies it back.
    uint32_t replaced = 0;
} s_debug;

// Plays the debugger: its hooks write down what the loop asks and reports in s_debug. TearDown
// assigns a whole default hook table instead of clearing single entries, so the attached hook that
// one test adds goes too.
class VMExecDebugTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_debug = DebugSeen{};
        VMDebuggerHooks& hooks = VMExec_DebuggerHooks();
        hooks.service = [] { ++s_debug.services; };
        // The count is compared before it is raised, so stepAt 0 would stop before the first
        // instruction, and the default -1 never matches.
        hooks.stepStops = [](VMExecContext*) { return s_debug.asked++ == s_debug.stepAt; };
        hooks.stop = [](VMExecContext* context, uint64_t address, bool step) {
            const int32_t position = int32_t(reinterpret_cast<uint8_t*>(address) - context->code);
            s_debug.stops.emplace_back(position, step);
            // A marker has overwritten an instruction, so its word must be back in place before
            // the loop goes on. A step changes no code and has nothing to restore. The address
            // lies in the test's own words, which is why code.words reads as restored after the
            // run.
            if (!step) std::memcpy(reinterpret_cast<uint8_t*>(address), &s_debug.replaced, 4);
        };
        // Only counts. It does not write the marker again, so each marker stops once.
        hooks.rearm = [] { ++s_debug.rearms; };
    }
    void TearDown() override { VMExec_DebuggerHooks() = VMDebuggerHooks{}; }

    // Runs the same code through either entry with the same starting result, so that the two
    // results can be compared directly. Both pools are checked afterwards, because either loop has
    // to return its stack block and its locals object.
    static RValue Exec(Code& code, bool debug)
    {
        VMBuffer buffer(code.Bytes(), code.Length(), 2, 0);
        RValue result = Real(7);
        if (debug)
            VM::ExecDebug(&buffer, 0, "test", nullptr, nullptr, &result, nullptr, false, 0, nullptr);
        else
            VM::Exec(&buffer, 0, "test", nullptr, nullptr, &result, nullptr, 0, nullptr);
        EXPECT_EQ(VM_PoolStacksInUse(), 0);
        EXPECT_EQ(VM_LocalsInUse(), 0);
        return result;
    }
};

TEST_F(VMExecDebugTest, TheDebuggersLoopGivesTheFastLoopsResults)
{
    constexpr uint32_t i = VM_TYPE_INT, v = VM_TYPE_VARIABLE;
    // The operand word that names the local. The store and the load both carry it, so the value
    // read back is the one just stored.
    const uint32_t local = uint32_t(100001) | VM_VARREF_IMMEDIATE_TARGET | VM_VARREF_NO_INDEX;
    struct Case {
        const char* name;
        Code code;
    } cases[] = {
        {"ret.e", Code().Add(Word(0x84, i, 0, 3)).Add(Word(0x9C, VM_TYPE_EMPTY))},
        {"exit", Code().Add(Word(0x84, i, 0, 3)).Add(Word(0x9D))},
        {"a taken bt", Code().Add(Word(0x84, i, 0, 1)).Add(BranchWord(0xB7, 2)).Add(Word(0x9C, VM_TYPE_EMPTY))},
        {"a local through the prepared or the general store", Code()
                                                                  .Add(Word(0x84, i, 0, 4))
                                                                  .Add(Word(0x07, i, v))
                                                                  .Add(Word(0x45, v, v, -7))
                                                                  .Add(local)
                                                                  .Add(Word(0xC0, v, 0, -7))
                                                                  .Add(local)
                                                                  .Add(Word(0x9C, v))},
    };
    // Each case runs twice on the same words, first through the fast loop and then through the
    // debugger's. The kinds are asserted equal before the numbers are read, and a case that
    // returns nothing compares the two untouched 7s.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RValue fast = Exec(c.code, false);
        const RValue debug = Exec(c.code, true);
        ASSERT_EQ(debug.Kind(), fast.Kind());
        if (fast.Kind() == VALUE_REAL) {
            EXPECT_EQ(debug.AsReal(), fast.AsReal());
        }
    }
    EXPECT_TRUE(s_debug.stops.empty());
    // Shows that the second run did go through the debugger's loop: only there is the step hook
    // asked, and without this the test would pass if both runs took the fast loop.
    EXPECT_GT(s_debug.asked, 0);
}

// The three instructions stand at bytes 0, 4 and 8. The marker replaces word 1, so its stop is at
// byte 4. With stepAt 2 the third question, the one before ret, stops at byte 8. Either stop is
// followed by one rearm, and a run without stops has none.
TEST_F(VMExecDebugTest, AMarkerStopsAndRunsTheReplacedWordAndAStepStopsBeforeItsInstruction)
{
    constexpr uint32_t i = VM_TYPE_INT, v = VM_TYPE_VARIABLE;
    struct Case {
        const char* name;
        bool marker;
        int stepAt;
        std::vector<std::pair<int32_t, bool>> stops;
        int rearms;
    } cases[] = {
        {"a marker over conv", true, -1, {{4, false}}, 1},
        {"a step before ret", false, 2, {{8, true}}, 1},
        {"neither", false, -1, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stops and counts add up over runs, so each case starts from a fresh record. This has to
        // come before stepAt and replaced are set.
        s_debug = DebugSeen{};
        s_debug.stepAt = c.stepAt;
        // push.i 5; conv.i.v; ret.v
        Code code;
        code.Add(Word(0x84, i, 0, 5)).Add(Word(0x07, i, v)).Add(Word(0x9C, v));
        // The word is saved before the marker overwrites it; in the other order the stop hook
        // would put the marker itself back.
        s_debug.replaced = code.words[1];
        if (c.marker) code.words[1] = VM_BREAKPOINT_WORD;
        const RValue result = Exec(code, true);
        ASSERT_EQ(result.Kind(), VALUE_REAL);
        // ret.v needs a 16-byte value, which only the conv.i.v makes from the 4-byte int. A result
        // of 5 therefore shows that the word under the marker was run and not skipped.
        EXPECT_EQ(result.AsReal(), 5.0);
        EXPECT_EQ(s_debug.stops, c.stops);
        EXPECT_EQ(s_debug.rearms, c.rearms);
        EXPECT_EQ(code.words[1], s_debug.replaced);
    }
}

// With the final exit, n pairs make 2n + 1 instructions: 9,999 pairs make 19,999 and no service,
// 10,000 make 20,001 and one. At 20,000 pairs, 40,001 instructions, there is still only one; the
// second shows at 20,001 pairs, 40,003 instructions. A change to how the counter restarts shows up
// in the last two cases.
TEST_F(VMExecDebugTest, TheLinkIsServicedEveryTwentyThousandInstructions)
{
    struct Case {
        int32_t pairs; // push.i 0; popz.i
        int services;
    } cases[] = {{9999, 0}, {10000, 1}, {20000, 1}, {20001, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pairs);
        s_debug = DebugSeen{};
        // The instruction count carries on from run to run, so it is set to zero here; otherwise
        // the counts expected would depend on the cases before.
        VM_SetDebugInstructionCountForTests(0);
        Code code;
        for (int32_t k = 0; k < c.pairs; ++k) code.Add(Word(0x84, VM_TYPE_INT)).Add(Word(0x9E, VM_TYPE_INT));
        code.Add(Word(0x9D));
        Exec(code, true);
        EXPECT_EQ(s_debug.services, c.services);
    }
}

TEST_F(VMExecDebugTest, WhileADebuggerIsAttachedEveryActivationRunsInItsLoop)
{
    // With this hook answering true, the plain VM::Exec called below must take the debugger's
    // loop. The marker proves it: the stop is recorded, and the conv it hides still runs.
    VMExec_DebuggerHooks().attached = [] { return true; };
    Code code;
    code.Add(Word(0x84, VM_TYPE_INT, 0, 5)).Add(Word(0x07, VM_TYPE_INT, VM_TYPE_VARIABLE));
    s_debug.replaced = code.words[1];
    code.words[1] = VM_BREAKPOINT_WORD;
    code.Add(Word(0x9C, VM_TYPE_VARIABLE));
    const RValue result = Exec(code, false);
    EXPECT_EQ(result.AsReal(), 5.0);
    EXPECT_EQ(s_debug.stops.size(), 1u);
}

// Runs the same exit with a locals object passed in, once lent and once given away. The slot is
// read after the run in both cases, so a released object must still be readable and carry -1,
// while a borrowed one must keep the slot it had.
TEST_F(VMExecDebugTest, ALocalsObjectGivenToFreeIsReleasedAndABorrowedOneIsKept)
{
    Code code;
    code.Add(Word(0x9D));
    VMBuffer buffer(code.Bytes(), code.Length(), 0, 0);
    for (const bool freeLocals : {false, true}) {
        SCOPED_TRACE(freeLocals ? "to free" : "borrowed");
        PTObjectBase* locals = MakeLocalsObject(2);
        const int32_t slot = locals->m_objectSlot;
        VM::ExecDebug(&buffer, 0, "watch", nullptr, nullptr, nullptr, locals, freeLocals, 0, nullptr);
        // Zero in both cases: a borrowed object does not count as the engine's own, although it is
        // still alive here.
        EXPECT_EQ(VM_LocalsInUse(), 0);
        EXPECT_EQ(locals->m_objectSlot, freeLocals ? -1 : slot);
        // The engine left the borrowed object alone, so the test releases it; doing so after
        // freeLocals would release it twice.
        if (!freeLocals) FreeObject(locals, false);
    }
}

// The stack handlers on a stack block of the test's own, well above the growth margin.
struct Stack {
    static constexpr int32_t kSize = 4096;
    uint8_t* bytes = static_cast<uint8_t*>(MemoryManager::Alloc(kSize, __FILE__, __LINE__, true));
    Stack() = default;
    // The destructor frees the block, so a copy would free it a second time.
    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;
    ~Stack() { MemoryManager::Free(bytes); }
    // One past the last byte, the position of an empty stack. Items are pushed towards lower
    // addresses, so the number of bytes in use is Top() - sp.
    uint8_t* Top() { return bytes + kSize; }
    // A context whose stack block is this one.
    VMExecContext Context() const
    {
        VMExecContext context;
        context.stackBlock = bytes;
        context.stackSize = kSize;
        return context;
    }
};

// Without the flag the immediate n copies the top n + 1 items as one block. With 0x8000 nothing is
// copied: the low bits give a, the field from bit 11 gives b, and the top a items move below the
// next b. So 1 2 3 with a = 1, b = 2 becomes 2 3 1, and with a = 2, b = 1 it becomes 3 1 2.
TEST(VMStack, DupCopiesAndSwapsItems)
{
    struct Case {
        const char* name;
        int32_t immediate;
        std::vector<int32_t> before; // top first
        std::vector<int32_t> after;
    } cases[] = {
        {"dup.i 0", 0, {1, 2}, {1, 1, 2}},
        {"dup.i 1: the top two as a block", 1, {1, 2, 3}, {1, 2, 1, 2, 3}},
        {"swap a = 1, b = 2", 0x8000 | 2 << 11 | 1, {1, 2, 3}, {2, 3, 1}},
        {"swap a = 2, b = 1", 0x8000 | 1 << 11 | 2, {1, 2, 3}, {3, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stack stack;
        VMExecContext context;
        context.stackBlock = stack.bytes;
        context.stackSize = Stack::kSize;
        // The first element of the vector lands at the lowest address, which is the top of the
        // stack; this is why the lists read top first.
        uint8_t* sp = stack.Top() - 4 * c.before.size();
        std::memcpy(sp, c.before.data(), 4 * c.before.size());
        sp = DoDup(Word(0x86, VM_TYPE_INT, 0, c.immediate), sp, nullptr, &context);
        ASSERT_EQ(size_t(stack.Top() - sp), 4 * c.after.size());
        std::vector<int32_t> after(c.after.size());
        std::memcpy(after.data(), sp, 4 * after.size());
        EXPECT_EQ(after, c.after);
    }
}

// Follows one string's count through its copies: 1 when made, 2 after dup.v, 1 after the first
// popz.v. The test never frees text itself, since its reference went onto the stack with the
// bytes. After the last popz.v the holder is gone and only the stack position is checked.
TEST(VMStack, DupOfValuesTakesReferencesAndPopzReleasesThem)
{
    Stack stack;
    VMExecContext context;
    context.stackBlock = stack.bytes;
    context.stackSize = Stack::kSize;
    RValue text;
    RValue_MakeString(&text, "abc");
    RefString* holder = text.AsRefString();
    uint8_t* sp = stack.Top() - 16;
    std::memcpy(sp, &text, 16); // moved onto the stack: the last popz releases it
    sp = DoDup(Word(0x86, VM_TYPE_VARIABLE), sp, nullptr, &context);
    EXPECT_EQ(holder->m_refCount, 2);
    sp = DoPopNull(Word(0x9E, VM_TYPE_VARIABLE), sp, nullptr, &context);
    EXPECT_EQ(holder->m_refCount, 1);
    EXPECT_EQ(sp, stack.Top() - 16);
    // popz.s of a null holder pops 8 bytes and releases nothing.
    std::memset(sp - 8, 0, 8);
    EXPECT_EQ(DoPopNull(Word(0x9E, VM_TYPE_STRING), sp - 8, nullptr, &context), sp);
    sp = DoPopNull(Word(0x9E, VM_TYPE_VARIABLE), sp, nullptr, &context);
    EXPECT_EQ(sp, stack.Top());
}

// The low byte of the immediate says how many items the top one sinks below: with 1, 1 2 3 becomes
// 2 1 3, with 2 it becomes 2 3 1. The next byte says how many items are then dropped, so 1 << 8 |
// 1 first gives 2 1 3 and then removes the 2, which leaves 1 3.
TEST(VMStack, PopEShufflesItemsAndRaisesThePosition)
{
    struct Case {
        const char* name;
        uint32_t word;
        std::vector<int32_t> before; // top first
        std::vector<int32_t> after;
    } cases[] = {
        {"pop.e.i swapping the top two", Word(0x45, VM_TYPE_EMPTY, VM_TYPE_INT, 1), {1, 2, 3}, {2, 1, 3}},
        {"pop.e.i below two", Word(0x45, VM_TYPE_EMPTY, VM_TYPE_INT, 2), {1, 2, 3}, {2, 3, 1}},
        {"pop.e.i swapping, then one dropped", Word(0x45, VM_TYPE_EMPTY, VM_TYPE_INT, 1 << 8 | 1), {1, 2, 3}, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stack stack;
        VMExecContext context;
        context.stackBlock = stack.bytes;
        context.stackSize = Stack::kSize;
        uint8_t* sp = stack.Top() - 4 * c.before.size();
        std::memcpy(sp, c.before.data(), 4 * c.before.size());
        sp = Pop(c.word, sp, nullptr, &context);
        ASSERT_EQ(size_t(stack.Top() - sp), 4 * c.after.size());
        std::vector<int32_t> after(c.after.size());
        std::memcpy(after.data(), sp, 4 * after.size());
        EXPECT_EQ(after, c.after);
    }
}

// isnullish answers above the value it looks at, which stays: 1 for undefined and for the null
// pointer, 0 for anything else, zeros and other pointers among them.
TEST(VMStack, IsnullishTakesUndefinedAndTheNullPointerOnly)
{
    RValue undefined, nullPointer, pointer, zero, intZero, empty;
    RValue_MakeUndefined(&undefined);
    RValue_MakePtr(&nullPointer, nullptr);
    // An address that is never followed; it only has to differ from null.
    RValue_MakePtr(&pointer, reinterpret_cast<void*>(0x1000));
    RValue_MakeReal(&zero, 0);
    RValue_MakeInt32(&intZero, 0);
    RValue_MakeUndefined(&empty);
    RValue_MakeString(&empty, "");
    const struct {
        const char* name;
        const RValue* value;
        int32_t nullish;
    } cases[] = {
        {"undefined", &undefined, 1}, {"a null pointer", &nullPointer, 1}, {"a pointer", &pointer, 0},
        {"real 0", &zero, 0},         {"int32 0", &intZero, 0},            {"an empty string", &empty, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stack stack;
        VMExecContext context = stack.Context();
        uint8_t* sp = stack.Top() - 16;
        std::memcpy(sp, c.value, 16); // borrowed: the test's value keeps its reference
        sp = DoPopNull(Word(0xFF, VM_TYPE_EMPTY, 0, int32_t(VM_BREAK_ISNULLISH)), sp, nullptr, &context);
        // The 16-byte value is still there and a 4-byte answer lies on top of it, 20 bytes in all.
        ASSERT_EQ(sp, stack.Top() - 20);
        int32_t answer;
        std::memcpy(&answer, sp, 4);
        EXPECT_EQ(answer, c.nullish);
        EXPECT_EQ(std::memcmp(sp + 4, c.value, 16), 0) << "the value stays below";
    }
    // Of the six values only this one holds a reference. The handler left the value in place, so
    // the reference is still the test's to release.
    RValue_Free(&empty);
}

// The chained array instructions over an array a built-in gives: pushac makes the element an
// array and leaves a pointer to it, popaf stores through it, pushaf reads element by element; a
// store through something that is no such pointer is refused; and the statics marker.
RValue s_array; // what vmtest_array gives (a referenced copy)

TWL_BUILTIN(F_VMTestArray)
{
    (void)self, (void)other, (void)argc, (void)args;
    // The copy shares the array itself, so what the code under test writes through it can be seen
    // afterwards in s_array.
    RValue_CopyWithRef(result, &s_array);
}

// Gives each test a fresh array of the reals 10 and 11 in s_array, which the code under test
// reaches by calling the built-in.
class VMArrayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A function-local static, so the built-in is registered once for the whole process,
        // however many tests use the fixture.
        static const int32_t id = [] {
            Function_Add("vmtest_array", F_VMTestArray, 0, 1);
            return Function_FindBuiltin("vmtest_array");
        }();
        m_id = uint32_t(id);
        RValue_MakeArray(&s_array, Array_Create());
        for (int32_t n = 0; n < 2; ++n) {
            RValue element;
            RValue_MakeReal(&element, 10 + n);
            RValue_ArraySet(&s_array, &element, nullptr, n);
        }
    }
    void TearDown() override
    {
        RValue_Free(&s_array);
        // The freed value still has its old bits, so it is made undefined before the next SetUp
        // writes a new array into it.
        RValue_MakeUndefined(&s_array);
    }
    // Appends a call without arguments: the call word, then the function's id as its operand. It
    // leaves the array on the stack as a 16-byte value.
    Code& Array(Code& code) { return code.Add(Word(0xD9, VM_TYPE_INT)).Add(m_id); }
    static uint32_t Ext(uint32_t immediate) { return Word(0xFF, VM_TYPE_EMPTY, 0, int32_t(immediate)); }
    static uint32_t Int(int32_t n) { return Word(0x84, VM_TYPE_INT, 0, n); }
    // Runs the code and turns a raised error into text. The text stays as it was when nothing is
    // raised, and the result stays 7 when something is. The pool is checked in both cases, so a
    // throw out of the middle of a run must return the stack block too.
    static RValue Run(Code& code, std::string* error)
    {
        VMBuffer buffer(code.Bytes(), code.Length(), 0, 0);
        RValue result = Real(7);
        try {
            VM::Exec(&buffer, 0, "arrays", nullptr, nullptr, &result, nullptr, 0, nullptr);
        } catch (const RuntimeError& e) {
            *error = e.what();
        }
        EXPECT_EQ(VM_PoolStacksInUse(), 0);
        return result;
    }
    RefDynamicArrayOfRValue* Outer() { return s_array.AsArray(); }
    uint32_t m_id = 0;
};

TEST_F(VMArrayTest, AChainedWriteMakesItsElementsArraysAndAChainedReadFindsTheValue)
{
    // a[1][2] = 7, then a[1][2] read back.
    Code code;
    // The value to store goes on first, because popaf finds the index on top, the pointer below it
    // and the value below both.
    code.Add(Int(7)).Add(Word(0x07, VM_TYPE_INT, VM_TYPE_VARIABLE));
    // pushac turns a[1], until now the real 11, into an array and leaves a pointer to it; popaf
    // then stores at index 2. That gives the inner array length 3, while a[0] keeps its 10.
    Array(code).Add(Int(1)).Add(Ext(VM_BREAK_PUSHAC)).Add(Int(2)).Add(Ext(VM_BREAK_POPAF));
    Array(code).Add(Int(1)).Add(Ext(VM_BREAK_PUSHAF)).Add(Int(2)).Add(Ext(VM_BREAK_PUSHAF));
    code.Add(Word(0x9C, VM_TYPE_VARIABLE));
    std::string error;
    const RValue result = Run(code, &error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(result.Kind(), VALUE_REAL);
    EXPECT_EQ(result.AsReal(), 7.0);
    ASSERT_EQ(Outer()->m_items[1].Kind(), VALUE_ARRAY);
    EXPECT_EQ(Outer()->m_items[1].AsArray()->m_length, 3);
    EXPECT_EQ(Outer()->m_items[0].AsReal(), 10.0);
}

// Index 5 on an array of two makes the length 6. The new element 5 is an empty array, and the
// elements between are filled in as reals, which the check of element 3 shows. The pointer takes a
// value's room on the stack, so popz.v removes it.
TEST_F(VMArrayTest, PushacPastTheEndGrowsTheArrayAndMakesTheElementANewArray)
{
    Code code;
    Array(code).Add(Int(5)).Add(Ext(VM_BREAK_PUSHAC)).Add(Word(0x9E, VM_TYPE_VARIABLE)).Add(Word(0x9D));
    std::string error;
    Run(code, &error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(Outer()->m_length, 6);
    ASSERT_EQ(Outer()->m_items[5].Kind(), VALUE_ARRAY);
    EXPECT_EQ(Outer()->m_items[5].AsArray()->m_length, 0);
    EXPECT_EQ(Outer()->m_items[3].Kind(), VALUE_REAL);
}

// The [2] in the messages is the length SetUp gives the array. In the last case the first pushaf
// reads a[0], the real 10, and pushac then finds a number where it needs an array.
TEST_F(VMArrayTest, TheChainedInstructionsReportWhatTheyCannotDo)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> words; // after the array value is pushed
        std::string error;
    } cases[] = {
        {"popaf without a pointer", {Int(0), Ext(VM_BREAK_POPAF)}, "Array setup incorrect"},
        {"pushac of a negative index", {Int(-1), Ext(VM_BREAK_PUSHAC)}, "Variable Index [-1] out of range [2]"},
        {"pushaf past the end", {Int(4), Ext(VM_BREAK_PUSHAF)}, "Variable Index [4] out of range [2]"},
        {"pushac of a real", {Int(0), Ext(VM_BREAK_PUSHAF), Int(0), Ext(VM_BREAK_PUSHAC)}, "variable is not an array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Code code;
        // popaf also takes a value from below, so that case puts one under the array. Without it
        // the run would go below the stack before the pointer could be judged.
        if (std::string(c.name) == "popaf without a pointer")
            code.Add(Int(1)).Add(Word(0x07, VM_TYPE_INT, VM_TYPE_VARIABLE));
        Array(code);
        for (uint32_t word : c.words) code.Add(word);
        code.Add(Word(0x9D));
        std::string error;
        RValue result = Run(code, &error);
        // Looks for the text anywhere in the message, so whatever else the engine puts around it
        // does not matter.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        RValue_Free(&result);
    }
}

TEST(VMStatics, SetstaticMarksTheRunningFunctionsStaticsAndIsstaticokSeesIt)
{
    // isstaticok; setstatic; conv.i.v; ret.v: 0 at the first run, 1 at the next.
    Code code;
    // The question comes before the marking, so a run reports the state the run before it left. In
    // the other order the first run would answer 1 too.
    code.Add(Word(0xFF, VM_TYPE_EMPTY, 0, VM_BREAK_ISSTATICOK)).Add(Word(0xFF, VM_TYPE_EMPTY, 0, VM_BREAK_SETSTATIC));
    code.Add(Word(0x07, VM_TYPE_INT, VM_TYPE_VARIABLE)).Add(Word(0x9C, VM_TYPE_VARIABLE));
    VMBuffer buffer(code.Bytes(), code.Length(), 0, 0);
    CCode object(-1, 0);
    object.m_buffer = &buffer;
    object.m_name = "statics";
    // Both runs use the same CCode object, because the mark stays with the function and not with
    // the activation.
    for (const double expected : {0.0, 1.0}) {
        RValue result = Real(7);
        VM::Exec(&object, nullptr, nullptr, &result, nullptr, 0, nullptr);
        ASSERT_EQ(result.Kind(), VALUE_REAL);
        EXPECT_EQ(result.AsReal(), expected);
    }
}

// Loaded code is not padded: whatever instruction passes the verifier as the last of its block
// reads nothing past the block's end, alone or before an exit. Every operand-less word (a value
// and an integer below it,
// so that most handlers find their items) run from a heap block of the code's exact length, with
// errors suppressed; the with-blocks and calls, which need a world, and the branches are left out.
TEST(VMLoadedCode, NoVerifiedLastInstructionReadsPastItsBlock)
{
    VMVerifyTables tables;
    // Both lookups say that nothing exists, so the words that survive the verifier need no
    // function or variable of the program.
    tables.functionExists = [](int32_t) { return false; };
    tables.variableExists = [](int32_t) { return false; };
    tables.tryHook = -1;
    int ran = 0;
    for (uint32_t opcode = 0; opcode < 256; ++opcode) {
        // The low five bits select the handler. The 0x40 bit tested below marks an opcode with an
        // operand after it, and such words are not the subject here.
        const uint32_t index = opcode & 0x1F;
        // Branches read no operand (and one to itself never ends).
        if ((opcode & 0x40) != 0 || index == VM_OP_CALL || index == VM_OP_PUSHENV || index == VM_OP_POPENV ||
            index == VM_OP_BRANCH || index == VM_OP_BRANCH_TRUE || index == VM_OP_BRANCH_FALSE)
            continue;
        for (uint32_t types = 0; types < 256; ++types) {
            for (const uint32_t immediate : {0u, 1u, 0x8001u, 0xFFF6u, 0xFFF7u, 0xFFFAu, 0xFFFCu, 0xFFFEu, 0xFFFFu}) {
                // The large immediates select among the break instructions; for the other handlers
                // 0 and 1 are enough.
                if (index != VM_OP_BREAK && immediate > 1) continue;
                for (const bool exits : {false, true}) {
                    Code code;
                    code.Add(Word(0x84, VM_TYPE_INT, 0, 1)).Add(Word(0x07, VM_TYPE_INT, VM_TYPE_VARIABLE));
                    code.Add(Word(0x84, VM_TYPE_INT, 0, 0));
                    code.Add(opcode << 24 | types << 16 | immediate);
                    if (exits) code.Add(Word(0x9D));
                    std::string error;
                    // A word the verifier refuses is outside the promise being tested and is
                    // passed over.
                    if (!VM_Verify(code.Bytes(), uint32_t(code.Length()), {0}, tables, &error)) continue;
                    // Code's own storage could have room to spare behind the last word. A block of
                    // exactly the code's length puts the first byte past the end outside the
                    // allocation, where a memory checker can report a read of it.
                    std::unique_ptr<uint8_t[]> exact(new uint8_t[size_t(code.Length())]);
                    std::memcpy(exact.get(), code.Bytes(), size_t(code.Length()));
                    VMBuffer buffer(std::move(exact), code.Length(), 0, 0);
                    RValue result = Real(7);
                    ErrorSuppressionScope suppressed;
                    VM::Exec(&buffer, 0, "last", nullptr, nullptr, &result, nullptr, 0, nullptr);
                    // A word may have returned something that holds a reference, so the result is
                    // released after each of the many runs.
                    RValue_Free(&result);
                    ++ran;
                }
            }
        }
    }
    // Guards against an empty test: if the verifier came to refuse nearly everything, the loops
    // would pass without running any code.
    EXPECT_GT(ran, 100);
    EXPECT_EQ(VM_PoolStacksInUse(), 0);
}

} // namespace
