#pragma once
// Test support for value operations: owning test values, value equality and raised texts.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/Array.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"

// A value that releases what it holds. Arrays come from TestArrays.
class TestValue {
public:
    static TestValue Real(double d)
    {
        return Make(VALUE_REAL, [d](RValue& v) { v.val = d; });
    }
    static TestValue Bool(double d)
    {
        return Make(VALUE_BOOL, [d](RValue& v) { v.val = d; });
    }
    static TestValue Int32(int32_t n)
    {
        return Make(VALUE_INT32, [n](RValue& v) { v.v32 = n; });
    }
    static TestValue Int64(int64_t n)
    {
        return Make(VALUE_INT64, [n](RValue& v) { v.v64 = n; });
    }
    static TestValue Ref(int32_t n)
    {
        return Make(VALUE_REF, [n](RValue& v) { v.v32 = n; });
    }
    static TestValue Ptr(void* p)
    {
        return Make(VALUE_PTR, [p](RValue& v) { v.ptr = p; });
    }
    static TestValue Object(PTObjectBase* o)
    {
        return Make(VALUE_OBJECT, [o](RValue& v) { v.pObj = o; });
    }
    static TestValue Undefined()
    {
        return Make(VALUE_UNDEFINED, [](RValue&) {});
    }
    static TestValue Unset()
    {
        return Make(VALUE_UNSET, [](RValue&) {});
    }
    // A kind with no payload of its own (null, vectors, iterator, or beyond 15).
    static TestValue OfKind(uint32_t kind)
    {
        return Make(RValueKind(kind), [](RValue&) {});
    }
    static TestValue String(const char* text)
    {
        TestValue t;
        RValue_MakeString(&t.m_value, text);
        return t;
    }
    // A string value with no holder at all.
    static TestValue NullString()
    {
        return Make(VALUE_STRING, [](RValue& v) { v.pRefString = nullptr; });
    }
    static TestValue NullArray()
    {
        return Make(VALUE_ARRAY, [](RValue& v) { v.pArray = nullptr; });
    }

    TestValue() { RValue_MakeUnset(&m_value); }
    TestValue(TestValue&& other) noexcept : m_value(other.m_value) { RValue_MakeUnset(&other.m_value); }
    TestValue(const TestValue& other) : TestValue() { RValue_Copy(&m_value, &other.m_value); }
    TestValue& operator=(const TestValue& other)
    {
        RValue_Assign(&m_value, &other.m_value);
        return *this;
    }
    ~TestValue() { RValue_Free(&m_value); }

    RValue* get() { return &m_value; }
    const RValue* get() const { return &m_value; }

    template <class Fill>
    static TestValue Make(RValueKind kind, Fill fill)
    {
        TestValue t;
        t.m_value.v64 = 0;
        t.m_value.kind = kind;
        fill(t.m_value);
        return t;
    }

private:
    RValue m_value;
};

// Stands in for the collector: makes arrays and deletes them all when it ends. Declare it
// before the values that hold its arrays, so that they let go first.
class TestArrays {
public:
    TestArrays() = default;
    TestArrays(const TestArrays&) = delete;
    TestArrays& operator=(const TestArrays&) = delete;

    TestValue Make(std::initializer_list<const TestValue*> elements)
    {
        TestValue t = TestValue::Make(VALUE_ARRAY,
                                      [this](RValue& v) { v.pArray = m_arrays.emplace_back(Array_Create()); });
        for (const TestValue* element : elements) ArrayValue_Push(t.get(), element->get());
        return t;
    }

    // Every element goes before any array, so arrays that hold each other are fine.
    ~TestArrays()
    {
        for (RefDynamicArrayOfRValue* array : m_arrays) {
            for (int32_t i = 0; i < array->m_length; ++i) {
                RValue_Free(&array->m_items[i]);
                RValue_MakeUndefined(&array->m_items[i]);
            }
        }
        for (RefDynamicArrayOfRValue* array : m_arrays) delete array;
    }

private:
    std::vector<RefDynamicArrayOfRValue*> m_arrays;
};

// Runs `f` and gives the text of the runtime error it raised, or "(no error)".
template <class F>
std::string RaisedText(F&& f)
{
    try {
        f();
    } catch (const RuntimeError& error) {
        return error.what();
    }
    return "(no error)";
}

inline std::string DescribeValue(const RValue* v)
{
    std::string text = "kind " + std::to_string(int(v->Kind())) + " ";
    switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return text + std::to_string(v->val);
    case VALUE_INT32:
    case VALUE_REF:
        return text + std::to_string(v->v32);
    case VALUE_STRING:
        return text + "\"" + (v->pRefString && v->pRefString->m_text ? v->pRefString->m_text : "(none)") + "\"";
    default:
        return text + std::to_string(v->v64);
    }
}

// Same kind and the same content; reals compare exactly (NaN equals NaN), strings by text.
inline bool SameValue(const RValue* a, const RValue* b)
{
    if (a->Kind() != b->Kind()) return false;
    switch (a->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return a->val == b->val || (std::isnan(a->val) && std::isnan(b->val));
    case VALUE_INT32:
    case VALUE_REF:
        return a->v32 == b->v32;
    case VALUE_STRING: {
        const char* ta = a->pRefString ? a->pRefString->m_text : nullptr;
        const char* tb = b->pRefString ? b->pRefString->m_text : nullptr;
        return std::strcmp(ta ? ta : "", tb ? tb : "") == 0;
    }
    case VALUE_UNDEFINED:
    case VALUE_UNSET:
        return true;
    default:
        return a->v64 == b->v64;
    }
}

#define EXPECT_SAME_VALUE(actual, expected)                                                                            \
    EXPECT_TRUE(SameValue((actual), (expected)))                                                                       \
        << "actual " << DescribeValue(actual) << ", expected " << DescribeValue(expected)

// Calls a registered built-in by name as compiled code does, with the caller's own values (the
// built-in may change them in place).
inline TestValue CallBuiltinByName(const char* name, std::vector<TestValue>& args, PTObjectBase* self = nullptr,
                                   PTObjectBase* other = nullptr)
{
    int32_t id = -1;
    EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
    std::vector<RValue*> pointers;
    for (TestValue& arg : args) pointers.push_back(arg.get());
    TestValue result = TestValue::Undefined();
    if (id >= 0) CallBuiltinByIndex(self, other, result.get(), int(pointers.size()), id, pointers.data());
    return result;
}
