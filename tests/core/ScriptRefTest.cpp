/*
 * Checks method objects, the script values that wrap something callable, from creation through
 * copying to garbage collection. A new one registers itself in the object table and takes the
 * shared method prototype. Rebinding makes a separate copy with another self, and marking queues
 * the objects it refers to. Tests that change global hooks, counts or the mark queue put them
 * back, because that state is shared across the program.
 */
#include "core/ScriptRef.h"

#include <gtest/gtest.h>

#include "ObjectTestSupport.h"
#include "ValueTestSupport.h"
#include "core/WeakRef.h"

namespace {

class ScriptRefTest : public ::testing::Test {
protected:
    // The framework builds a new fixture for each test, so the scope opens before the test body
    // allocates anything and closes after it ends.
    ObjectSweepScope m_sweep;
};

// Stands for a program in which script 2 is the only one. The argument is an index and not an id:
// script id 100002 arrives here as 2.
bool ScriptTwoExists(int32_t index)
{
    return index == 2;
}

// Never called by these tests; its address is compared to show that the compiled entry was copied.
RValue* Noop(PTObjectBase*, PTObjectBase*, RValue* result, int, RValue**)
{
    return result;
}

} // namespace

TEST_F(ScriptRefTest, ANewMethodIsRegisteredEmptyAndSharesTheMethodPrototype)
{
    auto* method = new CScriptRef();
    EXPECT_EQ(method->m_kind, OBJECT_KIND_SCRIPTREF);
    EXPECT_GE(method->m_objectSlot, 0);
    EXPECT_EQ(ObjectTable_At(method->m_objectSlot), method);
    EXPECT_EQ(method->m_creationEpoch, ObjectTable_Birth().epoch);
    EXPECT_EQ(method->m_callCode, nullptr);
    EXPECT_EQ(method->m_callBuiltin, nullptr);
    EXPECT_EQ(method->m_callCompiled, nullptr);
    EXPECT_EQ(method->m_static, nullptr);
    EXPECT_EQ(method->m_hasInstance, nullptr);
    EXPECT_EQ(method->m_construct, nullptr);
    EXPECT_EQ(method->m_functionName, nullptr);
    EXPECT_EQ(method->m_enclosingScope.Kind(), VALUE_UNSET);
    EXPECT_EQ(method->m_boundSelf.Kind(), VALUE_UNSET);
    ASSERT_NE(method->m_prototype, nullptr);
    EXPECT_EQ(method->m_prototype, GetMethodPrototype());
    EXPECT_STREQ(method->m_prototype->m_className, "[[Method]]");
    // A second method gets the very same prototype object, not an equal one.
    EXPECT_EQ((new CScriptRef())->m_prototype, method->m_prototype);
}

TEST_F(ScriptRefTest, CallableValues)
{
    // Ten built-ins make ids 0 to 9 callable and 10 the first that is not.
    Function_SetBuiltinCount(10);
    ObjectModel_Hooks().scriptExists = ScriptTwoExists;
    auto* method = new CScriptRef();
    PTObjectBase* plain = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    struct Case {
        const char* name;
        TestValue value;
        bool callable;
    };
    // A number is read as a function id. Script ids start at 100000, so 100002 asks the hook about
    // index 2 and is callable, while 100003 asks about 3 and is not. The id past 32 bits would
    // turn into 100002 if it were cut to its low half, so it must be judged at full width. Text is
    // refused even when it spells a valid id.
    const Case cases[] = {
        {"method object", TestValue::Object(method), true},
        {"struct object", TestValue::Object(plain), false},
        {"built-in 0", TestValue::Real(0), true},
        {"last built-in", TestValue::Int32(9), true},
        {"first id past the built-ins", TestValue::Int64(10), false},
        {"below the script ids", TestValue::Real(99999), false},
        {"existing script", TestValue::Real(100002), true},
        {"missing script", TestValue::Int64(100003), false},
        {"negative", TestValue::Real(-1), false},
        {"bool true is built-in 1", TestValue::Bool(true), true},
        {"a script id past 32 bits", TestValue::Int64((int64_t(1) << 32) + 100002), false},
        {"string", TestValue::String("3"), false},
        {"undefined", TestValue::Undefined(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RValue_IsCallableFunction(c.value.get()), c.callable);
    }
    // The hook and the count are global, so leaving them set would change what later tests see as
    // callable.
    ObjectModel_Hooks().scriptExists = nullptr;
    Function_SetBuiltinCount(0);
}

TEST_F(ScriptRefTest, RebindingCopiesEveryFieldButTheBoundSelf)
{
    auto* method = new CScriptRef();
    PTObjectBase* statics = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    PTObjectBase* firstSelf = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    PTObjectBase* newSelf = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    method->m_callCompiled = Noop;
    method->m_static = statics;
    method->m_functionName = "step";
    method->m_flags |= OBJECT_FLAG_CONSTRUCTOR;
    method->m_boundSelf = ObjectValueOf(firstSelf);
    // Gives the copy a different self from the original's, so that copied and replaced fields can
    // be told apart.
    CScriptRef* bound = ScriptRef_Rebind(method, newSelf);
    EXPECT_NE(bound, method);
    EXPECT_GE(bound->m_objectSlot, 0);
    EXPECT_EQ(bound->m_callCompiled, Noop);
    EXPECT_EQ(bound->m_static, statics);
    EXPECT_STREQ(bound->m_functionName, "step");
    EXPECT_TRUE(bound->m_flags & OBJECT_FLAG_CONSTRUCTOR);
    EXPECT_EQ(bound->m_boundSelf.Kind(), VALUE_OBJECT);
    EXPECT_EQ(bound->m_boundSelf.pObj, newSelf);
    // The original keeps its own self, so rebinding does not disturb other holders of the method.
    EXPECT_EQ(method->m_boundSelf.pObj, firstSelf);
    // A null self leaves the copy unbound, rather than holding an object value with a null pointer
    // or the original's self.
    EXPECT_EQ(ScriptRef_Rebind(method, nullptr)->m_boundSelf.Kind(), VALUE_UNSET);
}

TEST_F(ScriptRefTest, ACopyMadeWhileTheOriginalIsQueuedIsNotTakenForQueued)
{
    // A copy that inherited the queued flag would never be queued itself, so never marked.
    auto* method = new CScriptRef();
    // Two flags describe the collector's hold on this one object and must not be copied; the
    // constructor flag describes the function and must be.
    method->m_flags |= OBJECT_FLAG_ON_MARK_STACK | OBJECT_FLAG_REMEMBERED | OBJECT_FLAG_CONSTRUCTOR;
    CScriptRef* bound = ScriptRef_Rebind(method, nullptr);
    EXPECT_FALSE(bound->m_flags & OBJECT_FLAG_ON_MARK_STACK);
    EXPECT_FALSE(bound->m_flags & OBJECT_FLAG_REMEMBERED);
    EXPECT_TRUE(bound->m_flags & OBJECT_FLAG_CONSTRUCTOR);
    // The flags were set by hand without queuing the object, so they are taken off again before
    // the fixture closes.
    method->m_flags &= ~(OBJECT_FLAG_ON_MARK_STACK | OBJECT_FLAG_REMEMBERED);
}

TEST_F(ScriptRefTest, MarkingAMethodQueuesItsScopeSelfAndStatics)
{
    auto* method = new CScriptRef();
    PTObjectBase* scope = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    PTObjectBase* self = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    PTObjectBase* statics = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    method->m_enclosingScope = ObjectValueOf(scope);
    method->m_boundSelf = ObjectValueOf(self);
    method->m_static = statics;
    // Emptied first because allocation or earlier work may have left entries, and the comparison
    // below is of the whole queue.
    ObjectSweepScope::ClearMarkQueue();
    ASSERT_TRUE(method->Mark(nullptr, 0));
    // Vector equality checks the order too: enclosing scope, bound self, statics, then the
    // prototype.
    const std::vector<PTObjectBase*> expected = {scope, self, statics, GetMethodPrototype()};
    EXPECT_EQ(GC_MarkQueue(), expected);
    ObjectSweepScope::ClearMarkQueue();
}

TEST_F(ScriptRefTest, FreeingAMethodDeletesItAndClearsItsWeakReferences)
{
    auto* method = new CScriptRef();
    auto* weak = new CWeakRef();
    // The link is made in both directions: the weak reference knows its target, and the method
    // knows which references to clear when it goes.
    CWeakRef::SetTarget(weak, method);
    method->AddWeakRef(weak);
    // Counted after both objects exist, so a drop of exactly one means the method went and the
    // weak reference stayed, which is also why its target can still be read below.
    const int32_t live = ObjectTable_LiveCount();
    FreeObject(method, true);
    EXPECT_EQ(ObjectTable_LiveCount(), live - 1);
    EXPECT_EQ(weak->m_target, nullptr);
}
