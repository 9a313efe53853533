// The built-in function table: registration and growth, lookups across scripts, extensions and
// built-ins, replacement, calls by index with the running built-in named by argument errors,
// method values and their calls, and extension calls.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ServicesTestSupport.h"
#include "StructTestSupport.h"
#include "ValueTestSupport.h"
#include "core/ArgumentGetters.h"
#include "core/FunctionTable.h"

namespace {

using TV = TestValue;

constexpr const char* kLongName = "switch_irsensor_moment_config_set_preprocess_intensity_threshold";

void F_Nothing(RValue*, PTObjectBase*, PTObjectBase*, int, RValue*)
{}
void F_Other(RValue*, PTObjectBase*, PTObjectBase*, int, RValue*)
{}

// Reads its first argument as a number and returns it.
void F_ReadFirst(RValue* result, PTObjectBase*, PTObjectBase*, int, RValue* args)
{
    RValue_MakeReal(result, PTGetReal(args, 0));
}

// Calls "bt_inner" with its first argument through the table, then reads its second argument.
void F_Outer(RValue* result, PTObjectBase* self, PTObjectBase* other, int, RValue* args)
{
    int32_t inner = -1;
    Code_Function_Find("bt_inner", &inner);
    RValue* innerArgs[] = {&args[0]};
    CallBuiltinByIndex(self, other, result, 1, inner, innerArgs);
    RValue_MakeReal(result, result->val + PTGetReal(args, 1));
}

// Records what a call saw.
struct SeenCall {
    PTObjectBase* self = nullptr;
    int argc = -1;
    int32_t firstRefCount = -1;
    std::string builtin;
};
SeenCall s_seen;

void F_Record(RValue* result, PTObjectBase* self, PTObjectBase*, int argc, RValue* args)
{
    s_seen.self = self;
    s_seen.argc = argc;
    s_seen.firstRefCount = argc > 0 && args[0].Kind() == VALUE_STRING ? args[0].pRefString->m_refCount : -1;
    s_seen.builtin = Function_CurrentName();
    RValue_MakeReal(result, 7.0);
}

RValue* CompiledRecord(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue**)
{
    s_seen.self = self;
    s_seen.argc = argc;
    RValue_MakeReal(result, 11.0);
    return result;
}

RValue* CompiledOther(PTObjectBase*, PTObjectBase*, RValue* result, int, RValue**)
{
    return result;
}

// Scripts come from the fake script table of the struct tests.
class FunctionTableTest : public ServicesFixture {
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        ObjectModel_Hooks().scriptExists = [](int32_t i) { return i >= 0 && size_t(i) < FakeScripts().size(); };
        ScriptTableHooks& scripts = Function_ScriptHooks();
        scripts.count = [] { return int32_t(FakeScripts().size()); };
        scripts.name = [](int32_t i) { return FakeScripts()[size_t(i)].name.c_str(); };
        scripts.function = [](int32_t i) { return FakeScripts()[size_t(i)].function; };
        scripts.isConstructor = [](int32_t i) { return FakeScripts()[size_t(i)].constructor; };
        scripts.staticsHolder = [](int32_t i) { return &FakeScripts()[size_t(i)].statics; };
        s_seen = SeenCall{};
    }
    void TearDown() override
    {
        FakeScripts().clear();
        Function_ScriptHooks() = ScriptTableHooks{};
        Function_ExtensionHooks() = ExtensionTableHooks{};
        ServicesFixture::TearDown();
    }

    static int32_t IdOf(const char* name)
    {
        int32_t id = -1;
        Code_Function_Find(name, &id);
        return id;
    }
};

TEST_F(FunctionTableTest, EntriesKeepTheirFieldsAndGrowByFiveHundredKeepingEveryId)
{
    EXPECT_EQ(sizeof(FunctionEntry), 80u);
    EXPECT_EQ(Function_Capacity(), 0);
    std::vector<std::string> names;
    for (int i = 0; i < 500; ++i) {
        names.push_back("bt_" + std::to_string(i));
        Function_Add(names.back().c_str(), i % 2 ? F_Nothing : F_Other, i % 3 - 1, 1);
    }
    EXPECT_EQ(Function_Capacity(), 500);
    Function_Add("bt_500", F_Nothing, 2, 0);
    EXPECT_EQ(Function_Capacity(), 1000);
    EXPECT_EQ(Function_Count(), 501);
    EXPECT_EQ(Function_BuiltinCount(), 501);
    for (int i = 0; i < 500; ++i) {
        SCOPED_TRACE(names[size_t(i)]);
        FunctionEntry* entry = nullptr;
        BuiltinFunction function = nullptr;
        int32_t argc = 0;
        ASSERT_TRUE(Code_Function_GetEntry(i, &entry, &function, &argc));
        EXPECT_STREQ(entry->name, names[size_t(i)].c_str());
        EXPECT_EQ(function, i % 2 ? F_Nothing : F_Other);
        EXPECT_EQ(argc, i % 3 - 1);
        EXPECT_EQ(entry->spare, -1);
        EXPECT_EQ(IdOf(names[size_t(i)].c_str()), i);
    }
    FunctionEntry* entry = reinterpret_cast<FunctionEntry*>(0x1);
    EXPECT_FALSE(Code_Function_GetEntry(501, &entry));
    EXPECT_FALSE(Code_Function_GetEntry(-1, &entry));
    EXPECT_EQ(entry, reinterpret_cast<FunctionEntry*>(0x1)) << "outputs stay untouched";

    Code_Function_Free();
    EXPECT_EQ(Function_Count(), 0);
    EXPECT_EQ(Function_Capacity(), 0);
}

TEST_F(FunctionTableTest, ASixtyFourCharacterNameIsKeptWholeAndTheFieldStaysTerminated)
{
    ASSERT_EQ(std::strlen(kLongName), 64u);
    const std::string cut(kLongName, 63);
    Function_Add("bt_before", F_Nothing, 0, 0);
    Function_Add(kLongName, F_ReadFirst, 1, 0);
    Function_Add("bt_after", F_Other, 0, 0);

    FunctionEntry* entry = nullptr;
    ASSERT_TRUE(Code_Function_GetEntry(1, &entry));
    EXPECT_EQ(std::memchr(entry->name, '\0', sizeof entry->name), entry->name + 63);
    EXPECT_STREQ(Function_EntryName(entry), kLongName);
    EXPECT_EQ(IdOf(kLongName), 1);
    EXPECT_EQ(IdOf(cut.c_str()), -1) << "the cut name is not a registered name";
    EXPECT_STREQ(Function_EntryName(&entry[1]), "bt_after") << "the neighbour is untouched";

    TV text = TV::String("oops");
    RValue* args[] = {text.get()};
    TV result;
    EXPECT_EQ(RaisedText([&] { CallBuiltinByIndex(nullptr, nullptr, result.get(), 1, 1, args); }),
              std::string(kLongName) + " argument 1 incorrect type (string) expecting a Number (PTGR)");
}

TEST_F(FunctionTableTest, FindPrefersScriptsThenExtensionsThenTheFirstBuiltin)
{
    FakeScripts().push_back({"twl_Script_shared", CompiledRecord});
    FakeScripts().push_back({"twl_Script_only", CompiledOther});
    Function_ExtensionHooks().find = [](const char* name) { return std::strcmp(name, "ext_call") == 0 ? 3 : -1; };
    Function_Add("twl_Script_shared", F_Nothing, 0, 0);
    Function_Add("ext_call", F_Nothing, 0, 0);
    Function_Add("bt_twice", F_Nothing, 0, 0);
    Function_Add("bt_twice", F_Other, 0, 0);

    struct Case {
        const char* name;
        bool found;
        int32_t id;
    };
    const Case cases[] = {
        {"twl_Script_shared", true, 100000},
        {"twl_Script_only", true, 100001},
        {"ext_call", true, 500003},
        {"bt_twice", true, 2},
        {"", false, -1},
        {"nobody", false, -1},
        {nullptr, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        int32_t id = 42;
        EXPECT_EQ(Code_Function_Find(c.name, &id), c.found);
        EXPECT_EQ(id, c.id);
    }
}

TEST_F(FunctionTableTest, ReplaceChangesOnlyTheFirstEntryOfAName)
{
    Function_Add("bt_twice", F_Nothing, 0, 0);
    Function_Add("bt_twice", F_Nothing, 0, 0);
    Function_Replace("bt_twice", F_Other);
    Function_Replace("bt_nobody", F_Other);
    FunctionEntry* first = nullptr;
    FunctionEntry* second = nullptr;
    ASSERT_TRUE(Code_Function_GetEntry(0, &first) && Code_Function_GetEntry(1, &second));
    EXPECT_EQ(first->function, F_Other);
    EXPECT_EQ(second->function, F_Nothing);
    EXPECT_EQ(Function_CheckTables(), std::vector<std::string>{"bt_twice"});
}

TEST_F(FunctionTableTest, TablesRegisterTheirRowsInOrderAndPassTheCheck)
{
    static const BuiltinFunctionRow kRows[] = {
        {"bt_a", F_Nothing, 0, 0},
        {"bt_b", F_Other, -1, 1},
    };
    Function_AddTable(kRows);
    EXPECT_EQ(IdOf("bt_a"), 0);
    EXPECT_EQ(IdOf("bt_b"), 1);
    EXPECT_TRUE(Function_CheckTables().empty());
}

TEST_F(FunctionTableTest, ArgumentErrorsNameTheInnermostRunningBuiltin)
{
    Function_Add("bt_inner", F_ReadFirst, 1, 0);
    Function_Add("bt_outer", F_Outer, 2, 0);
    struct Case {
        const char* name;
        TV first;
        TV second;
        std::string raised;
    };
    const Case cases[] = {
        {"inner fails", TV::String("x"), TV::Real(1),
         "bt_inner argument 1 incorrect type (string) expecting a Number (PTGR)"},
        {"outer fails after inner returned", TV::Real(1), TV::String("y"),
         "bt_outer argument 2 incorrect type (string) expecting a Number (PTGR)"},
        {"no failure", TV::Real(1), TV::Real(2), "(no error)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RValue* args[] = {const_cast<RValue*>(c.first.get()), const_cast<RValue*>(c.second.get())};
        TV result;
        EXPECT_EQ(RaisedText([&] { CallBuiltinByIndex(nullptr, nullptr, result.get(), 2, IdOf("bt_outer"), args); }),
                  c.raised);
        EXPECT_EQ(CurrentBuiltin, nullptr) << "the running built-in comes back however the call ends";
    }
}

TEST_F(FunctionTableTest, CallByIndexBorrowsItsArgumentsAndStartsFromAnUndefinedResult)
{
    Function_Add("bt_record", F_Record, -1, 0);
    TV text = TV::String("borrowed");
    const int32_t before = text.get()->pRefString->m_refCount;
    RValue* args[] = {text.get()};
    TV result = TV::String("old result");
    PTObjectBase* self = MakeStruct();
    CallBuiltinByIndex(self, nullptr, result.get(), 1, 0, args);
    EXPECT_EQ(s_seen.firstRefCount, before);
    EXPECT_EQ(s_seen.self, self);
    EXPECT_EQ(s_seen.builtin, "bt_record");
    EXPECT_EQ(text.get()->pRefString->m_refCount, before);
    EXPECT_SAME_VALUE(result.get(), TV::Real(7).get());
}

// Reads its three declared arguments without looking at the count, as fixed-count built-ins do.
void F_ReadThree(RValue* result, PTObjectBase*, PTObjectBase*, int, RValue* args)
{
    int undefinedSeen = 0;
    for (int i = 0; i < 3; ++i) undefinedSeen += args[i].Kind() == VALUE_UNDEFINED;
    RValue_MakeReal(result, undefinedSeen);
}

TEST_F(FunctionTableTest, ShortCallsPadABuiltinsArgumentsWithUndefined)
{
    Function_Add("bt_three", F_ReadThree, 3, 0);
    TV one = TV::Real(1);
    RValue* args[] = {one.get()};
    TV result = TV::Undefined();
    CallBuiltinByIndex(nullptr, nullptr, result.get(), 1, 0, args);
    EXPECT_SAME_VALUE(result.get(), TV::Real(2).get()) << "through the table";

    // A method value of a built-in does not know the count; a call with none still reads safely.
    TV method = TV::Undefined();
    Method_FromFunctionId(method.get(), nullptr, 0);
    CallMethodValue(nullptr, nullptr, result.get(), 0, method.get(), nullptr);
    EXPECT_SAME_VALUE(result.get(), TV::Real(3).get()) << "through a method value";
}

TEST_F(FunctionTableTest, MethodCallsResolveNumbersAndRefuseWhatIsNotCallable)
{
    Function_Add("bt_record", F_Record, -1, 0);
    FakeScripts().push_back({"twl_Script_rec", CompiledRecord});
    PTObjectBase* caller = MakeStruct();
    struct Case {
        const char* name;
        TV callee;
        std::string raised;
        double result;
    };
    const Case cases[] = {
        {"a built-in id", TV::Real(0), "(no error)", 7},
        {"a script id", TV::Int32(100000), "(no error)", 11},
        {"an id naming nothing", TV::Real(99), "attempting to call invalid function with script index 99", -1},
        {"a missing script", TV::Int64(100001), "attempting to call invalid function with script index 100001", -1},
        {"a string", TV::String("bt_record"), "argument is not a method, unable to call", -1},
        {"a plain struct", TV::Object(caller), "argument is not a method, unable to call", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TV result = TV::Real(-1);
        EXPECT_EQ(RaisedText([&] { CallMethodValue(caller, caller, result.get(), 0, c.callee.get(), nullptr); }),
                  c.raised);
        EXPECT_SAME_VALUE(result.get(), TV::Real(c.result).get());
    }
}

TEST_F(FunctionTableTest, MethodsOfOneScriptShareItsStaticsAndRunOnTheirBoundSelf)
{
    FakeScripts().push_back({"twl_Script_point", CompiledRecord, true});
    PTObjectBase* bound = MakeStruct();
    PTObjectBase* caller = MakeStruct();
    TV unbound;
    TV boundMethod;
    MakeMethodValue(unbound.get(), CompiledRecord, nullptr);
    MakeMethodValue(boundMethod.get(), CompiledRecord, bound);
    auto* a = static_cast<CScriptRef*>(unbound.get()->pObj);
    auto* b = static_cast<CScriptRef*>(boundMethod.get()->pObj);
    ASSERT_NE(a->m_static, nullptr);
    EXPECT_EQ(a->m_static, b->m_static);
    EXPECT_EQ(a->m_static, GetScriptStaticObject(100000));
    EXPECT_STREQ(a->m_static->m_className, "twl_Script_point");
    EXPECT_TRUE(a->m_flags & OBJECT_FLAG_CONSTRUCTOR);
    EXPECT_EQ(GetScriptStaticObject(5), nullptr);
    EXPECT_EQ(GetScriptStaticObject(100001), nullptr);

    TV result;
    CallMethodValue(caller, caller, result.get(), 0, boundMethod.get(), nullptr);
    EXPECT_EQ(s_seen.self, bound);
    CallMethodValue(caller, caller, result.get(), 0, unbound.get(), nullptr);
    EXPECT_EQ(s_seen.self, caller);

    TV empty;
    MakeEmptyMethodValue(empty.get());
    EXPECT_EQ(static_cast<CScriptRef*>(empty.get()->pObj)->m_callCompiled, nullptr);
}

TEST_F(FunctionTableTest, StaticsOfRunTimeCodeObjectsAreMadeOnFirstUse)
{
    static PTObjectBase* s_codeStatics = nullptr;
    s_codeStatics = nullptr;
    Function_ScriptHooks().codeStaticsHolder = [](int32_t index) { return index == 4 ? &s_codeStatics : nullptr; };
    PTObjectBase* statics = GetScriptStaticObject(100004);
    ASSERT_NE(statics, nullptr);
    EXPECT_EQ(statics, s_codeStatics);
    EXPECT_STREQ(statics->m_className, "[[Method]]");
    EXPECT_EQ(GetScriptStaticObject(100004), statics);
    EXPECT_EQ(GetScriptStaticObject(100005), nullptr);
}

TEST_F(FunctionTableTest, ExtensionCallsDispatchByKindWithReferencedCopies)
{
    static std::vector<std::string> s_calls;
    s_calls.clear();
    ExtensionTableHooks& hooks = Function_ExtensionHooks();
    hooks.kind = [](int32_t index) { return index == 0 ? 0 : index == 1 ? 2 : 7; };
    hooks.dllCall = [](PTObjectBase*, PTObjectBase*, int32_t index, RValue* result, int argc, RValue* args) {
        s_calls.push_back("dll " + std::to_string(index) + " refs " + std::to_string(args[0].pRefString->m_refCount));
        RValue_MakeReal(result, argc);
    };
    hooks.extensionCall = [](int32_t index, RValue*, int, RValue*) {
        s_calls.push_back("extension " + std::to_string(index));
    };
    TV text = TV::String("arg");
    RValue* args[] = {text.get()};
    TV result;
    for (int32_t id : {500000, 500001, 500002}) CallExtensionFunction(nullptr, nullptr, result.get(), 1, id, args);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"dll 0 refs 2", "extension 1"}));
    EXPECT_EQ(text.get()->pRefString->m_refCount, 1) << "the copies are released after the call";
    EXPECT_SAME_VALUE(result.get(), TV::Real(1).get());
}

} // namespace
