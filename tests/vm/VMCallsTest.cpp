// Calls from bytecode: built-ins (the general handler and the fast path) on a stack of the test's
// own; scripts, the call by index and extension functions in whole activations, with the callee's
// frame, its padded arguments, its results and its errors.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VMTestWords.h"
#include "VMTryWords.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/ErrorReport.h"
#include "core/Exceptions.h"
#include "core/FunctionTable.h"
#include "core/Members.h"
#include "core/MemoryManager.h"
#include "core/ScriptRef.h"
#include "core/ObjectTable.h"
#include "core/CompiledServices.h"
#include "core/ObjectBase.h"
#include "core/RValue.h"
#include "core/ScriptFrame.h"
#include "core/StructOps.h"
#include "core/VariableNames.h"
#include "lib/TypeBuiltins.h"
#include "runner/data/Code.h"
#include "runner/data/CommandLine.h"
#include "vm/VMBuffer.h"
#include "vm/VMExec.h"
#include "vm/VMHandlers.h"
#include "vm/VMMethodCode.h"
#include "vm/VMVariables.h"

namespace {

using vmtest::CallBuiltin;
using vmtest::Catch;
using vmtest::Code;
using vmtest::Here;
using vmtest::Throw;
using vmtest::Try;
using vmtest::Unreached;
using vmtest::Word;

RValue Real(double d)
{
    RValue v;
    v.flags = 0;
    v.SetReal(d);
    return v;
}

// What the probe built-in saw at its last call.
struct Seen {
    int calls = 0;
    int argc = 0;
    std::vector<RValue> args; // the count it was given, or the declared two when padded
    std::string frameName;
    int32_t frameLine = 0;
    // The running function's frame and arguments, as the interpreter holds them.
    VMFrameHeader* frame = nullptr;
    RValue* argumentBase = nullptr;
    int32_t argumentCount = 0;
    std::vector<double> argumentReals;
    std::vector<RValueKind> argumentKinds;
    PTObjectBase* scope = nullptr; // the scope link of the running function's locals object
    bool hasLocals = false;        // the running function has a locals object
    // Results the probe gives first, in order; then 40 + its argument count.
    std::vector<double> queued;
} s_seen;

TWL_BUILTIN(F_VMTestProbe)
{
    ++s_seen.calls;
    s_seen.argc = argc;
    s_seen.args.assign(args, args + (argc > 2 ? argc : 2));
    s_seen.frameName = ScriptFrameHead != nullptr ? ScriptFrameHead->name : "";
    s_seen.frameLine = ScriptFrameHead != nullptr ? ScriptFrameHead->line : 0;
    s_seen.frame = g_VMCurrentContext->frame;
    s_seen.argumentBase = g_VMCurrentContext->argumentBase;
    s_seen.argumentCount = g_VMCurrentContext->argumentCount;
    s_seen.scope = g_VMCurrentContext->locals != nullptr ? g_VMCurrentContext->locals->m_previous : nullptr;
    s_seen.hasLocals = g_VMCurrentContext->locals != nullptr;
    s_seen.argumentReals.clear();
    s_seen.argumentKinds.clear();
    for (int32_t i = 0; i < s_seen.argumentCount; ++i) {
        s_seen.argumentKinds.push_back(g_VMCurrentContext->argumentBase[i].Kind());
        s_seen.argumentReals.push_back(g_VMCurrentContext->argumentBase[i].Kind() == VALUE_REAL
                                           ? g_VMCurrentContext->argumentBase[i].AsReal()
                                           : -1);
    }
    if (!s_seen.queued.empty()) {
        RValue_MakeReal(result, s_seen.queued.front());
        s_seen.queued.erase(s_seen.queued.begin());
        return;
    }
    RValue_MakeReal(result, 40.0 + argc);
}

int32_t s_extensionIndex = -1;

int32_t ProbeId()
{
    static const int32_t id = [] {
        Function_Add("vmtest_probe", F_VMTestProbe, 2, 1);
        return Function_FindBuiltin("vmtest_probe");
    }();
    return id;
}

struct Stack {
    static constexpr int32_t kSize = 4096;
    uint8_t* bytes = static_cast<uint8_t*>(MemoryManager::Alloc(kSize, __FILE__, __LINE__, true));
    Stack() = default;
    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;
    ~Stack() { MemoryManager::Free(bytes); }
    uint8_t* Top() { return bytes + kSize; }
};

TEST(VMCalls, BuiltInCallsLeaveOneValueWhereTheirArgumentsWere)
{
    const int32_t id = ProbeId();
    struct Case {
        const char* name;
        VMHandler handler;
        int32_t argc;
    } cases[] = {
        {"general, 0 arguments (padded to 2)", DoCall, 0},
        {"general, 3 arguments", DoCall, 3},
        {"fast, 0 arguments", VM_CallBuiltinFast, 0},
        {"fast, 3 arguments", VM_CallBuiltinFast, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_seen = Seen{};
        Stack stack;
        VMExecContext context;
        context.stackBlock = stack.bytes;
        context.stackSize = Stack::kSize;
        uint8_t* sp = stack.Top() - 16 * c.argc;
        RValue text;
        RValue_MakeString(&text, "abc");
        RefString* holder = text.AsRefString();
        ++holder->m_refCount; // the test's own reference
        for (int32_t i = 0; i < c.argc; ++i) {
            RValue arg = i == 1 ? text : Real(i);
            std::memcpy(sp + 16 * i, &arg, 16);
        }
        if (c.argc == 0) RValue_Free(&text);
        const uint8_t* start = sp;
        g_VMCurrentContext = &context;
        sp = c.handler(Word(0xD9, VM_TYPE_INT, 0, c.argc), sp, reinterpret_cast<const uint8_t*>(&id), &context);

        g_VMCurrentContext = nullptr;
        EXPECT_EQ(sp - start, c.argc == 0 ? -16 : 16 * (c.argc - 1));
        const RValue* result = reinterpret_cast<const RValue*>(sp);
        EXPECT_EQ(result->AsReal(), 40.0 + c.argc);
        EXPECT_EQ(s_seen.argc, c.argc);
        EXPECT_EQ(s_seen.frameName, "vmtest_probe");
        EXPECT_EQ(s_seen.frameLine, -1);
        EXPECT_EQ(ScriptFrameHead, nullptr);
        EXPECT_EQ(CurrentBuiltin, nullptr);
        if (c.argc == 0) {
            EXPECT_EQ(s_seen.args[0].Kind(), VALUE_UNDEFINED);
            EXPECT_EQ(s_seen.args[1].Kind(), VALUE_UNDEFINED);
        } else {
            EXPECT_EQ(s_seen.args[0].AsReal(), 0.0); // argument 0 on top
            EXPECT_EQ(s_seen.args[2].AsReal(), 2.0);
            EXPECT_EQ(holder->m_refCount, 1); // the call released its argument
        }
        RefString_Release(holder);
    }
}

// Scripts by index, each a code object over a buffer of its own.
class VMScriptCallTest : public ::testing::Test {
protected:
    struct Script {
        Code code;
        std::unique_ptr<VMBuffer> buffer;
        std::unique_ptr<CCode> object;
    };
    static std::vector<Script>* s_scripts;

    void SetUp() override
    {
        s_seen = Seen{};
        s_scripts = &m_scripts;
        m_scripts.resize(8);
        VMExec_Hooks().scriptCode = [](int32_t index) -> CCode* {
            if (index < 0 || size_t(index) >= s_scripts->size()) return nullptr;
            return (*s_scripts)[size_t(index)].object.get();
        };
    }
    void TearDown() override { VMExec_Hooks().scriptCode = nullptr; }

    void Define(int32_t index, Code code, int32_t declared, int32_t locals = 0)
    {
        Script& script = m_scripts[size_t(index)];
        script.code = std::move(code);
        script.buffer = std::make_unique<VMBuffer>(script.code.Bytes(), script.code.Length(), locals, declared);
        script.object = std::make_unique<CCode>(-1, 0);
        script.object->m_buffer = script.buffer.get();
        script.object->m_name = "callee";
    }

    RValue Run(Code& code, int32_t argc = 0, RValue* args = nullptr, int32_t locals = 0)
    {
        VMBuffer buffer(code.Bytes(), code.Length(), locals, 0);
        RValue result = Real(7);
        VM::Exec(&buffer, 0, "caller", nullptr, nullptr, &result, nullptr, argc, args);
        EXPECT_EQ(VM_PoolStacksInUse(), 0);
        EXPECT_EQ(VM_LocalsInUse(), 0) << "every locals object made went with its function";
        EXPECT_EQ(g_VMCurrentContext, nullptr);
        return result;
    }

    static uint32_t Call(int32_t argc) { return Word(0xD9, VM_TYPE_INT, 0, argc); }

    std::vector<Script> m_scripts;
};

std::vector<VMScriptCallTest::Script>* VMScriptCallTest::s_scripts = nullptr;

TEST_F(VMScriptCallTest, ACalleeGivesItsReturnedValueARealZeroAtItsEndAndUndefinedAtExit)
{
    const uint32_t probe = uint32_t(ProbeId());
    struct Case {
        const char* name;
        Code callee;
        RValueKind kind;
        double real;
    } cases[] = {
        {"ret.v of a built-in's result", Code().Add(Call(0)).Add(probe).Add(Word(0x9C, VM_TYPE_VARIABLE)), VALUE_REAL,
         40},
        {"ret.e", Code().Add(Word(0x9C, VM_TYPE_EMPTY)), VALUE_UNDEFINED, 0},
        {"falls off its end", Code().Add(Word(0x84, VM_TYPE_INT)).Add(Word(0x9E, VM_TYPE_INT)), VALUE_REAL, 0},
        {"exit", Code().Add(Word(0x9D)), VALUE_UNDEFINED, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Define(3, std::move(c.callee), 0);
        // call.i script 3 with no arguments; ret.v
        Code caller;
        caller.Add(Call(0)).Add(100003u).Add(Word(0x9C, VM_TYPE_VARIABLE));
        const RValue result = Run(caller);
        EXPECT_EQ(result.Kind(), c.kind);
        if (c.kind == VALUE_REAL) {
            EXPECT_EQ(result.AsReal(), c.real);
        }
    }
}

TEST_F(VMScriptCallTest, MissingArgumentsAreUndefinedAndTheFrameLiesWhereAFullCallPutsIt)
{
    const uint32_t probe = uint32_t(ProbeId());
    // The callee declares 2 arguments and asks the probe where its frame is.
    Define(1, Code().Add(Call(0)).Add(probe).Add(Word(0x9C, VM_TYPE_VARIABLE)), 2);
    struct Case {
        const char* name;
        int32_t pushed;
    } cases[] = {{"2 pushed", 2}, {"1 pushed", 1}, {"none pushed", 0}};
    VMFrameHeader* frames[3] = {};
    for (int k = 0; k < 3; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        // Values come from the probe: one call of it per argument.
        Code caller;
        for (int32_t i = 0; i < c.pushed; ++i) caller.Add(Call(0)).Add(probe);
        caller.Add(Call(c.pushed)).Add(100001u).Add(Word(0x9C, VM_TYPE_VARIABLE));
        const RValue result = Run(caller);
        EXPECT_EQ(result.AsReal(), 40.0);
        frames[k] = s_seen.frame;
        EXPECT_EQ(s_seen.argumentCount, 2);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(s_seen.argumentBase) - reinterpret_cast<uint8_t*>(s_seen.frame),
                  int(sizeof(VMFrameHeader)));
        for (int32_t i = c.pushed; i < 2; ++i) EXPECT_EQ(s_seen.argumentKinds[size_t(i)], VALUE_UNDEFINED);
    }
    EXPECT_EQ(frames[0], frames[1]);
    EXPECT_EQ(frames[0], frames[2]);
}

TEST_F(VMScriptCallTest, ACalleeWhosePaddingPassesTheMarginGrowsTheStackFirst)
{
    const uint32_t probe = uint32_t(ProbeId());
    // 2,100 undefined arguments take 33,600 bytes: one step of 16 KB more than the pool's stack.
    Define(2, Code().Add(Call(0)).Add(probe).Add(Word(0x9C, VM_TYPE_VARIABLE)), 2100);
    Code caller;
    caller.Add(Call(0)).Add(100002u).Add(Word(0x9C, VM_TYPE_VARIABLE));
    VMBuffer buffer(caller.Bytes(), caller.Length(), 0, 1);
    RValue args[1] = {Real(5)};
    RValue result = Real(7);
    VM::Exec(&buffer, 0, "caller", nullptr, nullptr, &result, nullptr, 1, args);
    EXPECT_EQ(result.AsReal(), 40.0);
    EXPECT_EQ(VM_LastStackSize(), 32768 + 16384);
    EXPECT_EQ(args[0].AsReal(), 5.0); // the caller's argument, read back through the moved stack
    ASSERT_EQ(s_seen.argumentCount, 2100);
    EXPECT_EQ(s_seen.argumentKinds[0], VALUE_UNDEFINED);
    EXPECT_EQ(s_seen.argumentKinds[2099], VALUE_UNDEFINED);
    EXPECT_EQ(VM_PoolStacksInUse(), 0);
}

TEST_F(VMScriptCallTest, ASuppressedErrorInACalleeEndsTheWholeActivation)
{
    const uint32_t probe = uint32_t(ProbeId());
    // push.d 2; dup.d in swap mode (an error); the rest does not run.
    Define(4,
           Code()
               .Add(Word(0xC0, VM_TYPE_DOUBLE))
               .AddReal(2.0)
               .Add(Word(0x86, VM_TYPE_DOUBLE, 0, 0x8000 | 1 << 11 | 1))
               .Add(Word(0x9C, VM_TYPE_EMPTY)),
           1);
    Code caller;
    caller.Add(Call(0)).Add(probe).Add(Call(1)).Add(100004u).Add(Word(0x9E, VM_TYPE_VARIABLE));
    caller.Add(Call(0)).Add(probe).Add(Word(0x9C, VM_TYPE_VARIABLE));
    ErrorSuppressionScope suppressed;
    const RValue result = Run(caller);
    EXPECT_TRUE(suppressed.Seen());
    EXPECT_EQ(result.AsReal(), 7.0);
    EXPECT_EQ(s_seen.calls, 1); // the caller's code after the call did not run
}

// A script that calls itself without end grows its stack up to the limit, where the run ends
// with a runtime error; every frame goes, and the caller's own code after the call does not run.
TEST_F(VMScriptCallTest, EndlessRecursionEndsAtTheStackLimit)
{
    const uint32_t probe = uint32_t(ProbeId());
    // script 3: call.i script 3 with the probe's result as its argument; ret.v
    Define(3, Code().Add(Call(0)).Add(probe).Add(Call(1)).Add(100003u).Add(Word(0x9C, VM_TYPE_VARIABLE)), 1);
    Code caller;
    caller.Add(Call(0)).Add(probe).Add(Call(1)).Add(100003u).Add(Word(0x9E, VM_TYPE_VARIABLE));
    caller.Add(Call(0)).Add(probe).Add(Word(0x9C, VM_TYPE_VARIABLE));
    VM_SetStackLimitForTests(256 * 1024);
    ErrorSuppressionScope suppressed;
    const RValue result = Run(caller);
    VM_SetStackLimitForTests(VM_STACK_LIMIT);
    EXPECT_TRUE(suppressed.Seen());
    EXPECT_EQ(result.AsReal(), 7.0);
    EXPECT_GT(s_seen.calls, 1000) << "the recursion went deep";
    EXPECT_GT(VM_LastStackSize(), 256 * 1024);
    EXPECT_LE(VM_LastStackSize(), 256 * 1024 + VM_STACK_GROWTH);
}

TWL_BUILTIN(F_VMTestMethod)
{
    (void)self, (void)other, (void)argc, (void)args;
    RValue_MakeObject(result, JS_CreateFunctionObject(F_VMTestProbe, 2, false));
}

TWL_BUILTIN(F_VMTestNothing)
{
    (void)result, (void)self, (void)other, (void)argc, (void)args;
}

// callv finds the function value on top and the target below it: a number naming a built-in or a
// script, or a method value, is called with the arguments below them and leaves one result in
// their place; a value that names nothing is reported and gives undefined, so the code after the
// call goes on with the items it expects.
TEST_F(VMScriptCallTest, CallvCallsTheFunctionValueOnTopWithTheArgumentsBelowTheTarget)
{
    const uint32_t probe = uint32_t(ProbeId());
    static const int32_t method = [] {
        Function_Add("vmtest_method", F_VMTestMethod, 0, 1);
        Function_Add("vmtest_nothing", F_VMTestNothing, 0, 1);
        return Function_FindBuiltin("vmtest_method");
    }();
    const uint32_t nothing = uint32_t(Function_FindBuiltin("vmtest_nothing"));
    // script 2: call.i vmtest_probe 0; ret.v
    Define(2, Code().Add(Call(0)).Add(probe).Add(Word(0x9C, VM_TYPE_VARIABLE)), 0);
    struct Case {
        const char* name;
        int32_t argc;
        std::vector<double> queued; // the arguments', then the function's (the target: a method object)
        uint32_t function;          // the built-in that gives the function value: the probe or another
        bool reported;
        RValueKind kind;
        double real;
        int probeArgc;
    } cases[] = {
        {"a number naming a built-in", 2, {1, 2, double(probe)}, probe, false, VALUE_REAL, 42, 2},
        {"a method value of a built-in", 1, {1}, uint32_t(method), false, VALUE_REAL, 41, 1},
        {"a number naming a script", 0, {100002}, probe, false, VALUE_REAL, 40, 0},
        {"a number naming nothing", 1, {1, -5}, probe, true, VALUE_UNDEFINED, 0, 0},
        {"undefined", 1, {1}, nothing, true, VALUE_UNDEFINED, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_seen = Seen{};
        s_seen.queued = c.queued;
        Code caller;
        for (int32_t i = 0; i < c.argc; ++i) caller.Add(Call(0)).Add(probe);
        caller.Add(Call(0)).Add(uint32_t(method)); // the target, an object
        caller.Add(Call(0)).Add(c.function);
        caller.Add(Word(0x99, VM_TYPE_VARIABLE, 0, c.argc)).Add(Word(0x9C, VM_TYPE_VARIABLE));
        ErrorSuppressionScope suppressed;
        RValue result = Run(caller);
        EXPECT_EQ(suppressed.Seen(), c.reported);
        EXPECT_EQ(result.Kind(), c.kind);
        if (c.kind == VALUE_REAL) {
            EXPECT_EQ(result.AsReal(), c.real);
            EXPECT_EQ(s_seen.argc, c.probeArgc);
        }
        RValue_Free(&result);
    }
}

// Each activation and each script call has a locals object of its own, sized by its entry's
// count: a local keeps its value across statements and across a call whose code stores into a
// local of the same id, through the general store (pop.v.i) and the prepared one (pop.v.v with
// its operand). A callee marked as using no locals object has none: the prepared store drops the
// value, and its read gives the caller's local untouched.
TEST_F(VMScriptCallTest, AFunctionWhoseCodeReachesNoLocalsRunsWithoutALocalsObject)
{
    const uint32_t probe = uint32_t(ProbeId());
    constexpr uint32_t v = VM_TYPE_VARIABLE, i = VM_TYPE_INT;
    const uint32_t local = uint32_t(VARIABLE_ID_FIRST_NAMED) | VM_VARREF_IMMEDIATE_TARGET | VM_VARREF_NO_INDEX;
    struct Case {
        const char* name;
        bool readsLocal;
        bool debugger;
        bool hasLocals;
    } cases[] = {
        {"no local read", false, false, false},
        {"a push.l", true, false, true},
        {"no local read, in the debugger's loop", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The callee: the probe, then push.l of its local or a constant, returned.
        Code callee;
        callee.Add(Call(0)).Add(probe).Add(Word(0x9E, v));
        if (c.readsLocal)
            callee.Add(Word(0xC1, v)).Add(local);
        else
            callee.Add(Word(0x84, i, 0, 3)).Add(Word(0x07, i, v));
        callee.Add(Word(0x9C, v));
        Define(2, std::move(callee), 0, 1);
        Code caller;
        caller.Add(Call(0)).Add(100002u).Add(Word(0x9C, v));
        VMBuffer buffer(caller.Bytes(), caller.Length(), 0, 0);
        RValue result = Real(7);
        // Errors suppressed: the callee's local was never set, which push.l reports.
        ErrorSuppressionScope suppressed;
        if (c.debugger)
            VM::ExecDebug(&buffer, 0, "caller", nullptr, nullptr, &result, nullptr, false, 0, nullptr);
        else
            VM::Exec(&buffer, 0, "caller", nullptr, nullptr, &result, nullptr, 0, nullptr);
        EXPECT_EQ(s_seen.hasLocals, c.hasLocals);
        EXPECT_EQ(VM_LocalsInUse(), 0);
        RValue_Free(&result);
    }
}

TEST_F(VMScriptCallTest, EachActivationAndCallKeepsLocalsOfItsOwn)
{
    const uint32_t probe = uint32_t(ProbeId());
    constexpr uint32_t v = VM_TYPE_VARIABLE, i = VM_TYPE_INT;
    const uint32_t local = uint32_t(VARIABLE_ID_FIRST_NAMED + 1) | VM_VARREF_IMMEDIATE_TARGET | VM_VARREF_NO_INDEX;
    // n stored into the local by the general store or by the prepared one.
    const auto store = [&](Code& code, int32_t n, bool prepared) {
        code.Add(Word(0x84, i, 0, n));
        if (prepared)
            code.Add(Word(0x07, i, v)).Add(Word(0x45, v, v, -7)).Add(local);
        else
            code.Add(Word(0x45, v, i, -7)).Add(local);
    };
    struct Case {
        const char* name;
        bool prepared;
        int32_t calleeFlags;
        double result; // the caller's local + the callee's result
    } cases[] = {
        {"the general store", false, 0, 5 + 9},
        {"the prepared store", true, 0, 5 + 9},
        {"the prepared store, a callee without locals", true, VM_CODE_FLAG_NO_LOCALS, 5 + 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The callee: its own 9 into the local, a built-in call between, its local returned (with no
        // locals object the read fails quietly: push.v of -7 gives nothing to read, so it returns 0).
        Code callee;
        store(callee, 9, c.prepared);
        callee.Add(Call(0)).Add(probe).Add(Word(0x9E, v));
        if (c.calleeFlags == 0)
            callee.Add(Word(0xC0, v, 0, -7)).Add(local).Add(Word(0x9C, v));
        else
            callee.Add(Word(0x84, i, 0, 0)).Add(Word(0x07, i, v)).Add(Word(0x9C, v));
        Define(3, std::move(callee), c.calleeFlags, 2);
        // The caller: 5 into its local, the call, then its local + the callee's result.
        Code caller;
        store(caller, 5, c.prepared);
        caller.Add(Call(0)).Add(100003u);
        caller.Add(Word(0xC0, v, 0, -7)).Add(local).Add(Word(0x0C, v, v)).Add(Word(0x9C, v));
        std::string error;
        RValue result;
        try {
            result = Run(caller, 0, nullptr, 2);
        } catch (const std::exception& e) {
            error = e.what();
        }
        ASSERT_EQ(error, "");
        ASSERT_EQ(result.Kind(), VALUE_REAL);
        EXPECT_EQ(result.AsReal(), c.result);
    }
}

// Try blocks: a throw goes to the newest try record with a catch or finally position, in the
// function that made it, however many bytecode frames and activations lie above it; the code
// there finds the thrown value on top. With none, the throw leaves the activation.
VMBuffer* s_thrower = nullptr;

TWL_BUILTIN(F_VMTestNative)
{
    (void)self, (void)other, (void)argc, (void)args;
    VM::Exec(s_thrower, 0, "thrower", nullptr, nullptr, result, nullptr, 0, nullptr);
}

TWL_BUILTIN(F_VMTestRaise)
{
    (void)result, (void)self, (void)other, (void)argc, (void)args;
    PTError("raised in a built-in");
}

class VMTryTest : public VMScriptCallTest {
protected:
    void SetUp() override
    {
        VMScriptCallTest::SetUp();
        static const bool added = [] {
            Function_Add("vmtest_native", F_VMTestNative, 0, 1);
            Function_Add("vmtest_raise", F_VMTestRaise, 0, 1);
            return true;
        }();
        (void)added;
        m_hooks = std::make_unique<vmtest::TryHooksScope>();
    }
    void TearDown() override
    {
        m_hooks.reset();
        VMScriptCallTest::TearDown();
        EXPECT_EQ(VM_TryRecordsInUse(), 0);
        EXPECT_EQ(ExceptionHook.unwinding, 0);
    }

    std::unique_ptr<vmtest::TryHooksScope> m_hooks;
};

TEST_F(VMTryTest, AThrowIsCaughtByTheNearestTryBlockWhateverLiesAboveIt)
{
    struct Case {
        const char* name;
        double caught; // NaN: the runtime error's struct
    } cases[] = {
        {"in the same function", 5},
        {"two bytecode frames up", 7},
        {"across a built-in running bytecode of its own", 8},
        {"a runtime error of a built-in", NAN},
        {"through a finally that throws it on", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        Code caller;
        const auto outer = Try(caller);
        std::pair<size_t, size_t> inner{};
        if (name == "in the same function") {
            Throw(caller, 5);
        } else if (name == "two bytecode frames up") {
            Code deepest;
            Throw(deepest, 7);
            deepest.Add(Word(0x9C, VM_TYPE_EMPTY));
            Define(2, std::move(deepest), 0, 1);
            Define(1, Code().Add(Call(0)).Add(100002u).Add(Word(0x9C, VM_TYPE_VARIABLE)), 0, 1);
            caller.Add(Call(0)).Add(100001u).Add(Word(0x9E, VM_TYPE_VARIABLE));
        } else if (name == "across a built-in running bytecode of its own") {
            CallBuiltin(caller, "vmtest_native", 0);
        } else if (name == "a runtime error of a built-in") {
            CallBuiltin(caller, "vmtest_raise", 0);
        } else {
            inner = Try(caller);
            Throw(caller, 3);
        }
        Unreached(caller);
        if (name == "through a finally that throws it on") {
            // The inner block's finally drops the value and has it thrown on, to the outer catch.
            Here(caller, inner.second);
            caller.Add(Word(0x9E, VM_TYPE_VARIABLE));
            CallBuiltin(caller, "@@finish_finally@@", 0);
            Unreached(caller);
        }
        Here(caller, outer.first);
        Catch(caller);

        Code thrower;
        Throw(thrower, 8);
        thrower.Add(Word(0x9C, VM_TYPE_EMPTY));
        VMBuffer throwerBuffer(thrower.Bytes(), thrower.Length(), 0, 0);
        s_thrower = &throwerBuffer;

        RValue result = Run(caller, 0, nullptr, 1);
        EXPECT_EQ(ExceptionHook.pending, 0);
        EXPECT_EQ(ExceptionHook.handlerFrame, nullptr);
        if (std::isnan(c.caught)) {
            ASSERT_TRUE(Exception_IsScriptError(&result));
            EXPECT_EQ(Exception_MemberText(&result, "message"), "raised in a built-in");
        } else {
            ASSERT_EQ(result.Kind(), VALUE_REAL);
            EXPECT_EQ(result.AsReal(), c.caught);
        }
        RValue_Free(&result);
    }
}

TEST_F(VMTryTest, AThrowNoTryBlockTakesLeavesTheActivationWoundUp)
{
    Code callee;
    Throw(callee, 4);
    callee.Add(Word(0x9C, VM_TYPE_EMPTY));
    Define(1, std::move(callee), 0, 1);
    Code caller;
    caller.Add(Call(0)).Add(100001u).Add(Word(0x9C, VM_TYPE_VARIABLE));
    std::string error;
    try {
        Run(caller, 0, nullptr, 1);
    } catch (const RuntimeError& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("Unable to find a handler for exception 4"), std::string::npos) << error;
    EXPECT_EQ(VM_PoolStacksInUse(), 0);
    EXPECT_EQ(VM_LocalsInUse(), 0);
    EXPECT_EQ(g_VMCurrentContext, nullptr);
}

// Items a throw jumps over: every value the code pushed above the try point, in the catching
// function, in the frames the throw leaves and in activations it ends, is released on the way.
RValue s_text; // what vmtest_text gives a reference to

TWL_BUILTIN(F_VMTestText)
{
    (void)self, (void)other, (void)argc, (void)args;
    RValue_CopyWithRef(result, &s_text);
}

TEST_F(VMTryTest, TheItemsAThrowJumpsOverAreReleased)
{
    static const bool added = [] {
        Function_Add("vmtest_text", F_VMTestText, 0, 1);
        return true;
    }();
    (void)added;
    struct Case {
        const char* name;
        double caught; // NaN: the runtime error's struct; 0: the item kept below the try point
    } cases[] = {
        {"in the try block's own function", 5},
        {"in a callee the throw leaves", 7},
        {"in a caller waiting in a call, with the callee's argument", 7},
        {"in an activation a built-in runs", 8},
        {"before a built-in's runtime error", NAN},
        {"one below the try point stays", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        RValue_MakeString(&s_text, "a text the stack refers to");
        RefString* holder = s_text.AsRefString();
        Code caller;
        if (name == "one below the try point stays") vmtest::PushBuiltin(caller, "vmtest_text");
        const auto outer = Try(caller);
        Code callee;
        if (name == "in the try block's own function") {
            vmtest::PushBuiltin(caller, "vmtest_text");
            vmtest::PushBuiltin(caller, "vmtest_text");
            Throw(caller, 5);
        } else if (name == "in a callee the throw leaves") {
            vmtest::PushBuiltin(callee, "vmtest_text");
            vmtest::PushBuiltin(callee, "vmtest_text");
            Throw(callee, 7);
            callee.Add(Word(0x9C, VM_TYPE_EMPTY));
            Define(1, std::move(callee), 0, 1);
            caller.Add(Call(0)).Add(100001u).Add(Word(0x9E, VM_TYPE_VARIABLE));
        } else if (name == "in a caller waiting in a call, with the callee's argument") {
            vmtest::PushBuiltin(callee, "vmtest_text");
            Throw(callee, 7);
            callee.Add(Word(0x9C, VM_TYPE_EMPTY));
            Define(1, std::move(callee), 1, 1);
            vmtest::PushBuiltin(caller, "vmtest_text");
            vmtest::PushBuiltin(caller, "vmtest_text");
            caller.Add(Call(1)).Add(100001u).Add(Word(0x9E, VM_TYPE_VARIABLE));
        } else if (name == "in an activation a built-in runs") {
            vmtest::PushBuiltin(caller, "vmtest_text");
            CallBuiltin(caller, "vmtest_native", 0);
        } else if (name == "before a built-in's runtime error") {
            vmtest::PushBuiltin(caller, "vmtest_text");
            CallBuiltin(caller, "vmtest_raise", 0);
        } else {
            vmtest::PushBuiltin(caller, "vmtest_text");
            Throw(caller, 6);
        }
        Unreached(caller);
        Here(caller, outer.first);
        if (name == "one below the try point stays") {
            // The thrown value dropped, the item pushed before the try is the result.
            CallBuiltin(caller, "@@try_unhook@@", 0);
            CallBuiltin(caller, "@@finish_catch@@", 0);
            caller.Add(Word(0x9E, VM_TYPE_VARIABLE)).Add(Word(0x9C, VM_TYPE_VARIABLE));
        } else {
            Catch(caller);
        }

        Code thrower;
        vmtest::PushBuiltin(thrower, "vmtest_text");
        vmtest::PushBuiltin(thrower, "vmtest_text");
        Throw(thrower, 8);
        thrower.Add(Word(0x9C, VM_TYPE_EMPTY));
        VMBuffer throwerBuffer(thrower.Bytes(), thrower.Length(), 0, 0);
        s_thrower = &throwerBuffer;

        RValue result = Run(caller, 0, nullptr, 1);
        if (std::isnan(c.caught)) {
            EXPECT_TRUE(Exception_IsScriptError(&result));
        } else if (c.caught == 0) {
            ASSERT_EQ(result.Kind(), VALUE_STRING);
            EXPECT_EQ(result.AsRefString(), holder);
        } else {
            ASSERT_EQ(result.Kind(), VALUE_REAL);
            EXPECT_EQ(result.AsReal(), c.caught);
        }
        RValue_Free(&result);
        EXPECT_EQ(holder->m_refCount, 1) << "only the test's own reference is left";
        RValue_Free(&s_text);
    }
}

// The map of a code's items that a throw's release reads is made once per code: three throws
// through the same caller and callee follow each code once, and release as the first did.
TEST_F(VMTryTest, ThrowsThroughTheSameCodeFollowItOnce)
{
    static const bool added = [] {
        Function_Add("vmtest_text", F_VMTestText, 0, 1);
        return true;
    }();
    (void)added;
    RValue_MakeString(&s_text, "a text the stack refers to");
    RefString* holder = s_text.AsRefString();
    Code callee;
    vmtest::PushBuiltin(callee, "vmtest_text");
    Throw(callee, 4);
    callee.Add(Word(0x9C, VM_TYPE_EMPTY));
    Define(1, std::move(callee), 0, 1);
    // Three times: try; call.i script 1; popz.v; unreached; catch: unhook; finish_catch; popz.v
    Code caller;
    for (int i = 0; i < 3; ++i) {
        const auto block = Try(caller);
        vmtest::PushBuiltin(caller, "vmtest_text");
        caller.Add(Call(0)).Add(100001u).Add(Word(0x9E, VM_TYPE_VARIABLE));
        caller.Add(Word(0x9E, VM_TYPE_VARIABLE));
        Unreached(caller);
        Here(caller, block.first);
        CallBuiltin(caller, "@@try_unhook@@", 0);
        CallBuiltin(caller, "@@finish_catch@@", 0);
        caller.Add(Word(0x9E, VM_TYPE_VARIABLE));
    }
    vmtest::PushValue(caller, 7);
    caller.Add(Word(0x9C, VM_TYPE_VARIABLE));
    const int32_t made = VM_ItemMapsMade();
    RValue result = Run(caller, 0, nullptr, 1);
    ASSERT_EQ(result.Kind(), VALUE_REAL);
    EXPECT_EQ(result.AsReal(), 7);
    EXPECT_EQ(VM_ItemMapsMade() - made, 2) << "the caller's code and the callee's, each once";
    EXPECT_EQ(holder->m_refCount, 1) << "only the test's own reference is left";
    RValue_Free(&s_text);
}

// Below an odd number of 4-byte items, values lie on slots that are not 8-aligned: the stack's
// instructions, built-in calls and script calls read and write them whole (the sanitizer build
// reports a value read in place there), and the caller finds its result where it expects it.
TEST_F(VMScriptCallTest, ValuesOnSlotsThatAreNot8AlignedAreReadWhole)
{
    constexpr uint32_t V = VM_TYPE_VARIABLE, I = VM_TYPE_INT;
    const uint32_t probe = uint32_t(ProbeId());
    const uint32_t argument0 = VM_VARREF_IMMEDIATE_TARGET | VM_VARREF_NO_INDEX; // target -13, argument 0
    // script 1: its argument 0 returned; script 2: exit.
    Define(1, Code().Add(Word(0xC0, V, 0, -13)).Add(argument0).Add(Word(0x9C, V)), 1);
    Define(2, Code().Add(Word(0x9D, I)), 1);
    const auto value = [](Code& code, int32_t n) { code.Add(Word(0x84, I, 0, n)).Add(Word(0x07, I, V)); };
    struct Case {
        const char* name;
        std::function<void(Code&)> words; // one value left on top
        RValueKind kind;
        double real;
    };
    const Case cases[] = {
        {"dup.v and popz.v", [&](Code& c) { value(c, 5), c.Add(Word(0x86, V)).Add(Word(0x9E, V)); }, VALUE_REAL, 5},
        {"a built-in's two arguments in place", [&](Code& c) { value(c, 1), value(c, 2), c.Add(Call(2)).Add(probe); },
         VALUE_REAL, 42},
        {"a short call's padded copy", [&](Code& c) { value(c, 1), c.Add(Call(1)).Add(probe); }, VALUE_REAL, 41},
        {"a script's argument returned", [&](Code& c) { value(c, 9), c.Add(Call(1)).Add(100001u); }, VALUE_REAL, 9},
        {"a script's missing argument", [&](Code& c) { c.Add(Call(0)).Add(100001u); }, VALUE_UNDEFINED, 0},
        {"a script's exit", [&](Code& c) { value(c, 9), c.Add(Call(1)).Add(100002u); }, VALUE_UNDEFINED, 0},
        {"isnullish of undefined",
         [&](Code& c) {
             c.Add(Call(0))
                 .Add(100002u)
                 .Add(Word(0xFF, VM_TYPE_EMPTY, 0, int16_t(VM_BREAK_ISNULLISH)))
                 .Add(Word(0x07, I, V));
             c.Add(Word(0x45, VM_TYPE_EMPTY, V, 0x0004)); // the answer below the undefined value
             c.Add(Word(0x9E, V));
         },
         VALUE_REAL, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_seen = Seen{};
        // push.i 3 (the 4-byte item below); the case; ret.v
        Code caller;
        caller.Add(Word(0x84, I, 0, 3));
        c.words(caller);
        caller.Add(Word(0x9C, V));
        RValue result = Run(caller);
        ASSERT_EQ(result.Kind(), c.kind);
        if (c.kind == VALUE_REAL) {
            EXPECT_EQ(result.AsReal(), c.real);
        }
        RValue_Free(&result);
    }
}

// callv of a bound method puts its bound arguments before the given ones; a bytecode method
// whose "length" passes the count it is given gets undefined for the rest.
RValue s_callee; // what vmtest_callee gives

TWL_BUILTIN(F_VMTestCallee)
{
    (void)self, (void)other, (void)argc, (void)args;
    RValue_CopyWithRef(result, &s_callee);
}

TEST_F(VMScriptCallTest, CallvInsertsBoundArgumentsAndPadsToTheMethodsLength)
{
    const uint32_t probe = uint32_t(ProbeId());
    static const uint32_t callee = [] {
        Function_Add("vmtest_callee", F_VMTestCallee, 0, 1);
        return uint32_t(Function_FindBuiltin("vmtest_callee"));
    }();
    // script 2: the probe sees its arguments; ret.v
    Define(2, Code().Add(Call(0)).Add(probe).Add(Word(0x9C, VM_TYPE_VARIABLE)), 0);
    struct Case {
        const char* name;
        bool bytecode;
        std::vector<double> bound; // none: not bound
        double length;             // 0: no "length"
        std::vector<RValueKind> kinds;
        std::vector<double> reals;
    } cases[] = {
        {"a native method, 2 bound and 1 given", false, {7, 8}, 0, {}, {7, 8, 1}},
        {"a native method, 1 bound and 1 given", false, {7}, 0, {}, {7, 1}},
        {"a bytecode method of length 3, 1 given",
         true,
         {},
         3,
         {VALUE_REAL, VALUE_UNDEFINED, VALUE_UNDEFINED},
         {1, -1, -1}},
        {"a bytecode method, 2 bound, 1 given, length 4",
         true,
         {7, 8},
         4,
         {VALUE_REAL, VALUE_REAL, VALUE_REAL, VALUE_UNDEFINED},
         {7, 8, 1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_seen = Seen{};
        s_seen.queued = {1};
        CScriptRef* method = c.bytecode ? new CScriptRef()
                                        : static_cast<CScriptRef*>(JS_CreateFunctionObject(F_VMTestProbe, 2, false));
        if (c.bytecode) method->m_callCode = m_scripts[2].object.get();
        if (c.length > 0) method->AddReal("length", c.length, 0);
        if (!c.bound.empty()) {
            PTObjectBase* self = MakeLocalsObject(0);
            RValue_MakeObject(&method->m_boundSelf, self);
            PTObjectBase* values = AllocObject(int32_t(c.bound.size()), VALUE_UNDEFINED, OBJECT_KIND_STRUCT, true);
            for (size_t i = 0; i < c.bound.size(); ++i) RValue_MakeReal(&values->m_slots[i], c.bound[i]);
            PTObjectBase* box = AllocObject(2, VALUE_UNDEFINED, OBJECT_KIND_STRUCT, true);
            RValue_MakeObject(&box->m_slots[1], values);
            method->AddObject("[[BoundArgs]]", box, 0);
        }
        RValue_MakeObject(&s_callee, method);
        Code caller;
        caller.Add(Call(0)).Add(probe);  // argument 0: 1
        caller.Add(Call(0)).Add(callee); // the target (the bound self is taken instead, when there is one)
        caller.Add(Call(0)).Add(callee); // the function
        caller.Add(Word(0x99, VM_TYPE_VARIABLE, 0, 1)).Add(Word(0x9C, VM_TYPE_VARIABLE));
        RValue result = Run(caller);
        RValue_Free(&result);
        if (c.bytecode) {
            EXPECT_EQ(s_seen.argumentKinds, c.kinds);
            EXPECT_EQ(s_seen.argumentReals, c.reals);
        } else {
            ASSERT_EQ(s_seen.argc, int(c.reals.size()));
            for (size_t i = 0; i < c.reals.size(); ++i) EXPECT_EQ(s_seen.args[i].AsReal(), c.reals[i]) << i;
        }
        RValue_MakeUndefined(&s_callee);
    }
}

// A script's method in a bytecode data file carries the script's code object, so callv runs
// its bytecode: on the bound struct, else on the target; a method of that method and the
// function id lead back to the same script.
RValue s_target; // what vmtest_target gives
PTObjectBase* s_ranOn = nullptr;

TWL_BUILTIN(F_VMTestTarget)
{
    (void)self, (void)other, (void)argc, (void)args;
    RValue_CopyWithRef(result, &s_target);
}

TWL_BUILTIN(F_VMTestRanOn)
{
    (void)self, (void)other, (void)argc, (void)args;
    s_ranOn = g_VMCurrentContext->self;
    RValue_MakeReal(result, 11);
}

TEST_F(VMScriptCallTest, AMethodOfABytecodeScriptRunsItsCodeOnItsSelf)
{
    static const uint32_t callee = [] {
        Function_Add("vmtest_callee", F_VMTestCallee, 0, 1);
        return uint32_t(Function_FindBuiltin("vmtest_callee"));
    }();
    static const uint32_t target = [] {
        Function_Add("vmtest_target", F_VMTestTarget, 0, 1);
        return uint32_t(Function_FindBuiltin("vmtest_target"));
    }();
    static const uint32_t ranOn = [] {
        Function_Add("vmtest_ran_on", F_VMTestRanOn, 0, 1);
        return uint32_t(Function_FindBuiltin("vmtest_ran_on"));
    }();
    // script 2: vmtest_ran_on(); ret.v
    Define(2, Code().Add(Call(0)).Add(ranOn).Add(Word(0x9C, VM_TYPE_VARIABLE)), 0);
    static PTObjectBase* statics[8] = {};
    const ScriptTableHooks savedScripts = Function_ScriptHooks();
    const ObjectModelHooks savedModel = ObjectModel_Hooks();
    Members_MethodCodeHooks().run = VM_RunMethodCode;
    ScriptTableHooks& scripts = Function_ScriptHooks();
    scripts = ScriptTableHooks{};
    scripts.count = [] { return int32_t(s_scripts->size()); };
    scripts.name = [](int32_t) -> const char* { return "twl_Script_callee"; };
    scripts.isConstructor = [](int32_t) { return false; };
    scripts.staticsHolder = [](int32_t index) { return &statics[index]; };
    scripts.code = [](int32_t index) { return (*s_scripts)[size_t(index)].object.get(); };
    ObjectModel_Hooks().scriptExists = [](int32_t index) {
        return index >= 0 && size_t(index) < s_scripts->size() && (*s_scripts)[size_t(index)].object != nullptr;
    };

    PTObjectBase* bound = MakeLocalsObject(0);
    PTObjectBase* given = MakeLocalsObject(0);
    PTObjectBase* rebound = MakeLocalsObject(0);
    RValue madeOfBound;
    RValue_MakeUndefined(&madeOfBound);
    struct Case {
        const char* name;
        RValue self;     // method's first argument
        RValue function; // method's second argument
        PTObjectBase* expected;
    } cases[] = {
        {"bound to a struct, from the script id", RValue{}, Real(100002), bound},
        {"unbound, from the script id: the target", RValue{}, Real(100002), given},
        {"rebound to another struct, from the first method", RValue{}, RValue{}, rebound},
    };
    RValue_MakeObject(&cases[0].self, bound);
    RValue_MakeUndefined(&cases[1].self);
    RValue_MakeObject(&cases[2].self, rebound);
    RValue_MakeUndefined(&cases[2].function);
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.function.Kind() != VALUE_REAL) RValue_Copy(&c.function, &madeOfBound);
        RValue args[2] = {c.self, c.function};
        RValue method;
        RValue_MakeUndefined(&method);
        F_Method(&method, nullptr, nullptr, 2, args);
        ASSERT_EQ(method.Kind(), VALUE_OBJECT);
        auto* made = static_cast<CScriptRef*>(method.AsObject());
        EXPECT_EQ(made->m_callCode, m_scripts[2].object.get());
        EXPECT_EQ(made->m_callCompiled, nullptr);
        EXPECT_NE(made->m_static, nullptr);
        EXPECT_EQ(made->m_static, statics[2]) << "every method of the script shares its statics";
        VMExecContext running;
        running.codeObject = m_scripts[2].object.get();
        EXPECT_EQ(VM_StaticsOf(&running, true), statics[2]) << "and the script's code reads the same ones";
        EXPECT_EQ(Method_GetFunctionIndex(&method), 100002);
        if (madeOfBound.Kind() != VALUE_OBJECT) RValue_Copy(&madeOfBound, &method);

        RValue_Copy(&s_callee, &method);
        RValue_MakeObject(&s_target, given);
        s_ranOn = nullptr;
        Code caller;
        caller.Add(Call(0)).Add(target); // the target
        caller.Add(Call(0)).Add(callee); // the function
        caller.Add(Word(0x99, VM_TYPE_VARIABLE, 0, 0)).Add(Word(0x9C, VM_TYPE_VARIABLE));
        RValue result = Run(caller);
        EXPECT_EQ(s_ranOn, c.expected);
        EXPECT_EQ(result.Kind(), VALUE_REAL);
        EXPECT_EQ(result.AsReal(), 11);
        RValue_Free(&result);
        // The runtime's call of a method value (a built-in's callback, compiled code's call),
        // with the given struct as the caller's self.
        s_ranOn = nullptr;
        RValue called;
        RValue_MakeUndefined(&called);
        CallMethodValue(given, given, &called, 0, &method, nullptr);
        EXPECT_EQ(s_ranOn, c.expected);
        EXPECT_EQ(called.Kind(), VALUE_REAL);
        RValue_Free(&called);
        RValue_MakeUndefined(&s_callee);
        RValue_MakeUndefined(&s_target);
        RValue_Free(&method);
    }
    // The runtime's own makers (a call of a script id, new) give the same method.
    RValue byId;
    RValue_MakeUndefined(&byId);
    Method_FromFunctionId(&byId, nullptr, 100002);
    ASSERT_EQ(byId.Kind(), VALUE_OBJECT);
    EXPECT_EQ(static_cast<CScriptRef*>(byId.AsObject())->m_callCode, m_scripts[2].object.get());
    RValue_Free(&byId);
    RValue_Free(&madeOfBound);
    Function_ScriptHooks() = savedScripts;
    ObjectModel_Hooks() = savedModel;
    Members_MethodCodeHooks() = MethodCodeHooks{};
}

// The runtime's call of a bytecode method pads the arguments to its "length" and gives the
// given ones back; without the interpreter's hook it runs nothing.
TEST_F(VMScriptCallTest, TheRuntimesCallOfABytecodeMethodPadsToItsLength)
{
    const uint32_t probe = uint32_t(ProbeId());
    // script 2: the probe sees its arguments; ret.v
    Define(2, Code().Add(Call(0)).Add(probe).Add(Word(0x9C, VM_TYPE_VARIABLE)), 0);
    struct Case {
        const char* name;
        bool hooked;
        double length; // 0: no "length"
        int given;
        std::vector<RValueKind> kinds; // what the function sees; empty: it does not run
        bool scoped = false;           // the method has a captured scope
    } cases[] = {
        {"length 3, 1 given", true, 3, 1, {VALUE_REAL, VALUE_UNDEFINED, VALUE_UNDEFINED}},
        {"no length, 2 given", true, 0, 2, {VALUE_REAL, VALUE_REAL}},
        {"length 1, 2 given", true, 1, 2, {VALUE_REAL, VALUE_REAL}},
        {"a captured scope, 1 given", true, 0, 1, {VALUE_REAL}, true},
        {"no interpreter", false, 3, 1, {}},
    };
    PTObjectBase* scope = MakeLocalsObject(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_seen = Seen{};
        s_seen.queued = {21};
        Members_MethodCodeHooks().run = c.hooked ? VM_RunMethodCode : nullptr;
        auto* method = new CScriptRef();
        method->m_callCode = m_scripts[2].object.get();
        if (c.length > 0) method->AddReal("length", c.length, 0);
        if (c.scoped) RValue_MakeObject(&method->m_enclosingScope, scope);
        RValue function;
        RValue_MakeObject(&function, method);
        RValue args[2] = {Real(4), Real(5)};
        RValue result;
        RValue_MakeUndefined(&result);
        EXPECT_EQ(JS_CallFunction(nullptr, nullptr, &result, method, c.given, args), JS_STATUS_DONE);
        EXPECT_EQ(s_seen.argumentKinds, c.kinds);
        EXPECT_EQ(s_seen.scope, c.scoped ? scope : nullptr);
        EXPECT_EQ(args[0].Kind(), VALUE_REAL) << "the given arguments come back";
        EXPECT_EQ(args[0].AsReal(), 4);
        if (c.hooked) {
            EXPECT_EQ(result.Kind(), VALUE_REAL);
            EXPECT_EQ(result.AsReal(), 21);
        } else {
            EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
        }
        EXPECT_EQ(VM_PoolStacksInUse(), 0);
        EXPECT_EQ(VM_LocalsInUse(), 0);
        RValue_Free(&result);
        RValue_MakeUndefined(&function);
    }
    Members_MethodCodeHooks() = MethodCodeHooks{};
}

std::string s_position;

TWL_BUILTIN(F_VMTestPosition)
{
    (void)result, (void)self, (void)other, (void)argc, (void)args;
    InterpreterPosition position;
    s_position = VM_InterpreterPosition(&position) ? position.scriptName : "(not running)";
}

// The error report names the function the interpreter runs: the callee while it runs, nothing
// once the activation has ended.
TEST_F(VMScriptCallTest, TheReportedPositionIsTheRunningFunction)
{
    static const uint32_t where = [] {
        Function_Add("vmtest_position", F_VMTestPosition, 0, 1);
        return uint32_t(Function_FindBuiltin("vmtest_position"));
    }();
    Define(1, Code().Add(Call(0)).Add(where).Add(Word(0x9C, VM_TYPE_VARIABLE)), 0);
    Code caller;
    caller.Add(Call(0)).Add(100001u).Add(Word(0x9C, VM_TYPE_VARIABLE));
    RValue result = Run(caller);
    RValue_Free(&result);
    EXPECT_EQ(s_position, "callee");
    InterpreterPosition after;
    EXPECT_FALSE(VM_InterpreterPosition(&after));
}

TEST_F(VMScriptCallTest, TheTraceSwitchWritesEachActivationAndScriptCall)
{
    Define(3, Code().Add(Word(0x9C, VM_TYPE_EMPTY)), 0);
    Code caller;
    caller.Add(Call(0)).Add(100003u).Add(Word(0x9C, VM_TYPE_VARIABLE));
    TErrStreamConsole console;
    ConsoleRedirect redirect(g_DebugConsole, &console);
    g_Switches.scriptTrace = true;
    Run(caller);
    g_Switches.scriptTrace = false;
    EXPECT_EQ(console.GetText(), "script = caller\nscript call = callee\n");
}

// Bytecode that calls a built-in that runs the same bytecode again: only the machine stack ends it.
VMBuffer* s_reentered = nullptr;

TWL_BUILTIN(F_VMTestReenter)
{
    VM::Exec(s_reentered, 0, "reentered", nullptr, nullptr, result, nullptr, 0, nullptr);
}

TEST(VMNativeStack, EndlessRecursionThroughABuiltInEndsWithTheStackOverflowReport)
{
    static const int32_t id = [] {
        Function_Add("vmtest_reenter", F_VMTestReenter, 0, 1);
        return Function_FindBuiltin("vmtest_reenter");
    }();
    Code code;
    code.Add(Word(0xD9, VM_TYPE_INT)).Add(uint32_t(id)).Add(Word(0x9C, VM_TYPE_VARIABLE));
    VMBuffer buffer(code.Bytes(), code.Length(), 0, 0);
    s_reentered = &buffer;
    EXPECT_GT(VM_NativeStackLeft(), VM_NATIVE_STACK_MARGIN);
    EXPECT_EXIT(
        {
            g_Switches.headless = false;
            RValue result;
            RValue_MakeUndefined(&result);
            VM::Exec(&buffer, 0, "recursing", nullptr, nullptr, &result, nullptr, 0, nullptr);
        },
        ::testing::ExitedWithCode(1), "Stack Overflow detected!!! exiting...");
}

TEST_F(VMScriptCallTest, TheCallByIndexDropsItsFirstArgumentAndExtensionIdsGoToTheExtensions)
{
    const uint32_t probe = uint32_t(ProbeId());
    // Script 5 shows the probe its arguments and returns the probe's result.
    Define(5, Code().Add(Call(0)).Add(probe).Add(Word(0x9C, VM_TYPE_VARIABLE)), 0);
    Function_ExtensionHooks().kind = [](int32_t) { return int32_t(0); };
    Function_ExtensionHooks().dllCall = [](PTObjectBase*, PTObjectBase*, int32_t index, RValue* result, int argc,
                                           RValue*) {
        s_extensionIndex = index;
        RValue_MakeReal(result, 100.0 + argc);
    };
    struct Case {
        const char* name;
        uint32_t id;
        double result;
        int32_t extensionIndex;
        bool script;
    } cases[] = {
        {"499999 (script, a, b) calls the script with (a, b)", 499999u, 40, -1, true},
        {"500000 is extension function 0", 500000u, 103, 0, false},
        {"500001 is extension function 1", 500001u, 103, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s_seen = Seen{};
        s_extensionIndex = -1;
        // Arguments pushed last first: b, a, then the script's id as argument 0.
        s_seen.queued = {2, 1, 100005};
        Code caller;
        for (int i = 0; i < 3; ++i) caller.Add(Call(0)).Add(probe);
        caller.Add(Call(3)).Add(c.id).Add(Word(0x9C, VM_TYPE_VARIABLE));
        const RValue result = Run(caller);
        EXPECT_EQ(result.AsReal(), c.result);
        EXPECT_EQ(s_extensionIndex, c.extensionIndex);
        if (c.script) {
            EXPECT_EQ(s_seen.argumentReals, (std::vector<double>{1, 2}));
        }
    }
    Function_ExtensionHooks().kind = nullptr;
    Function_ExtensionHooks().dllCall = nullptr;
}

} // namespace
