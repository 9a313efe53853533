// The run loops' records: fused runs and the inline forms give what their instructions give one
// by one through the opcode table (the debugger's loop when it asks about every instruction), a
// branch into a fused run runs its instructions alone, the comparison masks answer as the kinds'
// definitions do, and the debugger's loop while the link is quiet asks nothing of single
// instructions yet is serviced and pumps at the same counts.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "VMTestWords.h"
#include "core/Array.h"
#include "core/CompiledServices.h"
#include "core/Error.h"
#include "core/ObjectBase.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "core/VariableAccess.h"
#include "vm/VMBuffer.h"
#include "vm/VMExec.h"
#include "vm/VMOps.h"
#include "vm/VMPlainNumbers.h"

namespace {

using vmtest::BranchWord;
using vmtest::Code;
using vmtest::Word;

constexpr uint32_t i = VM_TYPE_INT, v = VM_TYPE_VARIABLE;
// Run creates this many locals and describes them all, so the list of starting values passed to it
// must not be longer than four.
constexpr int32_t kSlots = 4;

// Builds the reference word that follows a push or pop. Local(2) is 100002 with both flags set.
// The no-index flag marks a plain variable; the element test builds its own word without it,
// because there the instruction takes an index from the stack.
uint32_t Local(int32_t slot)
{
    return uint32_t(100000 + slot) | VM_VARREF_IMMEDIATE_TARGET | VM_VARREF_NO_INDEX;
}

RValue Real(double d)
{
    RValue value;
    RValue_MakeReal(&value, d);
    return value;
}

RValue Int32(int32_t n)
{
    RValue value;
    RValue_MakeInt32(&value, n);
    return value;
}

RValue Int64(int64_t n)
{
    RValue value;
    RValue_MakeInt64(&value, n);
    return value;
}

RValue Bool(bool b)
{
    RValue value;
    RValue_MakeBool(&value, b);
    return value;
}

RValue Undefined()
{
    RValue value;
    RValue_MakeUndefined(&value);
    return value;
}

RValue Text(const char* text)
{
    RValue value;
    RValue_MakeString(&value, text);
    return value;
}

// The counters live at file scope so that the hooks, which are lambdas without captures, can reach
// them. A test sets quiet to choose what the debugger's loop is told about the link; the loop
// itself only sees the hook's answer.
struct Seen {
    int asked = 0;
    int services = 0;
    bool quiet = false;
} s_seen;

int s_pumps = 0;

// A run's outcome: the result and the locals, as kind words and payload bits (texts for strings).
struct Outcome {
    // Index 0 is the run's result and indexes 1 to 4 are locals 0 to 3, so values[3] is local 2. A
    // test may append more entries after these, as the member test does with self.x.
    std::vector<std::string> values;
    bool operator==(const Outcome&) const = default;
};

// Turns a value into text that compares exactly. Payload bits are used instead of numeric
// comparison, so a NaN equals the same NaN, and an int32 24 differs from a real 24 by its kind.
// Strings and arrays are described by content, since two runs may hold equal contents at different
// addresses; arrays recurse into their elements. A null array falls through to the raw form.
std::string Describe(const RValue& value)
{
    if (value.Kind() == VALUE_STRING) return std::string("string ") + value.AsString();
    if (value.Kind() == VALUE_ARRAY && value.AsArray() != nullptr) {
        std::string text = "array";
        for (int32_t k = 0; k < value.AsArray()->m_length; ++k) text += " [" + Describe(value.AsArray()->m_items[k]) + "]";
        return text;
    }
    return std::to_string(value.kind) + " " + std::to_string(value.flags) + " " + std::to_string(value.RawPayload());
}

class VMRunLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_seen = Seen{};
        s_pumps = 0;
        VMDebuggerHooks& hooks = VMExec_DebuggerHooks();
        hooks.service = [] { ++s_seen.services; };
        // Answering false lets the run go on to its end; the count shows whether the loop asked
        // about single instructions at all.
        hooks.stepStops = [](VMExecContext*) {
            ++s_seen.asked;
            return false;
        };
        hooks.quiet = [] { return s_seen.quiet; };
        VMExec_Hooks().processMessages = [] { ++s_pumps; };
    }
    void TearDown() override
    {
        // The hooks and ErrorsSuppressed are global and would outlast this test, so they are reset
        // here, which also happens when an assertion failed midway.
        VMExec_DebuggerHooks() = VMDebuggerHooks{};
        VMExec_Hooks().processMessages = nullptr;
        ErrorsSuppressed = false;
    }

    // The code run in the fast loop (debug false) or the debugger's, over locals holding the
    // given values and with the given arguments.
    static Outcome Run(Code& code, bool debug, const std::vector<RValue>& locals, std::vector<RValue> args = {},
                       PTObjectBase* self = nullptr)
    {
        // Each call builds a new buffer from the code, so records prepared or hints stored during
        // one run are not there for the next. That keeps the comparison between the two loops
        // independent of which one runs first.
        VMBuffer buffer(code.Bytes(), code.Length(), kSlots, 0);
        PTObjectBase* object = MakeLocalsObject(kSlots);
        // The locals object takes its own references, so the caller's values stay usable for a
        // second run. Slots past the end of the list keep what MakeLocalsObject gave them.
        for (size_t k = 0; k < locals.size(); ++k) RValue_CopyWithRef(&object->m_slots[k], &locals[k]);
        RValue result;
        RValue_MakeUndefined(&result);
        if (debug)
            VM::ExecDebug(&buffer, 0, "test", self, self, &result, object, false, int32_t(args.size()), args.data());
        else
            VM::Exec(&buffer, 0, "test", self, self, &result, object, int32_t(args.size()), args.data());
        Outcome outcome;
        // Describing must come before the frees below, because it reads the texts and array
        // elements that the result and the locals still hold.
        outcome.values.push_back(Describe(result));
        for (int32_t k = 0; k < kSlots; ++k) outcome.values.push_back(Describe(object->m_slots[k]));
        RValue_Free(&result);
        // The arguments are consumed: Run frees them, unlike the locals, so a caller that runs the
        // same code twice has to build a new argument list each time.
        for (RValue& arg : args) RValue_Free(&arg);
        FreeObject(object, false);
        // Checked after every run, so a loop that leaves by an error path without giving back its
        // stack fails here, even if both loops agree on the values.
        EXPECT_EQ(VM_PoolStacksInUse(), 0);
        return outcome;
    }
};

// The operators a fused run takes, by opcode byte.
constexpr uint8_t kAdd = 0x0C, kSub = 0x0D, kMul = 0x08, kMod = 0x0B;

TEST_F(VMRunLoopTest, FusedRunsGiveWhatTheirInstructionsGiveOneByOne)
{
    ErrorsSuppressed = true; // the general paths' reports end the run alike in both loops
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Pair {
        const char* name;
        RValue left, right;
    };
    const Pair pairs[] = {
        {"reals", Real(2.5), Real(-0.75)},
        {"int32s wrapping", Int32(2147483647), Int32(3)},
        {"an int64 and an int32", Int64(int64_t(1) << 40), Int32(-5)},
        {"a bool and a real", Bool(true), Real(0.5)},
        {"infinities", Real(infinity), Real(infinity)},
        {"a NaN", Real(nan), Real(1)},
        {"a zero divisor", Real(3), Int32(0)},
        {"strings", Text("ab"), Text("cd")},
        {"undefined", Undefined(), Real(1)},
    };
    struct Form {
        const char* name;
        uint8_t opcode;
        uint32_t mode;
    };
    const Form forms[] = {{"add", kAdd, 0}, {"sub", kSub, 0}, {"mul", kMul, 0}, {"mod", kMod, 0},
                          {"<", 0x15, 1},   {"<=", 0x15, 2},  {"==", 0x15, 3}, {"!=", 0x15, 4},
                          {">=", 0x15, 5},  {">", 0x15, 6}};
    for (const Pair& pair : pairs) {
        for (const Form& form : forms) {
            // The right operand is either local 1 or the immediate integer -3. The immediate
            // replaces it only in the first operation; the second half of the arithmetic code
            // reads local 1 in both cases.
            for (const bool rightInt : {false, true}) {
                SCOPED_TRACE(std::string(pair.name) + " " + form.name + (rightInt ? " by an integer" : ""));
                // Locals 2 and 3 start at 9, a value the comparison code never stores. If a run
                // ends before its store, local 2 still shows 9 instead of 0 or 1.
                const std::vector<RValue> locals = {pair.left, pair.right, Real(9), Real(9)};
                Code code;
                code.Add(Word(0xC1, v)).Add(Local(0));
                if (rightInt)
                    code.Add(Word(0x84, i, 0, -3));
                else
                    code.Add(Word(0xC1, v)).Add(Local(1));
                const uint32_t right = rightInt ? i : v;
                // The comparison kind sits in the second byte of the word: "<=" has mode 2 and so
                // gives 0x200. Arithmetic forms have mode 0 and leave that byte clear.
                code.Add(Word(form.opcode, right, v, int32_t(form.mode << 8)));
                // Branch distances count words from the branch itself, and a pop takes two words.
                // From bt: push.i at 1, conv at 2, pop at 3 and 4, exit at 5, so 6 lands on the
                // push of 1. Changing the code between them means recounting.
                if (form.opcode == 0x15) {
                    // bt @yes; push.i 0; conv; pop local 2; exit; yes: push.i 1; conv; pop local 2
                    code.Add(BranchWord(0xB7, 6)).Add(Word(0x84, i, 0, 0)).Add(Word(0x07, i, v));
                    code.Add(Word(0x45, v, v, -7)).Add(Local(2)).Add(Word(0x9D));
                    code.Add(Word(0x84, i, 0, 1)).Add(Word(0x07, i, v)).Add(Word(0x45, v, v, -7)).Add(Local(2));
                } else {
                    // The store form into local 2, then the push form's result returned.
                    code.Add(Word(0x45, v, v, -7)).Add(Local(2));
                    // The operands are pushed in the opposite order from the first half, so a
                    // fused subtraction or remainder that mixed up its sides would show in one of
                    // the two results.
                    code.Add(Word(0xC1, v)).Add(Local(1)).Add(Word(0xC1, v)).Add(Local(0));
                    code.Add(Word(form.opcode, v, v, int32_t(form.mode << 8))).Add(Word(0x9C, v));
                }
                const Outcome one = Run(code, true, locals);
                EXPECT_EQ(Run(code, false, locals), one);
            }
        }
        // The pairs are const, so their strings are released through copies of the values, and
        // only after every form has used them.
        RValue left = pair.left, right = pair.right;
        RValue_Free(&left);
        RValue_Free(&right);
    }
    // Guards the whole comparison: had the debugger's loop not asked about instructions, both
    // sides could have run fused and their agreement would prove nothing.
    EXPECT_GT(s_seen.asked, 0) << "the debugger's loop went one instruction at a time";
}

TEST_F(VMRunLoopTest, ArgumentsAndTheGeneralSpellingsFuseAsTheFastOnesDo)
{
    // push.v argscope.#0; push.v local.x (the general spelling); add.v.v; pop.v.v local 2; and the
    // same with push.v of argument 1 by the -13 target and an integer.
    Code code;
    code.Add(Word(0xC0, v, 0, -13)).Add(0u | VM_VARREF_IMMEDIATE_TARGET | VM_VARREF_NO_INDEX);
    code.Add(Word(0xC0, v, 0, -7)).Add(Local(1)).Add(Word(kAdd, v, v)).Add(Word(0x45, v, v, -7)).Add(Local(2));
    code.Add(Word(0xC0, v, 0, -13)).Add(1u | VM_VARREF_IMMEDIATE_TARGET | VM_VARREF_NO_INDEX);
    code.Add(Word(0x84, i, 0, 4)).Add(Word(kMul, i, v)).Add(Word(0x45, v, v, -7)).Add(Local(3));
    code.Add(Word(0x9D));
    for (const bool text : {false, true}) {
        SCOPED_TRACE(text ? "a string argument: one by one" : "numbers");
        const std::vector<RValue> locals = {Real(0), Real(1.5)};
        // A function rather than a vector, because Run frees the arguments it is given and each of
        // the two runs needs its own.
        const auto args = [text] { return std::vector<RValue>{text ? Text("7") : Real(2), Int32(6)}; };
        ErrorsSuppressed = true;
        const Outcome one = Run(code, true, locals, args());
        const Outcome fused = Run(code, false, locals, args());
        EXPECT_EQ(fused, one);
        // With numbers, local 2 is 2 + 1.5 = 3.5 and local 3 is 6 * 4 = 24, which must stay an
        // int32 because Describe includes the kind. With the string argument only the agreement of
        // the two loops is checked.
        if (!text) {
            EXPECT_EQ(fused.values[3], Describe(Real(3.5)));
            EXPECT_EQ(fused.values[4], Describe(Int32(24)));
        }
    }
}

TEST_F(VMRunLoopTest, ABranchIntoAFusedRunRunsItsInstructionsAlone)
{
    // push.l.v 0; b @add; [push.l.v 1; add: push.i 1; add.i.v; pop.v.v 2]; exit. The branch lands
    // on the run's second instruction with local 0 pushed, so local 2 = local 0 + 1.
    Code code;
    code.Add(Word(0xC1, v)).Add(Local(0)).Add(BranchWord(0xB6, 3));
    code.Add(Word(0xC1, v)).Add(Local(1)).Add(Word(0x84, i, 0, 1)).Add(Word(kAdd, i, v));
    code.Add(Word(0x45, v, v, -7)).Add(Local(2)).Add(Word(0x9D));
    const Outcome fused = Run(code, false, {Real(10), Real(20)});
    // 10 + 1 = 11. Had the branch run the fused record instead of the single push, local 1 would
    // have been the left operand and the answer 21.
    EXPECT_EQ(fused.values[3], Describe(Real(11)));
    EXPECT_EQ(fused, Run(code, true, {Real(10), Real(20)}));
}

// An array value of the given elements (one reference, the caller's).
RValue ArrayOf(const std::vector<RValue>& elements)
{
    RValue value;
    RValue_MakeUndefined(&value);
    // Goes from the last index to the first, so the first set already reaches the full length.
    // Testing before decrementing keeps the unsigned counter from wrapping. An empty list sets
    // nothing and leaves the value undefined.
    for (size_t k = elements.size(); k-- > 0;) RValue_ArraySet(&value, &elements[k], nullptr, int32_t(k));
    return value;
}

TEST_F(VMRunLoopTest, LocalElementsGiveWhatTheElementServicesGive)
{
    ErrorsSuppressed = true;
    // local 2 = local 0[local 1]; local 0[local 1] = local 3; exit.
    const auto element = [](uint32_t slot) { return (uint32_t(100000) + slot) | VM_VARREF_IMMEDIATE_TARGET; };
    Code code;
    code.Add(Word(0xC1, v)).Add(Local(1)).Add(Word(0x07, v, i)).Add(Word(0xC0, v, 0, -7)).Add(element(0));
    code.Add(Word(0x45, v, v, -7)).Add(Local(2));
    code.Add(Word(0xC1, v)).Add(Local(3)).Add(Word(0xC1, v)).Add(Local(1)).Add(Word(0x07, v, i));
    code.Add(Word(0x45, v, v, -7)).Add(element(0)).Add(Word(0x9D));
    // The indexes refer to the array [1.5, "s", [5]] built in the run below: 1 hits the string, 2
    // the nested array, and 3 is the first position past the end.
    struct Case {
        const char* name;
        RValue index, value;
    } cases[] = {
        {"a number over a number", Real(0), Real(7)},
        {"a number over a string", Real(1), Int32(8)},
        {"a string over an array", Real(2), Text("t")},
        {"past the end", Real(3), Real(9)},
        {"before the start", Int32(-1), Real(9)},
        {"a fractional index", Real(1.75), Real(4)},
        {"an int64 index", Int64(0), Real(6)},
        {"an undefined index", Undefined(), Real(2)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = [&](bool debug) {
            // Built anew for each run, because the code stores into the array and the second loop
            // must start from the same elements as the first.
            RValue inner = ArrayOf({Real(5)});
            const std::vector<RValue> locals = {ArrayOf({Real(1.5), Text("s"), inner}), c.index, Real(0), c.value};
            const Outcome outcome = Run(code, debug, locals);
            for (RValue value : locals) RValue_Free(&value);
            RValue_Free(&inner);
            return outcome;
        };
        EXPECT_EQ(run(false), run(true));
        RValue_Free(&c.value);
    }
}

TEST_F(VMRunLoopTest, MembersOfSelfGiveWhatTheVariableServicesGive)
{
    ErrorsSuppressed = true;
    // The same numbers go into the instruction words and into the variable services' calls; they
    // must match, or the code would read a member the test never set.
    constexpr int32_t kX = 150021, kY = 150022;
    const uint32_t x = uint32_t(kX) | VM_VARREF_IMMEDIATE_TARGET | VM_VARREF_NO_INDEX;
    const uint32_t y = uint32_t(kY) | VM_VARREF_IMMEDIATE_TARGET | VM_VARREF_NO_INDEX;
    // self.x = self.x + 1 (twice, so the second finds the hint); return self.y.
    Code code;
    for (int turn = 0; turn < 2; ++turn) {
        code.Add(Word(0xC0, v, 0, -1)).Add(x).Add(Word(0x84, i, 0, 1)).Add(Word(kAdd, i, v));
        code.Add(Word(0x45, v, v, -1)).Add(x);
    }
    code.Add(Word(0xC0, v, 0, -1)).Add(y).Add(Word(0x9C, v));
    struct Case {
        const char* name;
        RValue x, y;
    } cases[] = {
        {"numbers", Real(2), Text("y")},
        {"a string member", Text("a"), Real(1)},
        {"an absent member", RValue{}, Real(3)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = [&](bool debug) {
            // A new struct for each run, since the code changes x. In the numbers case x goes from
            // 2 to 4 over the two turns, and a second run on the same struct would start from 4.
            RValue self;
            RValue_MakeUndefined(&self);
            MakeStructValue(&self);
            // In the absent case x is never set, so the first read of self.x meets a struct
            // without that member, while y is still there to be returned.
            if (std::string(c.name) != "an absent member") Variable_SetValueObject(self.AsObject(), kX, ARRAY_INDEX_NONE, &c.x);
            Variable_SetValueObject(self.AsObject(), kY, ARRAY_INDEX_NONE, &c.y);
            Outcome outcome = Run(code, debug, {}, {}, self.AsObject());
            RValue read;
            // Gives the value a defined state first, so that it can be described and freed even if
            // the read finds no member. The description then joins the outcome, making the stored
            // member part of the comparison.
            RValue_MakeUnset(&read);
            Variable_GetValueObject(self.AsObject(), kX, ARRAY_INDEX_NONE, &read);
            outcome.values.push_back(Describe(read));
            RValue_Free(&read);
            return outcome;
        };
        EXPECT_EQ(run(false), run(true));
        RValue_Free(&c.x);
        RValue_Free(&c.y);
    }
}

TEST_F(VMRunLoopTest, AStructPushedWithItsMemberGivesWhatItsInstructionsGive)
{
    ErrorsSuppressed = true;
    constexpr int32_t kM = 150023;
    const uint32_t m = uint32_t(kM) | VM_VARREF_IMMEDIATE_TARGET | VM_VARREF_NO_INDEX;
    // local 1 = local 0.m, local 2 = local 0 (the target and function a method call pushes); local 3
    // = 7 made a value; exit.
    Code code;
    // Local 0 is pushed twice: the -9 target uses up the upper copy to read m, leaving the member
    // on top of the struct. The first pop therefore stores the member in local 1 and the second
    // stores the struct in local 2.
    code.Add(Word(0xC1, v)).Add(Local(0)).Add(Word(0xC1, v)).Add(Local(0)).Add(Word(0xC0, v, 0, -9)).Add(m);
    code.Add(Word(0x45, v, v, -7)).Add(Local(1)).Add(Word(0x45, v, v, -7)).Add(Local(2));
    code.Add(Word(0x84, i, 0, 7)).Add(Word(0x07, i, v)).Add(Word(0x45, v, v, -7)).Add(Local(3)).Add(Word(0x9D));
    struct Case {
        const char* name;
        bool isStruct;
        RValue member;
    } cases[] = {
        {"a number member", true, Real(5)},
        {"a string member", true, Text("t")},
        {"an absent member", true, RValue{}},
        {"no struct", false, Real(1)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        RValue local = Real(1);
        if (c.isStruct) {
            MakeStructValue(&local);
            if (std::string(c.name) != "an absent member")
                Variable_SetValueObject(local.AsObject(), kM, ARRAY_INDEX_NONE, &c.member);
        }
        // Both runs get the same struct, because Describe shows a struct by its raw payload and
        // two separate ones would differ. Sharing it works here as the code only reads the member.
        EXPECT_EQ(Run(code, false, {local}), Run(code, true, {local}));
        RValue_Free(&c.member);
    }
}

TEST(VMPlainNumbers, TheComparisonMasksAnswerAsTheKindsAreDefined)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The reference answer for a difference d and a tolerance e. With d = 0.000001 and e = 0.00001
    // the two sides count as equal, so kinds 2, 3 and 5 hold while 1, 4 and 6 do not. A NaN
    // difference answers false for every kind, even kind 4, "not equal".
    const auto expected = [](uint32_t kind, double d, double e) {
        if (std::isnan(d)) return false;
        switch (kind) {
        case 1:
            return d < -e;
        case 2:
            return d <= e;
        case 3:
            return -e <= d && d <= e;
        case 4:
            return d < -e || d > e;
        case 5:
            return d >= -e;
        case 6:
            return d > e;
        default:
            return false;
        }
    };
    // With a tolerance of -1 the band of equality is empty: at d = 0, kinds 1, 4 and 6 all hold
    // and kind 3 does not. A NaN tolerance makes every comparison false. These odd cases catch
    // masks that assume a sensible tolerance.
    for (const double e : {0.00001, 0.0, -1.0, nan, infinity}) {
        for (const double d : {0.0, 0.000001, -0.000001, 0.5, -0.5, 2.0, -2.0, nan, infinity, -infinity}) {
            // Kinds 0 and 7 lie just outside the defined range and must answer false.
            for (uint32_t kind = 0; kind <= 7; ++kind) {
                SCOPED_TRACE("kind " + std::to_string(kind) + " of " + std::to_string(d) + " within " +
                             std::to_string(e));
                EXPECT_EQ(VM_DecideDifference(kind, d, e), expected(kind, d, e));
            }
        }
    }
}

TEST_F(VMRunLoopTest, AQuietDebuggerIsAskedNothingButServicedAndPumpedAtTheSameCounts)
{
    // i = 0; do { i = i + 1 } while (i < 30000): 8 instructions a turn, fused into two records.
    Code code;
    code.Add(Word(0x84, i, 0, 0)).Add(Word(0x07, i, v)).Add(Word(0x45, v, v, -7)).Add(Local(0));
    code.Add(Word(0xC1, v)).Add(Local(0)).Add(Word(0x84, i, 0, 1)).Add(Word(kAdd, i, v));
    code.Add(Word(0x45, v, v, -7)).Add(Local(0));
    code.Add(Word(0xC1, v)).Add(Local(0)).Add(Word(0xC0, i)).Add(30000u).Add(Word(0x15, i, v, 1 << 8));
    // Eleven words back from bt is the push of local 0 that opens the turn: six words for the
    // increment and its store, five for the comparison. The three instructions before it run once.
    code.Add(BranchWord(0xB7, -11)).Add(Word(0x9D));
    struct Counts {
        Outcome outcome;
        int services, pumps;
    };
    const auto counts = [&](bool quiet, int32_t before) {
        s_seen = Seen{};
        // Must follow the reset above, which sets quiet back to false.
        s_seen.quiet = quiet;
        s_pumps = 0;
        // Both counts carry over from one run to the next inside the VM, so they are set before
        // each run; otherwise the services and pumps would depend on what ran earlier.
        VM_SetDebugInstructionCountForTests(before);
        VM_SetBranchCountForTests(0);
        Counts c{Run(code, true, {}), 0, 0};
        c.services = s_seen.services;
        c.pumps = s_pumps;
        if (quiet) {
            EXPECT_EQ(s_seen.asked, 0);
        }
        return c;
    };
    // Different starting counts shift the point within the eight-instruction turn at which a given
    // total is reached. A fused record adds several instructions at once, and must still be
    // serviced as often as single steps are.
    for (const int32_t before : {0, 19998, 20000}) {
        SCOPED_TRACE(before);
        const Counts one = counts(false, before);
        const Counts quiet = counts(true, before);
        EXPECT_EQ(quiet.outcome, one.outcome);
        EXPECT_EQ(quiet.services, one.services);
        EXPECT_EQ(quiet.pumps, one.pumps);
        // The same for every starting value, because the branch count begins at 0 each time. The
        // closing bt is executed 30,000 times, counting the last one, which is not taken.
        EXPECT_EQ(one.pumps, 7); // 30,000 branches
    }
    // 3 instructions of setup, 30,000 turns of 8 and one exit make 240,004. The exact number is
    // stated only for a start at 0; the other starts are checked against the single-step loop.
    EXPECT_EQ(counts(true, 0).services, 11); // 240,004 instructions
}

TEST_F(VMRunLoopTest, TheFusedRecordsHeadTheirRuns)
{
    // push.l.v; push.i; add.i.v; pop.v.v, then push.l.v; push.l.v; set.v.v; bf, then two pushes and
    // mul, each a fused record; the records after a head keep their own forms.
    Code code;
    code.Add(Word(0xC1, v)).Add(Local(0)).Add(Word(0x84, i, 0, 1)).Add(Word(kAdd, i, v));
    code.Add(Word(0x45, v, v, -7)).Add(Local(0));
    code.Add(Word(0xC1, v)).Add(Local(0)).Add(Word(0xC1, v)).Add(Local(1)).Add(Word(0x15, v, v, 1 << 8));
    code.Add(BranchWord(0xB8, 1));
    code.Add(Word(0xC1, v)).Add(Local(0)).Add(Word(0xC1, v)).Add(Local(1)).Add(Word(kMul, v, v)).Add(Word(0x9C, v));
    VMBuffer buffer(code.Bytes(), code.Length(), kSlots, 0);
    // Nothing is executed here, so the records have to be prepared explicitly before they can be
    // read.
    VMBuffer_Prepare(&buffer);
    const VMOp* ops = buffer.m_ops;
    EXPECT_EQ(ops[0].code, VM_OPC_StoreLocalIntAdd);
    EXPECT_EQ(ops[0].span, 4);
    // The second instruction keeps its own form although the head covers it, which is what lets a
    // branch into the run execute the rest alone.
    EXPECT_EQ(ops[1].code, VM_OPC_PushInt);
    EXPECT_EQ(ops[4].code, VM_OPC_BranchLocalLocal);
    // Targets count records from the record that holds them. The bf is record 7 and goes to 8;
    // seen from the head at 4, that is a distance of 4.
    EXPECT_EQ(ops[4].fused.target, 4) << "past the run: bf's own distance of one record from itself";
    EXPECT_EQ(ops[8].code, VM_OPC_PushLocalLocalMul);
    EXPECT_EQ(ops[8].span, 3);
    // The twelve instructions fill records 0 to 11, and an end record follows the last of them.
    EXPECT_EQ(ops[12].code, VM_OPC_End);
}

} // namespace
