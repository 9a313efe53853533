// Variable access from bytecode in whole activations over a room of the test's own: pushes and
// pops by instance target (self, instances by id and by a value on the stack, globals, locals,
// scopes, arguments, statics, elements), the delete and unset forms, the prepared local store,
// and the typed pushes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "VMTestWords.h"
#include "core/Array.h"
#include "core/BuiltinVariables.h"
#include "core/CompiledServices.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/Members.h"
#include "core/ObjectBase.h"
#include "core/RValue.h"
#include "core/VariableAccess.h"
#include "core/VariableNames.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/InstanceWorld.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "vm/VMBuffer.h"
#include "vm/VMExec.h"
#include "vm/VMHandlers.h"
#include "vm/VMVariables.h"
#include "vm/VMVerify.h"

namespace {

using vmtest::Code;
using vmtest::Word;

// Shorthand for the type nibbles given to Word(): its first type lands in bits 16 to 19 and its
// second in bits 20 to 23, so Word(0x07, d, v) is conv.d.v.
constexpr uint32_t d = VM_TYPE_DOUBLE, i = VM_TYPE_INT, v = VM_TYPE_VARIABLE;
constexpr int32_t kId = 150003; // a named variable no runtime name takes
// Flags ORed into the reference word that follows a variable push or pop. kNoIndex is left out
// when the code has pushed an array index beforehand, as the argument[2] case does.
constexpr uint32_t kNoIndex = VM_VARREF_NO_INDEX, kImmediate = VM_VARREF_IMMEDIATE_TARGET;

// It outlives each fixture, so SetUp and TearDown both reset it. A test that puts a string or
// array here relies on TearDown, or on its own RValue_Free, to release it.
RValue s_value; // what vmtest_var_value gives (a referenced copy)

TWL_BUILTIN(F_VMTestVarValue)
{
    RValue_CopyWithRef(result, &s_value);
}

int32_t ValueBuiltin()
{
    static const int32_t id = [] {
        Function_Add("vmtest_var_value", F_VMTestVarValue, 0, 1);
        return Function_FindBuiltin("vmtest_var_value");
    }();
    return id;
}

// Answers 0 for each name registered with it, so the 10 and 11 that the argument test expects
// can't have come from this getter; they must be read from the activation's own arguments.
bool GetZero(PTObjectBase*, int32_t, RValue* result)
{
    RValue_MakeReal(result, 0.0);
    return true;
}

// "argument_relative", "argument" and "argument0" to "argument15", as the runner registers them.
int32_t ArgumentRelative()
{
    // The tests reach the other names by offset from this id, so the registration order matters:
    // +1 is "argument" and +2+n is "argument<n>", which makes argument5 first + 7. Adding a name
    // in between would shift those references.
    static const int32_t id = [] {
        if (FindBuiltinVariable("argument_relative") < 0) {
            AddBuiltinVariable("argument_relative", GetZero, nullptr, 0);
            AddBuiltinVariable("argument", GetZero, nullptr, 0);
            for (int n = 0; n < 16; ++n)
                AddBuiltinVariable(("argument" + std::to_string(n)).c_str(), GetZero, nullptr, 0);
        }
        return FindBuiltinVariable("argument_relative");
    }();
    return id;
}

// The target goes into the low 16 bits as two's complement, so -7 becomes 0xFFF9. The instruction
// is incomplete on its own: the caller must add the reference word right after it.
uint32_t PushV(int32_t target)
{
    return Word(0xC0, v, 0, target);
}
// The second type picks the form: a variable by default, which stores the value on the stack, or
// VM_TYPE_DELETE and VM_TYPE_UNDEFINED for the delete and unset forms, which the tests issue
// without pushing a value first. A reference word must follow here too.
uint32_t PopV(int32_t target, uint32_t type = v)
{
    return Word(0x45, v, type, target);
}

// Four words that leave one variable on the stack. The chain yields a reference to the temporary
// Code, so the return copies the words out before that temporary is destroyed.
Code Real(double value)
{
    return Code().Add(Word(0xC0, d)).AddReal(value).Add(Word(0x07, d, v)); // push.d; conv.d.v
}

std::string Message(const std::exception& e)
{
    return e.what();
}

// Builds a small world for each test: two objects, three instances, a room and a global object.
// The room pointer, global object, hooks and bad-reference switch are process-wide, so whatever
// SetUp points at the fixture TearDown must clear again, or a later test would see a destroyed
// room or instance.
class VMVariablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstanceWorld_Install();
        Object_FreeAll();
        Run_Room = &m_room;
        while (Object_Count() <= 1) Object_Add();
        // Index 0 is the object the tests address by object index; index 1 is the object of self
        // and other. The name "o_self" appears literally in an expected error message, so renaming
        // it breaks that test.
        for (int32_t index : {0, 1}) {
            auto object = std::make_unique<CObject>(index);
            object->SetName(index == 0 ? "o_a" : "o_self");
            Object_Insert(std::move(object));
        }
        // The ids matter: a relative target adds 100000, so target 1 names this instance, while
        // 100000 itself is left without one to provoke the "Unable to find any instance" report.
        // It is also the sole instance of o_a.
        a = Make(0, 100001);
        self = Make(1, 100100);
        other = Make(1, 100101);
        m_global = MakeLocalsObject(0);
        GlobalObject = m_global;
        Global_ResetSetFlags();
        RValue_MakeUndefined(&s_value);
        BadRefsSwitch(false);
        // These hooks point the variable access code at the interpreter's running statics and
        // scope chain, which the targets -16 and -11 are about. TearDown sets them back to null.
        VariableAccess_Hooks().runningStatics = VM_RunningStatics;
        VariableAccess_Hooks().scopeChainHead = VM_ScopeChainHead;
    }

    void TearDown() override
    {
        RValue_Free(&s_value);
        RValue_MakeUndefined(&s_value);
        // Each instance leaves the id index before it is deleted, so the index never keeps a
        // pointer to freed memory.
        for (CInstance* instance : m_instances) {
            InstanceHash_Remove(instance);
            delete instance;
        }
        Object_FreeAll();
        Run_Room = nullptr;
        GlobalObject = nullptr;
        InstanceWorld_Uninstall();
        BadRefsSwitch(false);
        VariableAccess_Hooks().runningStatics = nullptr;
        VariableAccess_Hooks().scopeChainHead = nullptr;
    }

    // Enters the new instance in three places: m_instances, which TearDown walks to delete it, the
    // id index, and the room's list. The returned pointer is a borrowed one and must not be
    // deleted by the test.
    CInstance* Make(int32_t objectIndex, int32_t id)
    {
        auto* instance = new CInstance(0.0f, 0.0f, id, objectIndex, true);
        m_instances.push_back(instance);
        InstanceHash_Add(instance);
        m_room.InsertInstanceByDepth(instance);
        return instance;
    }

    // Verified as the loader verifies, then run; the result, or the message raised.
    RValue Run(Code& code, std::string* error = nullptr, PTObjectBase* locals = nullptr, int32_t argc = 0,
               RValue* args = nullptr)
    {
        // Both callbacks accept any id, so verification doesn't stop code that names an unknown
        // variable. The push.b 9999 case depends on this: its range error has to come from the
        // interpreter.
        VMVerifyTables tables;
        tables.functionExists = [](int32_t) { return true; };
        tables.variableExists = [](int32_t) { return true; };
        std::string fault;
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning
        // void. A verification failure is therefore recorded and the code is run all the same.
        EXPECT_TRUE(VM_Verify(code.Bytes(), uint32_t(code.Length()), {0}, tables, &fault)) << fault;
        VMBuffer buffer(code.Bytes(), code.Length(), 0, argc);
        RValue result;
        // Starts at -1, which no test expects as a result, so a run that never writes its result
        // isn't mistaken for a good one.
        RValue_MakeReal(&result, -1);
        try {
            VM::Exec(&buffer, 0, "vars", self, other, &result, locals, argc, args);
        } catch (const RuntimeError& e) {
            // With an error pointer the message is handed to the caller, otherwise it fails the
            // test. The string is left alone when nothing is raised, so a caller that reuses one
            // must clear it between runs.
            if (error) *error = Message(e);
            else ADD_FAILURE() << e.what();
        }
        // Checked after normal returns and raised errors alike: an activation that ends by an
        // exception has to give its pooled stack back as well.
        EXPECT_EQ(VM_PoolStacksInUse(), 0);
        return result;
    }

    CRoom m_room;
    std::vector<CInstance*> m_instances;
    // These three are borrowed from m_instances, which holds the pointers that get deleted.
    CInstance* a = nullptr;
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    PTObjectBase* m_global = nullptr;
};

// Two arguments, 10 and 11, are passed. Index 1 is inside the count and gives 11; index 2 and
// argument5 are past it and give undefined. Target -13 takes the argument number straight from the
// reference word, so 1 gives 11 without any registered name.
TEST_F(VMVariablesTest, ArgumentsOutsideTheGivenCountReadAsUndefined)
{
    const int32_t first = ArgumentRelative();
    RValue args[2];
    RValue_MakeReal(&args[0], 10);
    RValue_MakeReal(&args[1], 11);
    struct Case {
        const char* name;
        Code code;
        RValueKind kind;
        double real;
    } cases[] = {
        {"argument[2]",
         Code().Add(Word(0x84, i, 0, 2)).Add(PushV(-15)).Add(uint32_t(first + 1) | kImmediate).Add(Word(0x9C, v)),
         VALUE_UNDEFINED, 0},
        {"argument[1]",
         Code().Add(Word(0x84, i, 0, 1)).Add(PushV(-15)).Add(uint32_t(first + 1) | kImmediate).Add(Word(0x9C, v)),
         VALUE_REAL, 11},
        {"argument5", Code().Add(PushV(-15)).Add(uint32_t(first + 7) | kImmediate | kNoIndex).Add(Word(0x9C, v)),
         VALUE_UNDEFINED, 0},
        {"argument0", Code().Add(PushV(-15)).Add(uint32_t(first + 2) | kImmediate | kNoIndex).Add(Word(0x9C, v)),
         VALUE_REAL, 10},
        {"argument 1 by -13", Code().Add(PushV(-13)).Add(1u | kImmediate | kNoIndex).Add(Word(0x9C, v)), VALUE_REAL,
         11},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No error pointer is passed, so a read past the count that raised instead of giving
        // undefined would fail here.
        const RValue result = Run(c.code, nullptr, nullptr, 2, args);
        ASSERT_EQ(result.Kind(), c.kind);
        if (c.kind == VALUE_REAL) {
            EXPECT_EQ(result.AsReal(), c.real);
        }
    }
}

// The reference carries kNoIndex, and the report then prints -2147483648 in the place of the
// index. The object part is "<unknown_object>" because target -14 names no object.
TEST_F(VMVariablesTest, TargetNoneIsAlwaysReportedAsNotSet)
{
    Code code;
    code.Add(PushV(-14)).Add(uint32_t(kId) | kImmediate | kNoIndex).Add(Word(0x9C, v));
    std::string error;
    Run(code, &error);
    EXPECT_EQ(error, std::string("Variable <unknown_object>.") + Code_Variable_GetName(nullptr, kId) + "(" +
                         std::to_string(kId) + ", -2147483648) not set before reading it.");
}

// Target -9 takes its target from the top of the stack. The string "100001" is the id of a, so the
// push finds the 42 stored there, while a pop through the same string raises an error instead of
// writing.
TEST_F(VMVariablesTest, AStringTargetIsReadAsAnInstanceIdAndRefusedOnPop)
{
    RValue member;
    RValue_MakeReal(&member, 42);
    Variable_SetValueObject(a, kId, ARRAY_INDEX_NONE, &member);
    RValue_MakeString(&s_value, "100001");
    const uint32_t value = uint32_t(ValueBuiltin());

    Code read;
    read.Add(Word(0xD9, i)).Add(value).Add(PushV(-9)).Add(uint32_t(kId) | kImmediate | kNoIndex).Add(Word(0x9C, v));
    const RValue result = Run(read);
    ASSERT_EQ(result.Kind(), VALUE_REAL);
    EXPECT_EQ(result.AsReal(), 42);

    // The value goes on the stack first and the target above it, the order in which the pop with
    // target -9 takes them.
    Code write = Real(5);
    write.Add(Word(0xD9, i)).Add(value).Add(PopV(-9)).Add(uint32_t(kId) | kImmediate | kNoIndex);
    std::string error;
    Run(write, &error);
    EXPECT_EQ(error, std::string("Variable <undefined>.") + Code_Variable_GetName(nullptr, kId) + "(" +
                         std::to_string(kId) + ", -2147483648) cannot be resolved.");
}

// The same code runs twice for each kind of target value: with the switch off it must raise, with
// it on it must quietly give undefined.
TEST_F(VMVariablesTest, AnUndefinedOrPointerTargetValueIsReportedUnlessBadReferencesAreIgnored)
{
    for (const bool pointer : {false, true}) {
        SCOPED_TRACE(pointer ? "a pointer" : "undefined");
        // The previous pass ended with the switch on, so it has to be turned off again before the
        // raising half.
        BadRefsSwitch(false);
        if (pointer) RValue_MakePtr(&s_value, reinterpret_cast<void*>(0x1234)); // names no object
        Code read;
        read.Add(Word(0xD9, i)).Add(uint32_t(ValueBuiltin())).Add(PushV(-9)).Add(uint32_t(kId) | kImmediate | kNoIndex);
        read.Add(Word(0x9C, v));
        std::string error;
        Run(read, &error);
        EXPECT_NE(error.find("cannot be resolved."), std::string::npos) << error;
        BadRefsSwitch(true);
        // Run writes the string only when something is raised, so the message of the first run
        // would otherwise still be here and fail the empty check.
        error.clear();
        const RValue result = Run(read, &error);
        EXPECT_EQ(error, "");
        EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
    }
    // Drops the made-up address 0x1234, so TearDown's RValue_Free isn't handed it.
    RValue_MakeUndefined(&s_value);
}

// Covers the store by two routes: whole runs, with and without a locals object, and a direct call
// of Pop. The two differ when the locals object is missing: the run stays silent, the direct call
// raises.
TEST_F(VMVariablesTest, TheLocalStoreThroughTheGeneralAndThePreparedHandler)
{
    // A local's slot is its id less VARIABLE_ID_FIRST_NAMED, so this one lives in m_slots[1],
    // which is checked directly below.
    const int32_t local = VARIABLE_ID_FIRST_NAMED + 1;
    // The prepared store (the fast loop) without a locals object stores and reports nothing.
    Code store = Real(3);
    store.Add(PopV(-7)).Add(uint32_t(local) | kImmediate | kNoIndex);
    std::string error;
    Run(store, &error);
    EXPECT_EQ(error, "");

    // With one it stores; push.v -7 reads it back.
    PTObjectBase* locals = MakeLocalsObject(4);
    Code roundTrip = Real(3);
    roundTrip.Add(PopV(-7)).Add(uint32_t(local) | kImmediate | kNoIndex);
    roundTrip.Add(PushV(-7)).Add(uint32_t(local) | kImmediate | kNoIndex).Add(Word(0x9C, v));
    const RValue result = Run(roundTrip, nullptr, locals);
    ASSERT_EQ(result.Kind(), VALUE_REAL);
    EXPECT_EQ(result.AsReal(), 3);
    EXPECT_EQ(locals->m_slots[1].AsReal(), 3);

    // The general handler (the debugger-aware loop's) reports the missing locals object.
    alignas(16) uint8_t stack[64] = {};
    RValue three;
    RValue_MakeReal(&three, 3);
    // The stack grows downward. The value fills the top 16 of the 64 bytes, so the stack pointer
    // handed to Pop is stack + 48. The operand is passed separately, as a pointer to the reference
    // word.
    std::memcpy(stack + 48, &three, 16);
    const uint32_t operandWord = uint32_t(local) | kImmediate | kNoIndex;
    VMExecContext context;
    // The name the registry gives the id when the store runs: raising the report can register
    // names of its own, so the id may name something else afterwards.
    const std::string name = Code_Variable_GetName(nullptr, local);
    try {
        Pop(PopV(-7), stack + 48, reinterpret_cast<const uint8_t*>(&operandWord), &context);
        // Reached only if Pop returns normally; the fresh context has been given no locals object,
        // so it is expected to throw.
        ADD_FAILURE() << "no report";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(Message(e), "Pop :: Execution Error - Variable set failed " + name + " - read only variable?");
    }
}

// The array holds 10, 11, 12 and 13, so key 2.7 becomes 2 and gives 12. The key 2^32 + 1 catches a
// careless narrowing: cut to 32 bits it would be 1 and read 11, but it must be refused.
TEST_F(VMVariablesTest, AnElementKeyIsTruncatedAndAKeyOutOfRangeIsRefused)
{
    RefDynamicArrayOfRValue* array = Array_Create();
    RValue_MakeArray(&s_value, array);
    for (int32_t n = 0; n < 4; ++n) {
        RValue element;
        RValue_MakeReal(&element, 10 + n);
        RValue_ArraySet(&s_value, &element, nullptr, n);
    }
    const uint32_t value = uint32_t(ValueBuiltin());
    struct Case {
        const char* name;
        double key;
        double expected; // NaN: refused
    } cases[] = {{"2.7", 2.7, 12}, {"0", 0, 10}, {"NaN", NAN, NAN}, {"2^32 + 1", 4294967297.0, NAN}, {"-1e300", -1e300, NAN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Code code = Real(c.key); // the key lies below the container
        code.Add(Word(0xD9, i)).Add(value).Add(Word(0x80, v, 0, -10)).Add(Word(0x9C, v));
        std::string error;
        const RValue result = Run(code, &error);
        // NaN marks a refusal and equals nothing, itself included, so it has to be tested with
        // isnan and not by comparison.
        if (std::isnan(c.expected)) {
            EXPECT_NE(error.find("Push :: Execution Error - Variable Index ["), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(error, "");
        ASSERT_EQ(result.Kind(), VALUE_REAL);
        EXPECT_EQ(result.AsReal(), c.expected);
    }
}

// The id is the first named one plus 2, so the member deleted through the scope target is
// m_slots[2] of the locals object. With MEMBER_CONFIGURABLE the 8 becomes undefined and the code
// returns true; without the flag the 8 stays and it returns false.
TEST_F(VMVariablesTest, DeletingAScopeMemberKeepsAMemberThatIsNotConfigurable)
{
    const int32_t local = VARIABLE_ID_FIRST_NAMED + 2;
    for (const bool configurable : {false, true}) {
        SCOPED_TRACE(configurable ? "configurable" : "not configurable");
        PTObjectBase* locals = MakeLocalsObject(4);
        RValue_MakeReal(&locals->m_slots[2], 8);
        locals->m_slots[2].flags = configurable ? MEMBER_CONFIGURABLE : 0;
        Code code;
        code.Add(PopV(-12, VM_TYPE_DELETE)).Add(uint32_t(local) | kImmediate | kNoIndex).Add(Word(0x9C, v));
        const RValue result = Run(code, nullptr, locals);
        ASSERT_EQ(result.Kind(), VALUE_BOOL);
        EXPECT_EQ(result.AsBool(), configurable);
        EXPECT_EQ(locals->m_slots[2].Kind(), configurable ? VALUE_UNDEFINED : VALUE_REAL);
    }
}

// Deleting through target -7 removes nothing; it answers true when the local already holds
// undefined, and false for a number or when there is no locals object. The second half shows that
// unset and undefined differ: after the unset store a read raises an error.
TEST_F(VMVariablesTest, DeletingALocalAnswersWhetherItHoldsUndefinedAndAnUnsetStoreReadsAsNotSet)
{
    const int32_t local = VARIABLE_ID_FIRST_NAMED + 1;
    const uint32_t reference = uint32_t(local) | kImmediate | kNoIndex;
    struct Case {
        const char* name;
        bool withLocals;
        RValueKind held;
        bool answer;
    } cases[] = {{"undefined", true, VALUE_UNDEFINED, true},
                 {"a real", true, VALUE_REAL, false},
                 {"no locals object", false, VALUE_UNDEFINED, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a locals object there is no slot to fill or check, so the held value of that row
        // matters only as a filler.
        PTObjectBase* locals = c.withLocals ? MakeLocalsObject(4) : nullptr;
        if (locals != nullptr) {
            if (c.held == VALUE_REAL)
                RValue_MakeReal(&locals->m_slots[1], 2);
            else
                RValue_MakeUndefined(&locals->m_slots[1]);
        }
        Code code;
        code.Add(PopV(-7, VM_TYPE_DELETE)).Add(reference).Add(Word(0x9C, v));
        const RValue result = Run(code, nullptr, locals);
        ASSERT_EQ(result.Kind(), VALUE_BOOL);
        EXPECT_EQ(result.AsBool(), c.answer);
        if (locals != nullptr) {
            EXPECT_EQ(locals->m_slots[1].Kind(), c.held) << "the local is not changed";
        }
    }
    PTObjectBase* locals = MakeLocalsObject(4);
    RValue_MakeReal(&locals->m_slots[1], 2);
    Code unset;
    unset.Add(PopV(-7, VM_TYPE_UNDEFINED)).Add(reference).Add(PushV(-7)).Add(reference).Add(Word(0x9C, v));
    std::string error;
    Run(unset, &error, locals);
    EXPECT_NE(error.find("not set before reading it."), std::string::npos) << error;
}

// Each row stores 6.5 and reads it back through the same target and reference, so the push and the
// pop must agree on where the target leads. VM_VARREF_RELATIVE_TARGET tells two readings of the
// number apart: with it, 1 means instance 100001; without it, 0 means object index 0.
TEST_F(VMVariablesTest, StoresAndReadsByTarget)
{
    const int32_t first = ArgumentRelative();
    struct Case {
        const char* name;
        int32_t target;
        uint32_t reference;
    } cases[] = {
        {"self", -1, uint32_t(kId)},
        {"other", -2, uint32_t(kId)},
        {"an instance by id", 0, uint32_t(kId) | VM_VARREF_RELATIVE_TARGET}, // 0 + 100000: no instance
        {"instance 100001", 1, uint32_t(kId) | VM_VARREF_RELATIVE_TARGET},
        {"an object index", 0, uint32_t(kId)},
        {"a global", -5, uint32_t(VARIABLE_ID_FIRST_NAMED + 7)},
        {"the scope chain", -11, uint32_t(kId)},
        {"a static", -16, uint32_t(kId)},
        {"argument0", -15, uint32_t(first + 2)},
        {"a local", -7, uint32_t(VARIABLE_ID_FIRST_NAMED + 1)},
        {"local or self", -8, uint32_t(kId)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PTObjectBase* locals = MakeLocalsObject(4);
        const uint32_t reference = c.reference | kImmediate | kNoIndex;
        Code code = Real(6.5);
        code.Add(PopV(c.target)).Add(reference).Add(PushV(c.target)).Add(reference).Add(Word(0x9C, v));
        // Passing one argument, initially 1, gives the argument0 row a place to store into;
        // reading 6.5 afterwards shows that it was replaced.
        RValue arg;
        RValue_MakeReal(&arg, 1);
        std::string error;
        const RValue result = Run(code, &error, locals, 1, &arg);
        // The one row that must fail: 0 + 100000 is an id without an instance. The store raises,
        // so there is no value to compare.
        if (c.target == 0 && (c.reference & VM_VARREF_RELATIVE_TARGET) != 0) {
            EXPECT_EQ(error, "Unable to find any instance for object index '100000'");
            continue;
        }
        ASSERT_EQ(error, "");
        ASSERT_EQ(result.Kind(), VALUE_REAL);
        EXPECT_EQ(result.AsReal(), 6.5);
    }
    // The object index target wrote every instance of o_a, and instance 100001 is one.
    RValue read;
    RValue_MakeUndefined(&read);
    // Looks at the instance directly rather than through bytecode, so the check doesn't depend on
    // the push that the loop has just used.
    ASSERT_TRUE(Variable_GetValueObject(a, kId, ARRAY_INDEX_NONE, &read));
    EXPECT_EQ(read.AsReal(), 6.5);
}

// Messages are compared whole, so wording, names and numbers all count. The 100009 in the global's
// message is VARIABLE_ID_FIRST_NAMED + 9. The variable names are looked up while the table is
// built, before any of the runs can register more.
TEST_F(VMVariablesTest, InvalidStoreTargetsAndUnsetReadsAreReported)
{
    struct Case {
        const char* name;
        Code code;
        std::string error;
    } cases[] = {
        {"pop into noone", Real(1).Add(PopV(-4)).Add(uint32_t(kId) | kImmediate | kNoIndex),
         std::string("Pop :: Execution Error - Variable references invalid object (-4).") +
             Code_Variable_GetName(nullptr, kId)},
        {"pop into all", Real(1).Add(PopV(-3)).Add(uint32_t(kId) | kImmediate | kNoIndex),
         std::string("Pop :: Execution Error - Variable references invalid object (-3).") +
             Code_Variable_GetName(nullptr, kId)},
        {"an unset self member",
         Code().Add(PushV(-1)).Add(uint32_t(kId + 1) | kImmediate | kNoIndex).Add(Word(0x9C, v)),
         std::string("Variable o_self.") + Code_Variable_GetName(nullptr, kId + 1) + "(" + std::to_string(kId + 1) +
             ", -2147483648) not set before reading it."},
        {"push.g of an unset global", Code().Add(Word(0xC2, v)).Add(uint32_t(VARIABLE_ID_FIRST_NAMED + 9)).Add(Word(0x9C, v)),
         std::string("global variable name '") + Code_Variable_GetName(nullptr, VARIABLE_ID_FIRST_NAMED + 9) +
             "' index (100009) not set before reading it."},
        {"push.b out of range", Code().Add(Word(0xC3, v)).Add(uint32_t(9999)).Add(Word(0x9C, v)),
         "DoPushBuiltin :: variable index is out of range 9999 max is " + std::to_string(BuiltinVariable_Count())},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        Run(c.code, &error);
        EXPECT_EQ(error, c.error);
    }
}

// Calls the Push handler directly on a bare stack. The distance from the end of the stack to the
// returned pointer is the width pushed: 4 bytes for a float, 8 for a string, which is a pointer.
TEST_F(VMVariablesTest, TypedPushesTakeTheirWidths)
{
    alignas(16) uint8_t stack[32] = {};
    VMExecContext context;
    const float f = 2.5f;
    uint8_t* sp = Push(Word(0xC0, VM_TYPE_FLOAT), stack + 32, reinterpret_cast<const uint8_t*>(&f), &context);
    EXPECT_EQ(stack + 32 - sp, 4);
    float back;
    std::memcpy(&back, sp, 4);
    EXPECT_EQ(back, 2.5f);
    // A string table entry that is absent pushes a null string.
    const uint32_t entry = 0;
    sp = Push(Word(0xC0, VM_TYPE_STRING), stack + 32, reinterpret_cast<const uint8_t*>(&entry), &context);
    EXPECT_EQ(stack + 32 - sp, 8);
    // Starts as a non-null value, so the null seen below must have come from the bytes that were
    // pushed.
    RefString* holder = reinterpret_cast<RefString*>(1);
    std::memcpy(&holder, sp, 8);
    EXPECT_EQ(holder, nullptr);
}

} // namespace

namespace {

// A failed read of self that is a struct (as for the global object) reports with no object index:
// only instances have one.
TEST_F(VMVariablesTest, AFailedReadOfAStructSelfIsReportedWithoutAnObjectIndex)
{
    // The member holds the plain number 5 while the code asks for its index 1, which makes the
    // read fail. Run can't be used, since it passes the fixture's instance as self.
    PTObjectBase* structSelf = MakeLocalsObject(0);
    RValue five;
    RValue_MakeReal(&five, 5);
    Variable_SetValueObject(structSelf, kId, ARRAY_INDEX_NONE, &five);
    Code code;
    code.Add(Word(0x84, i, 0, 1)).Add(PushV(-1)).Add(uint32_t(kId) | kImmediate).Add(Word(0x9C, v));
    VMBuffer buffer(code.Bytes(), code.Length(), 0, 0);
    // With this scope alive the failed read is noted in Seen() and Exec returns to the checks
    // below instead of throwing.
    ErrorSuppressionScope suppressed;
    VM::Exec(&buffer, 0, "vars", structSelf, structSelf, nullptr, nullptr, 0, nullptr);
    EXPECT_TRUE(suppressed.Seen());
    EXPECT_EQ(VM_PoolStacksInUse(), 0);
}

} // namespace

namespace {

// A struct value with members {id: value} made in that order.
RValue StructOf(std::initializer_list<std::pair<int32_t, double>> members)
{
    RValue made;
    RValue_MakeUndefined(&made);
    MakeStructValue(&made);
    for (const auto& [id, number] : members) {
        RValue member;
        RValue_MakeReal(&member, number);
        Variable_SetValueObject(made.AsObject(), id, ARRAY_INDEX_NONE, &member);
    }
    return made;
}

// Gives -1 for a member that is missing or not a number, a value the callers never expect, so
// either case shows up as a mismatch.
double MemberOf(PTObjectBase* object, int32_t id)
{
    RValue read;
    RValue_MakeUndefined(&read);
    Variable_GetValueObject(object, id, ARRAY_INDEX_NONE, &read);
    return read.Kind() == VALUE_REAL ? read.AsReal() : -1;
}

} // namespace

// A member push and pop keep where they last found the member, per instruction; the same
// instructions over objects of other shapes (the member in another slot of the map's block, in a
// node past the block's slots, deleted and made again, an instance's) read and write that
// object's own member, each run twice.
TEST_F(VMVariablesTest, MemberPushAndPopFollowEachObjectsShapeThroughTheirHints)
{
    const uint32_t value = uint32_t(ValueBuiltin());
    const uint32_t reference = uint32_t(kId) | kImmediate | kNoIndex;
    // p.k = p.k + 1; return p.k, with p = vmtest_var_value()
    Code code;
    // The sum is left on the stack, then p is pushed again above it as the target of the pop. The
    // last line reads the member back through a third instruction. The code is built once, so all
    // the cases run the very same instructions.
    code.Add(Word(0xD9, i)).Add(value).Add(PushV(-9)).Add(reference).Add(Word(0x84, i, 0, 1)).Add(Word(0x0C, i, v));
    code.Add(Word(0xD9, i)).Add(value).Add(PopV(-9)).Add(reference);
    code.Add(Word(0xD9, i)).Add(value).Add(PushV(-9)).Add(reference).Add(Word(0x9C, v));

    // Deleting kId and setting it again makes it a member added after kId + 1, though it was the
    // first one originally. The value is 10 again, so this case expects the same results as the
    // others.
    RValue remade = StructOf({{kId, 10}, {kId + 1, 0}});
    RValue deleted;
    RValue_MakeBool(&deleted, false);
    JS_DeleteProperty(remade.AsObject(), &deleted, Code_Variable_GetName(nullptr, kId), false);
    RValue ten;
    RValue_MakeReal(&ten, 10);
    Variable_SetValueObject(remade.AsObject(), kId, ARRAY_INDEX_NONE, &ten);
    Variable_SetValueObject(a, kId, ARRAY_INDEX_NONE, &ten);
    RValue instance;
    RValue_MakeUndefined(&instance);
    instance.SetObject(a);
    struct Case {
        const char* name;
        RValue object;
    } cases[] = {
        {"first in the block", StructOf({{kId, 10}})},
        {"third in the block", StructOf({{kId + 1, 1}, {kId + 2, 2}, {kId, 10}})},
        {"past the block's slots",
         StructOf({{kId + 1, 1}, {kId + 2, 2}, {kId + 3, 3}, {kId + 4, 4}, {kId + 5, 5}, {kId + 6, 6}, {kId, 10}})},
        {"deleted and made again", remade},
        {"an instance's", instance},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        RValue_Free(&s_value);
        s_value = c.object;
        // Each run adds one to 10, giving 11 and then 12. The first run meets hints left by the
        // previous object's shape, the second those left by its own.
        for (const double expected : {11.0, 12.0}) {
            const RValue result = Run(code);
            ASSERT_EQ(result.Kind(), VALUE_REAL);
            EXPECT_EQ(result.AsReal(), expected);
            // Looks the member up outside the bytecode. A push and a pop misled by the same stale
            // hint could agree with each other, but not with this.
            EXPECT_EQ(MemberOf(c.object.AsObject(), kId), expected);
        }
    }
    RValue_MakeUndefined(&s_value);
}

// Two instructions whose operands lie 16 KiB apart keep their hints in one place: each read of
// another member of the same struct still finds its own.
TEST_F(VMVariablesTest, InstructionsSharingAHintPlaceReadTheirOwnMembers)
{
    // The layout is exact: 4 words, then 2046 pairs make 4096, so the second operand is word 4099.
    // That is 4096 words, or 16384 bytes, after word 3. Adding or removing an instruction between
    // them breaks the sharing.
    const uint32_t value = uint32_t(ValueBuiltin());
    Code code;
    code.Add(Word(0xD9, i)).Add(value).Add(PushV(-9)).Add(uint32_t(kId) | kImmediate | kNoIndex); // operand at word 3
    for (int n = 0; n < 2046; ++n) code.Add(Word(0x84, i, 0, 0)).Add(Word(0x9E, i)); // push.i 0; popz.i
    code.Add(Word(0xD9, i)).Add(value).Add(PushV(-9)).Add(uint32_t(kId + 1) | kImmediate | kNoIndex); // word 4099
    code.Add(Word(0x0C, v, v)).Add(Word(0x9C, v));
    s_value = StructOf({{kId, 10}, {kId + 1, 20}});
    // From the second run on, the first read also meets a hint left by the other instruction. The
    // right sum is 10 + 20; taking the other's member would give 20 or 40.
    for (int run = 0; run < 3; ++run) {
        const RValue result = Run(code);
        ASSERT_EQ(result.Kind(), VALUE_REAL);
        EXPECT_EQ(result.AsReal(), 30);
    }
    RValue_MakeUndefined(&s_value);
}

// push.ds n pushes text n of the table a debugger sets for the code it sends; none past its end.
TEST_F(VMVariablesTest, DebugStringsComeFromTheTableSetForTheRun)
{
    const std::string texts[] = {"first", "second"};
    // Two texts are announced, so index 1 gives "second" and index 2 is already past the end. The
    // table is cleared again before texts goes out of scope.
    VM_SetDebugStrings(texts, 2);
    Code code;
    code.Add(Word(0xC0, VM_TYPE_DEBUG_STRING)).Add(1).Add(Word(0x07, VM_TYPE_STRING, v)).Add(Word(0x9C, v));
    VMBuffer buffer(code.Bytes(), code.Length(), 0, 0);
    RValue result;
    RValue_MakeUndefined(&result);
    VM::Exec(&buffer, 0, "debug strings", self, other, &result, nullptr, 0, nullptr);
    ASSERT_EQ(result.Kind(), VALUE_STRING);
    EXPECT_STREQ(result.AsString(), "second");
    RValue_Free(&result);
    EXPECT_EQ(VM_DebugString(2), nullptr);
    VM_SetDebugStrings(nullptr, 0);
    EXPECT_EQ(VM_DebugString(0), nullptr);
}

// The prepared local store over a local of each kind, with a number and with a string: the local
// ends up holding the stored value, and what it held is released (the leak check sees strings and
// arrays that were not).
TEST_F(VMVariablesTest, ThePreparedLocalStoreReplacesEveryKindOfLocal)
{
    const int32_t local = VARIABLE_ID_FIRST_NAMED + 1;
    const uint32_t reference = uint32_t(local) | kImmediate | kNoIndex;
    enum class Held { Real, String, Array, Undefined, Unset };
    // Five kinds of held value times two kinds of stored value, each with a fresh locals object.
    // In the Unset case the slot is left just as MakeLocalsObject made it.
    for (const Held held : {Held::Real, Held::String, Held::Array, Held::Undefined, Held::Unset}) {
        for (const bool storeString : {false, true}) {
            SCOPED_TRACE(std::to_string(int(held)) + (storeString ? " given a string" : " given a number"));
            PTObjectBase* locals = MakeLocalsObject(4);
            RValue* slot = &locals->m_slots[1];
            switch (held) {
            case Held::Real:
                RValue_MakeReal(slot, 1);
                break;
            case Held::String:
                RValue_MakeString(slot, "held");
                break;
            case Held::Array:
                RValue_MakeArray(slot, Array_Create());
                break;
            case Held::Undefined:
                RValue_MakeUndefined(slot);
                break;
            case Held::Unset:
                break;
            }
            Code store;
            if (storeString) {
                // The builtin returns a referenced copy, so s_value keeps its own hold on the
                // string after the store. It has to be released before the next string is made, or
                // the test itself would leak.
                RValue_Free(&s_value);
                RValue_MakeString(&s_value, "stored");
                store.Add(Word(0xD9, i)).Add(uint32_t(ValueBuiltin()));
            } else {
                store = Real(3);
            }
            store.Add(PopV(-7)).Add(reference);
            std::string error;
            Run(store, &error, locals);
            EXPECT_EQ(error, "");
            if (storeString) {
                ASSERT_EQ(slot->Kind(), VALUE_STRING);
                EXPECT_STREQ(slot->AsString(), "stored");
            } else {
                ASSERT_EQ(slot->Kind(), VALUE_REAL);
                EXPECT_EQ(slot->AsReal(), 3);
            }
            // Releases the value just stored, so that a leak reported afterwards points to the old
            // one. The slot is then marked unset, so it no longer refers to the released string.
            RValue_Free(slot);
            RValue_MakeUnset(slot);
        }
    }
    RValue_Free(&s_value);
    RValue_MakeUndefined(&s_value);
}
