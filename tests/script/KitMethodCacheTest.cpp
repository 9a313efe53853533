// A method call through a struct remembers the prototype's member it found, with the prototype's
// shape, and uses it again only where the struct's own members prove they hold no member of the
// name. Each case changes something between calls; every call must answer as the runtime's own
// call of the member it reads (`CallMethod(Get(...))`), the same method on the same self and
// other, or the same error.

#include <gtest/gtest.h>

#include <string>

#include "KitTestSupport.h"
#include "core/Members.h"
#include "core/VariableMap.h"

using namespace twl;
using namespace kit_tests;

namespace {

TWL_NAME(cache_count);
TWL_NAME(cache_value);
TWL_NAME(cache_caller);
TWL_NAME(cache_limit);

TWL_FUNCTION(variable_struct_remove);

} // namespace

// static value = function() { return count; };
TWL_SCRIPT(CacheTally_value)
{
    return Get(self, n_cache_count);
}

// static caller = function() { return other; };
TWL_SCRIPT(CacheTally_caller)
{
    return Object(other);
}

// What a case puts in the shared member's place, or over it.
TWL_SCRIPT(CacheTally_replaced)
{
    return Real(-2) - Get(self, n_cache_count);
}

namespace {

const MethodMember kCacheTallyMethods[] = {
    {n_cache_value, twl_Script_CacheTally_value},
    {n_cache_caller, twl_Script_CacheTally_caller},
};

} // namespace

// function CacheTally(count) constructor { static value = ...; static caller = ...;
//     static limit = 3; count = argument0; }
TWL_CONSTRUCTOR(CacheTally)
{
    if (frame.FirstRun()) {
        SetSharedMethods(frame.Statics(), kCacheTallyMethods);
        Set(frame.Statics(), n_cache_limit, Real(3));
    }
    Set(self, n_cache_count, frame.Arg(0));
    return Undefined();
}

namespace {

using KitMethodCache = KitFixture;

// The text of what a call gives, or of the error it raises.
template <class F>
std::string Answer(F&& call)
{
    std::string text;
    const std::string raised = RaisedText([&] { text = call().ToText(); });
    return raised == "(no error)" ? text : "raised: " + raised;
}

// The runtime's answer: the member read through the general path, then called on the struct.
std::string RuntimeCall(const Value& tally, const Name& name, PTObjectBase* caller)
{
    return Answer([&] { return CallMethod(Get(tally, name), tally.Raw()->AsObject(), caller); });
}

std::string KitCall(const Value& tally, const Name& name, PTObjectBase* caller)
{
    return Answer([&] { return CallMember(tally, name, caller); });
}

// A name whose bit in a map's id filter is the given name's, under another id.
std::string NameSharingTheFilterBitOf(const Name& name)
{
    for (int i = 0;; ++i) {
        const std::string text = "cache_twin_" + std::to_string(i);
        const int32_t id = Code_Variable_FindOrAdd(text.c_str());
        if (id != name.Id() && VariableMap_FilterBit(id) == VariableMap_FilterBit(name.Id())) return text;
    }
}

TEST_F(KitMethodCache, ACachedMethodAnswersAsTheRuntimesCallWhateverChangedBetweenCalls)
{
    struct Case {
        const char* what;
        void (*change)(const Value& tally, PTObjectBase* prototype);
    };
    const Case kCases[] = {
        {"nothing", [](const Value&, PTObjectBase*) {}},
        {"an own member made over the shared one",
         [](const Value& tally, PTObjectBase*) { Set(tally, n_cache_value, Method(twl_Script_CacheTally_replaced)); }},
        {"the own member made and removed",
         [](const Value& tally, PTObjectBase*) {
             Set(tally, n_cache_value, Method(twl_Script_CacheTally_replaced));
             twl::Call(f_variable_struct_remove, nullptr, nullptr, tally, "cache_value"_s);
         }},
        {"the shared member written with another method",
         [](const Value&, PTObjectBase* prototype) {
             Set(prototype, n_cache_value, Method(twl_Script_CacheTally_replaced));
         }},
        {"the shared member written with a number",
         [](const Value&, PTObjectBase* prototype) { Set(prototype, n_cache_value, Real(4)); }},
        {"the shared member removed from the prototype",
         [](const Value&, PTObjectBase* prototype) {
             twl::Call(f_variable_struct_remove, nullptr, nullptr, Object(prototype), "cache_value"_s);
         }},
        {"the shared member deleted as a script's delete does",
         [](const Value&, PTObjectBase* prototype) {
             RValue out;
             RValue_MakeUndefined(&out);
             JS_DeleteProperty(prototype, &out, "cache_value", false);
         }},
        {"a member added to the prototype",
         [](const Value&, PTObjectBase* prototype) { SetByName(Object(prototype), "cache_added"_s, Real(1)); }},
        {"an own member whose filter bit is the method's",
         [](const Value& tally, PTObjectBase*) {
             SetByName(tally, String(NameSharingTheFilterBitOf(n_cache_value).c_str()), Real(1));
         }},
        {"the struct given another prototype",
         [](const Value& tally, PTObjectBase*) {
             tally.Raw()->AsObject()->m_prototype = New(twl_Script_CacheTally, nullptr, nullptr, Real(9)).Raw()->AsObject();
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        PTObjectBase* caller = NewStruct();
        const Value tally = New(twl_Script_CacheTally, caller, nullptr, Real(5));
        const Value other = New(twl_Script_CacheTally, caller, nullptr, Real(7));
        PTObjectBase* prototype = tally.Raw()->AsObject()->m_prototype;
        const Value shared = Get(Object(prototype), n_cache_value);
        // The first call finds and remembers the method; the second struct of the constructor uses it.
        EXPECT_EQ(KitCall(tally, n_cache_value, caller), "5");
        EXPECT_EQ(n_cache_value.InheritedMethod().prototype, prototype) << "remembered with its prototype";
        EXPECT_EQ(KitCall(other, n_cache_value, caller), "7");
        EXPECT_TRUE(CallMember(other, n_cache_caller, caller) == Object(caller)) << "other is the caller";
        c.change(tally, prototype);
        for (const Value* called : {&tally, &other}) {
            EXPECT_EQ(KitCall(*called, n_cache_value, caller), RuntimeCall(*called, n_cache_value, caller));
            EXPECT_EQ(KitCall(*called, n_cache_value, caller), RuntimeCall(*called, n_cache_value, caller))
                << "called again";
            EXPECT_EQ(KitCall(*called, n_cache_caller, caller), RuntimeCall(*called, n_cache_caller, caller));
            EXPECT_EQ(KitCall(*called, n_cache_limit, caller), RuntimeCall(*called, n_cache_limit, caller))
                << "a static member that holds no method";
        }
        SetByName(Object(prototype), "cache_value"_s, shared);
    }
}

} // namespace
