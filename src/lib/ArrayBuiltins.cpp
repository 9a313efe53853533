#include "lib/ArrayBuiltins.h"

// Element access and stores go through the core's array operations, which record an index they
// cannot serve instead of raising; each built-in then raises its own message naming itself.
//
// Changes of length (resize, pop, delete) take the doomed elements out of the array before
// releasing them, so whatever a release sets off sees an array that is already consistent.
//
// array_sort with a script comparator sorts a private, referenced copy of the elements: the
// comparator may answer inconsistently, throw, or change the array while the sort runs, and none
// of that can make the sort read outside its own copy. The sorted values go back only when the
// array still has the length it had; otherwise the comparator's changes stand.

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "core/Array.h"
#include "core/ArgumentGetters.h"
#include "core/Compare.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/GC.h"
#include "core/MemoryManager.h"
#include "core/ScriptConversions.h"
#include "lib/MathInternal.h"

namespace {

constexpr const char* kImmutableResize = "Unable to resize an immutable array";
constexpr const char* kImmutableWrite = "Unable to write to immutable array";

bool HasStorage(const RValue* value)
{
    return value->Kind() == VALUE_ARRAY && value->AsArray() != nullptr;
}

bool IsImmutable(const RefDynamicArrayOfRValue* array)
{
    return (array->m_arrayFlags & RefDynamicArrayOfRValue::IMMUTABLE) != 0;
}

int32_t LengthOf(const RefDynamicArrayOfRValue* array)
{
    return array ? array->m_length : 0;
}

// A store into an element of the array arrayValue holds, with the array's owner as current self;
// true when the store reported the index as out of range (and stored nothing).
bool StoreOutOfRange(RValue* arrayValue, const RValue* value, PTObjectBase* self, int32_t index)
{
    ArrayIndexError.pending = 0;
    CurrentSelfScope owner(arrayValue->AsArray()->m_owner);
    RValue_ArraySetElement(arrayValue, value, self, index);
    return ArrayIndexError.pending != 0;
}

void RaiseIndex(const char* name)
{
    PTError("%s :: variable Index [%d] out of range [%d]", name, ArrayIndexError.index, ArrayIndexError.length);
}

// array_get's read: a copy of the element, or for writing an element reference.
void ReadElement(RValue* result, RValue* arrayValue, PTObjectBase* self, int32_t index, bool forWrite)
{
    if (!RValue_GetElement(result, arrayValue, self, index, forWrite, false)) {
        PTError("array_get :: Index [%d] out of range [%d]", ArrayIndexError.index, ArrayIndexError.length);
        return;
    }
    if (forWrite && result->Kind() == VALUE_PTR) result->flags = FLAG_VALUE_REFERENCE;
}

// Takes elements [index, index + count) out of the array, moves the rest down and shrinks the
// block, then releases what the taken elements held.
void RemoveRange(RefDynamicArrayOfRValue* array, int32_t index, int32_t count)
{
    if (count <= 0) return;
    const int32_t length = array->m_length;
    std::vector<RValue> doomed(array->m_items + index, array->m_items + index + count);
    std::memmove(array->m_items + index, array->m_items + index + count,
                 size_t(length - index - count) * sizeof(RValue));
    const int32_t newLength = length - count;
    void* items = MemoryManager::ReAlloc(array->m_items, size_t(newLength) * sizeof(RValue), __FILE__, __LINE__, false);
    // A failed shrink keeps the old, larger block; only the length says what is in use.
    if (items || newLength == 0) array->m_items = static_cast<RValue*>(items);
    array->m_length = newLength;
    for (RValue& value : doomed) RValue_Free(&value);
}

enum class SetMode { Plain, Pre, Post };

// array_set, array_set_pre and array_set_post.
void SetElement(RValue* result, PTObjectBase* self, int argc, RValue* args, const char* name, SetMode mode)
{
    RValue* first = argc >= 1 ? &args[0] : nullptr;
    RValue* arrayValue = first ? ArrayBuiltins_Follow(first) : nullptr;
    if (argc != 3 || !arrayValue || !HasStorage(arrayValue)) {
        if (!first || first->Kind() != VALUE_ARRAY) return PTError("%s :: argument 0 is not an array", name);
        return PTError("%s :: takes 3 arguments", name);
    }
    const int32_t index = PTGetInt32(args, 1);
    const RValue* value = &args[2];
    if (mode == SetMode::Post && !RValue_GetElement(result, arrayValue, self, index, false, false))
        return RaiseIndex(name);
    if (StoreOutOfRange(arrayValue, value, self, index)) return RaiseIndex(name);
    if (mode == SetMode::Pre) RValue_Copy(result, value);
}

// The names each 2D form uses in its messages (their letter case differs by message).
struct Form2D {
    const char* checks; // argument kind and count messages
    const char* entry;  // "first referenced entry" message
    const char* index;  // out-of-range message
};
constexpr Form2D kSet2D = {"array_set_2d", "array_set_2D", "array_set_2d"};
constexpr Form2D kSet2DPre = {"array_set_2d_pre", "array_set_2D_pre", "array_set_2d_pre"};
constexpr Form2D kSet2DPost = {"array_set_2d_post", "array_set_2D_post", "array_set_2d_post"};
constexpr Form2D kGet2D = {"array_get_2D", "array_get_2D", "array_get_2d"};

// The outer array of a 2D call, or null after raising. array_set_2D checks the count first and
// quietly does nothing for an array without storage; the others name the kind first.
RValue* Outer2D(int argc, RValue* args, int wantArgc, const Form2D& form, bool countFirst)
{
    RValue* outer = argc >= 1 ? ArrayBuiltins_Follow(&args[0]) : nullptr;
    if (countFirst) {
        if (argc != wantArgc)
            PTError("%s :: takes %d arguments", form.checks, wantArgc);
        else if (outer->Kind() != VALUE_ARRAY)
            PTError("%s :: argument 0 is not an array", form.checks);
        else if (outer->AsArray())
            return outer;
        return nullptr;
    }
    if (argc == wantArgc && HasStorage(outer)) return outer;
    if (!outer || outer->Kind() != VALUE_ARRAY)
        PTError("%s :: argument 0 is not an array", form.checks);
    else
        PTError("%s :: takes %d arguments", form.checks, wantArgc);
    return nullptr;
}

// The setters' row i of the outer array, made an array (growing the outer array) when it is not
// one; null after raising.
RValue* RowForWrite(RValue* outer, PTObjectBase* self, int32_t i, const Form2D& form)
{
    OwnedValue reference;
    {
        CurrentSelfScope owner(outer->AsArray()->m_owner);
        RValue_GetElement(reference.get(), outer, self, i, true, true);
    }
    RValue* row = reference.get()->Kind() == VALUE_PTR ? static_cast<RValue*>(reference.get()->AsPtr()) : nullptr;
    if (row && HasStorage(row)) return row;
    PTError("%s :: first referenced entry is not an array", form.entry);
    return nullptr;
}

void Set2D(RValue* result, PTObjectBase* self, int argc, RValue* args, const Form2D& form, SetMode mode)
{
    RValue* outer = Outer2D(argc, args, 4, form, mode == SetMode::Plain);
    // Outer2D refuses every other count; the test keeps the reads below within the call.
    if (!outer || argc != 4) return;
    const int32_t i = PTGetInt32(args, 1);
    const int32_t j = PTGetInt32(args, 2);
    const RValue* value = &args[3];
    RValue* row = RowForWrite(outer, self, i, form);
    if (!row) return;
    if (mode == SetMode::Post && !RValue_GetElement(result, row, self, j, false, false)) return RaiseIndex(form.index);
    if (StoreOutOfRange(row, value, self, j)) return RaiseIndex(form.index);
    if (mode == SetMode::Pre) RValue_Copy(result, value);
}

// The comparison of array_equals: lengths, then elements in order, nested arrays by the same
// rule. Walked with an explicit stack, and a pair of arrays already being compared further up
// counts as equal, so deep or self-containing arrays end the walk instead of the stack.
bool ArraysEqual(const RefDynamicArrayOfRValue* a, const RefDynamicArrayOfRValue* b)
{
    struct Frame {
        const RefDynamicArrayOfRValue* a;
        const RefDynamicArrayOfRValue* b;
        int32_t next;
    };
    using Pair = std::pair<const RefDynamicArrayOfRValue*, const RefDynamicArrayOfRValue*>;
    if (LengthOf(a) != LengthOf(b)) return false;
    std::vector<Frame> path{{a, b, 0}};
    std::set<Pair> open{{a, b}};
    const double epsilon = Compare_GetEpsilon();
    while (!path.empty()) {
        Frame& top = path.back();
        if (top.next >= LengthOf(top.a)) {
            open.erase({top.a, top.b});
            path.pop_back();
            continue;
        }
        const RValue* ea = &top.a->m_items[top.next];
        const RValue* eb = &top.b->m_items[top.next];
        ++top.next;
        if (ea->Kind() == VALUE_ARRAY && eb->Kind() == VALUE_ARRAY) {
            if (LengthOf(ea->AsArray()) != LengthOf(eb->AsArray())) return false;
            if (LengthOf(ea->AsArray()) > 0 && open.insert({ea->AsArray(), eb->AsArray()}).second)
                path.push_back({ea->AsArray(), eb->AsArray(), 0});
            continue;
        }
        if (PTCompareVal(eb, ea, epsilon, false) != COMPARE_EQUAL) return false;
    }
    return true;
}

// One call of a script comparator: negative when a goes first.
int32_t CallComparator(PTObjectBase* self, PTObjectBase* other, const RValue* function, RValue* a, RValue* b)
{
    OwnedValue answer;
    RValue* pair[2] = {a, b};
    CallMethodValue(self, other, answer.get(), 2, function, pair);
    return RValue_ToInt32(answer.get());
}

// Referenced copies of an array's elements, released however the sort ends.
class PrivateElements {
public:
    explicit PrivateElements(const RefDynamicArrayOfRValue* array) : m_values(size_t(array->m_length))
    {
        for (size_t i = 0; i < m_values.size(); ++i) {
            RValue_MakeUnset(&m_values[i]);
            RValue_CopyWithRef(&m_values[i], &array->m_items[i]);
        }
    }
    ~PrivateElements()
    {
        for (RValue& value : m_values) RValue_Free(&value);
    }
    PrivateElements(const PrivateElements&) = delete;
    PrivateElements& operator=(const PrivateElements&) = delete;
    RValue* at(int32_t i) { return &m_values[size_t(i)]; }
    int32_t size() const { return int32_t(m_values.size()); }

private:
    std::vector<RValue> m_values;
};

void SortWithFunction(RefDynamicArrayOfRValue* array, const RValue* function, PTObjectBase* self, PTObjectBase* other)
{
    PrivateElements elements(array);
    std::vector<int32_t> order(size_t(elements.size()));
    for (int32_t i = 0; i < elements.size(); ++i) order[size_t(i)] = i;
    Math_MergeSort(order.data(), order.size(), [&](int32_t x, int32_t y) {
        return CallComparator(self, other, function, elements.at(x), elements.at(y)) < 0;
    });
    if (array->m_length != elements.size() || IsImmutable(array)) return;
    GCParentScope parent(array);
    for (int32_t i = 0; i < elements.size(); ++i) RValue_Assign(&array->m_items[i], elements.at(order[size_t(i)]));
}

// No script code runs here, so the elements are sorted where they stand; the sort moves them only
// once every comparison has answered.
void SortByValue(RefDynamicArrayOfRValue* array, bool ascending)
{
    const double epsilon = Compare_GetEpsilon();
    Math_MergeSort(array->m_items, size_t(array->m_length), [epsilon, ascending](const RValue& a, const RValue& b) {
        const int compared = PTCompareVal(&a, &b, epsilon, false);
        return ascending ? compared < 0 : -compared < 0;
    });
}

bool SelectsUserComparison(const RValue* order)
{
    switch (order->Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
        return true;
    default:
        return JS_IsCallable(order);
    }
}

} // namespace

void ArrayBuiltins_MakeReference(RValue* out, RValue* target)
{
    RValue_Free(out);
    RValue_MakePtr(out, target);
    out->flags = FLAG_VALUE_REFERENCE;
}

RValue* ArrayBuiltins_Follow(RValue* value)
{
    if (value->Kind() == VALUE_PTR && (value->flags & FLAG_VALUE_REFERENCE) && value->AsPtr())
        return static_cast<RValue*>(value->AsPtr());
    return value;
}

RValue* ArrayGet_Fast(RValue* result, RValue* arrayValue, int32_t index, bool forWrite)
{
    RValue* followed = ArrayBuiltins_Follow(arrayValue);
    if (HasStorage(followed)) {
        ReadElement(result, followed, CurrentSelf, index, forWrite);
    } else {
        RValue_Free(result);
        RValue_MakeUndefined(result);
    }
    return result;
}

void ArraySet_Fast(RValue* arrayValue, int32_t index, const RValue* value)
{
    RValue* followed = ArrayBuiltins_Follow(arrayValue);
    if (followed->Kind() != VALUE_ARRAY) return Error_RaiseMessage("array_set :: argument 0 is not an array");
    if (!followed->AsArray()) return Error_RaiseMessage("array_set :: takes 3 arguments");
    if (StoreOutOfRange(followed, value, CurrentSelf, index)) RaiseIndex("array_set");
}

// ---- Creation and length ----

TWL_BUILTIN(F_ArrayCreate)
{
    RefDynamicArrayOfRValue* array = Array_Create();
    array->m_owner = CurrentSelf;
    RValue_Free(result);
    RValue_MakeArray(result, array);
    if (argc < 1) return;
    const int32_t size = PTGetInt32(args, 0);
    if (size <= 0 || !Array_Grow(array, size)) return;
    if (argc < 2) return;
    // The grown items are all-zero bytes, the real 0 with no flags: a fill of that is there already,
    // and a large array's pages stay untouched until the game writes them.
    static constexpr uint8_t kZeroBytes[sizeof(RValue)] = {};
    if (std::memcmp(&args[1], kZeroBytes, sizeof(RValue)) == 0) return;
    GCParentScope parent(array);
    for (int32_t i = size - 1; i >= 0; --i) RValue_CopyWithRef(&array->m_items[i], &args[1]);
}

TWL_BUILTIN(F_ArrayLength)
{
    if (HasStorage(&args[0])) Math_SetReal(result, double(args[0].AsArray()->m_length));
}

TWL_BUILTIN(F_ArrayLength2D)
{
    const int32_t n = PTGetInt32(args, 1);
    double length = 0.0;
    if (n >= 0 && HasStorage(&args[0]) && n < args[0].AsArray()->m_length) {
        const RValue* row = &args[0].AsArray()->m_items[n];
        if (HasStorage(row)) length = double(row->AsArray()->m_length);
    }
    Math_SetReal(result, length);
}

TWL_BUILTIN(F_ArrayHeight2D)
{
    Math_SetReal(result, argc == 1 && HasStorage(&args[0]) ? double(args[0].AsArray()->m_length) : 0.0);
}

// ---- Element access ----

TWL_BUILTIN(F_ArrayGet)
{
    RValue* arrayValue = ArrayBuiltins_Follow(&args[0]);
    if (arrayValue->Kind() != VALUE_ARRAY)
        return PTError("array_get :: argument 0 is not an array %d(%08x)", int(arrayValue->kind), arrayValue->kind);
    if (!arrayValue->AsArray()) return Error_RaiseMessage("array_get :: takes 2 arguments");
    const int32_t index = PTGetInt32(args, 1);
    const bool forWrite = argc >= 3 && PTGetBool(args, 2);
    ReadElement(result, arrayValue, self, index, forWrite);
}

TWL_BUILTIN(F_ArraySet)
{
    SetElement(result, self, argc, args, "array_set", SetMode::Plain);
}

TWL_BUILTIN(F_ArraySetPre)
{
    SetElement(result, self, argc, args, "array_set_pre", SetMode::Pre);
}

TWL_BUILTIN(F_ArraySetPost)
{
    SetElement(result, self, argc, args, "array_set_post", SetMode::Post);
}

TWL_BUILTIN(F_ArrayGet2D)
{
    RValue* outer = Outer2D(argc, args, 3, kGet2D, false);
    // Outer2D refuses every other count; the test keeps the reads below within the call.
    if (!outer || argc != 3) return;
    const int32_t i = PTGetInt32(args, 1);
    const int32_t j = PTGetInt32(args, 2);
    OwnedValue row;
    {
        CurrentSelfScope owner(outer->AsArray()->m_owner);
        RValue_GetElement(row.get(), outer, self, i, false, false);
    }
    if (!HasStorage(row.get())) return PTError("%s :: first referenced entry is not an array", kGet2D.entry);
    if (!RValue_GetElement(result, row.get(), self, j, false, false)) RaiseIndex(kGet2D.index);
}

TWL_BUILTIN(F_ArraySet2D)
{
    Set2D(result, self, argc, args, kSet2D, SetMode::Plain);
}

TWL_BUILTIN(F_ArraySet2DPre)
{
    Set2D(result, self, argc, args, kSet2DPre, SetMode::Pre);
}

TWL_BUILTIN(F_ArraySet2DPost)
{
    Set2D(result, self, argc, args, kSet2DPost, SetMode::Post);
}

// ---- Whole-array operations ----

TWL_BUILTIN(F_ArrayEquals)
{
    if (argc != 2) return Error_RaiseMessage("array_equals :: takes 2 arguments");
    if (args[0].Kind() != VALUE_ARRAY || args[1].Kind() != VALUE_ARRAY)
        return Error_RaiseMessage(args[0].Kind() == VALUE_ARRAY ? "array_equals :: argument 1 is not an array"
                                                                : "array_equals :: argument 0 is not an array");
    Math_SetBool(result, ArraysEqual(args[0].AsArray(), args[1].AsArray()));
}

TWL_BUILTIN(F_ArrayCopy)
{
    if (argc != 5) return Error_RaiseMessage("array_copy :: takes 5 arguments");
    RValue* dest = &args[0];
    const RValue* src = &args[2];
    if (!HasStorage(dest) || src->Kind() != VALUE_ARRAY)
        return Error_RaiseMessage(HasStorage(dest) ? "array_copy :: argument 2 is not an array"
                                                   : "array_copy :: argument 0 is not an array");
    const int64_t destIndex = PTGetInt32(args, 1);
    const int64_t srcIndex = PTGetInt32(args, 3);
    const int64_t length = PTGetInt32(args, 4);
    // Only the k whose source element exists do anything.
    const int64_t first = std::max<int64_t>(0, -srcIndex);
    const int64_t last = std::min<int64_t>(length, int64_t(LengthOf(src->AsArray())) - srcIndex) - 1;
    if (last < first) return;
    if (IsImmutable(dest->AsArray())) return Error_RaiseMessage(kImmutableWrite);
    if (destIndex + last > INT32_MAX) {
        // No array reaches that index; the grow refuses it with its own message.
        Array_Grow(dest->AsArray(), destIndex + last + 1);
        return;
    }
    // Last to first, so a copy to a later place in the same array reads each element before
    // it is overwritten. A growth of dest may move src's block when they are one array, so the
    // source element is found again on every step.
    for (int64_t k = last; k >= first; --k) {
        const RValue* element = &src->AsArray()->m_items[srcIndex + k];
        StoreOutOfRange(dest, element, self, int32_t(destIndex + k));
    }
}

TWL_BUILTIN(F_ArrayResize)
{
    const int32_t size = PTGetInt32(args, 1);
    if (!HasStorage(&args[0])) return Error_RaiseMessage("array_resize :: argument 0 is not an array");
    RefDynamicArrayOfRValue* array = args[0].AsArray();
    if (IsImmutable(array)) return Error_RaiseMessage(kImmutableResize);
    if (size < 0) return Error_RaiseMessage("array_resize :: size cannot be negative");
    if (size < array->m_length)
        RemoveRange(array, size, array->m_length - size);
    else
        Array_Grow(array, size);
}

TWL_BUILTIN(F_ArrayPush)
{
    if (argc < 1) return Error_RaiseMessage("array_push :: takes at least 1 argument");
    if (!HasStorage(&args[0])) return Error_RaiseMessage("array_push :: argument 0 is not an array");
    const int32_t count = argc - 1;
    if (count == 0) return;
    RefDynamicArrayOfRValue* array = args[0].AsArray();
    const int32_t length = array->m_length;
    if (int64_t(length) + count > INT32_MAX) {
        Array_Grow(array, int64_t(length) + count); // raises the out-of-bounds error
        return;
    }
    // The last value first, so the array grows once.
    for (int32_t k = count - 1; k >= 0; --k)
        if (StoreOutOfRange(&args[0], &args[1 + k], self, length + k)) return;
}

TWL_BUILTIN(F_ArrayPop)
{
    if (!HasStorage(&args[0])) return Error_RaiseMessage("array_pop :: argument 0 is not an array");
    RefDynamicArrayOfRValue* array = args[0].AsArray();
    if (array->m_length == 0) return;
    if (IsImmutable(array)) return Error_RaiseMessage(kImmutableResize);
    RValue_Copy(result, &array->m_items[array->m_length - 1]);
    RemoveRange(array, array->m_length - 1, 1);
}

TWL_BUILTIN(F_ArrayInsert)
{
    if (argc < 2) return Error_RaiseMessage("array_insert :: takes at least 2 arguments");
    const int32_t index = PTGetInt32(args, 1);
    if (index < 0) return Error_RaiseMessage("array_insert :: base index cannot be negative");
    if (!HasStorage(&args[0])) return Error_RaiseMessage("array_insert :: argument 0 is not an array");
    RefDynamicArrayOfRValue* array = args[0].AsArray();
    if (IsImmutable(array)) return Error_RaiseMessage(kImmutableResize);
    const int32_t count = argc - 2;
    if (count == 0) return;
    const int32_t length = array->m_length;
    const int64_t needed = std::max<int64_t>(int64_t(length), index) + count;
    if (needed > INT32_MAX) {
        Array_Grow(array, needed); // raises the out-of-bounds error
        return;
    }
    if (!Array_Grow(array, int64_t(length) + count)) return;
    if (index < length) {
        RValue* items = array->m_items;
        std::memmove(items + index + count, items + index, size_t(length - index) * sizeof(RValue));
        std::memset(static_cast<void*>(items + index), 0, size_t(count) * sizeof(RValue));
    }
    for (int32_t k = count - 1; k >= 0; --k)
        if (StoreOutOfRange(&args[0], &args[2 + k], self, index + k)) return;
}

TWL_BUILTIN(F_ArrayDelete)
{
    const int32_t index = PTGetInt32(args, 1);
    int32_t count = PTGetInt32(args, 2);
    if (index < 0) return Error_RaiseMessage("array_delete :: base index cannot be negative");
    if (count < 0) return Error_RaiseMessage("array_delete :: count delete cannot be negative");
    if (!HasStorage(&args[0])) return Error_RaiseMessage("array_delete :: argument 0 is not an array");
    RefDynamicArrayOfRValue* array = args[0].AsArray();
    if (IsImmutable(array)) return Error_RaiseMessage(kImmutableResize);
    if (index > array->m_length) return Error_RaiseMessage("array_delete :: index is not within the array bounds");
    if (int64_t(index) + count >= array->m_length) count = array->m_length - index;
    RemoveRange(array, index, count);
}

TWL_BUILTIN(F_ArraySort)
{
    if (!HasStorage(&args[0])) return Error_RaiseMessage("array_sort :: argument 0 is not an array");
    RefDynamicArrayOfRValue* array = args[0].AsArray();
    const RValue* order = Function_ArgumentOrUnset(argc, args, 1);
    const bool user = SelectsUserComparison(order);
    const bool ascending = !user && RValue_ToBool(order);
    if (IsImmutable(array)) return Error_RaiseMessage(kImmutableResize);
    if (user)
        SortWithFunction(array, order, self, other);
    else
        SortByValue(array, ascending);
}

TWL_BUILTIN(F_ArraySetOwner)
{
    // The owner is only ever compared, never followed, so any number names one.
    CurrentSelf = reinterpret_cast<PTObjectBase*>(static_cast<intptr_t>(PTGetInt64(args, 0)));
}
