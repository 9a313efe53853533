/*
 * Reads and checks the arguments of sequence property accessors and turns stored objects into
 * script values and back. Getters go through IndexArgument and then either refuse an index with
 * ScalarAccess or hand it to GetList. Setters collect checked objects in a local vector and commit
 * it as the last step, so a list that fails a check leaves the old contents in place. Failures are
 * raised as script errors, apart from values that are not arrays, which are passed over silently.
 */
#include "sequence/PropertyAccess.h"

#include <limits>

#include "core/Array.h"
#include "core/ArgumentGetters.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "sequence/KeyframeStore.h"

namespace sequence_properties {

int64_t IndexArgument(int argc, RValue** args, int position)
{
    // A missing argument, a null slot and a value that is not numeric all end as ARRAY_INDEX_NONE,
    // so callers treat them as access to the whole property. An explicit index equal to that
    // constant reads the same way.
    if (argc <= position || args[position] == nullptr) return ARRAY_INDEX_NONE;
    const RValue* index = args[position];
    switch (index->Kind()) {
    case VALUE_INT64:
        return index->AsInt64();
    case VALUE_INT32:
        return index->AsInt32();
    case VALUE_REAL:
        return Convert_ClampToInt64(index->AsReal());
    default:
        return ARRAY_INDEX_NONE;
    }
}

bool ScalarAccess(int argc, RValue** args, int position)
{
    if (!Indexed(IndexArgument(argc, args, position))) return true;
    Error_RaiseMessage(kNotAnArray);
    return false;
}

PTObjectBase* ObjectOf(const RValue* value, int32_t kind)
{
    PTObjectBase* object = value->Kind() == VALUE_OBJECT ? value->AsObject() : nullptr;
    return object != nullptr && object->m_kind == kind ? object : nullptr;
}

float ToFloat(double value)
{
    // NaN fails both comparisons and passes through the cast as NaN; 1e39 becomes infinity and
    // -1e39 negative infinity.
    constexpr double kMax = std::numeric_limits<float>::max();
    if (value > kMax) return std::numeric_limits<float>::infinity();
    if (value < -kMax) return -std::numeric_limits<float>::infinity();
    return float(value);
}

void MakeObjectOrNone(RValue* result, PTObjectBase* object)
{
    if (object != nullptr) {
        RValue_MakeObject(result, object);
    } else {
        RValue_MakeReal(result, -1.0);
    }
}

bool StringValue(RValue** args, std::string* out)
{
    // Reads args[0] without a count, so the caller must have at least one argument; out keeps its
    // old text on failure.
    const char* text = PTGetString(args[0], 0);
    if (text == nullptr) return false;
    *out = text;
    return true;
}

void GetList(RValue* result, const std::vector<PTObjectBase*>& members, int64_t index)
{
    if (Indexed(index)) {
        // The sign is tested before the unsigned cast; with 3 members, indexes 0 to 2 pass while
        // -1 and 3 raise.
        if (index < 0 || uint64_t(index) >= members.size())
            return PTError("trying to access index %d from an array with %d elements", int(index), int(members.size()));
        RValue_MakeObject(result, members[size_t(index)]);
        return;
    }
    RefDynamicArrayOfRValue* array = Array_Create();
    RValue_MakeArray(result, array);
    for (PTObjectBase* member : members) {
        RValue element;
        RValue_MakeObject(&element, member);
        ArrayObject_Push(array, &element);
    }
}

bool ReadObjects(const RValue* value, int32_t kind, const char* storageMessage, const char* entryMessage,
                 std::vector<PTObjectBase*>* out)
{
    if (value->Kind() != VALUE_ARRAY || value->AsArray() == nullptr) return false;
    const RefDynamicArrayOfRValue* array = value->AsArray();
    if (array->m_length > 0 && array->m_items == nullptr) {
        Error_RaiseMessage(storageMessage);
        return false;
    }
    // Gathered locally so that one wrong entry, which ends the loop, leaves out untouched.
    std::vector<PTObjectBase*> objects;
    for (int32_t i = 0; i < array->m_length; ++i) {
        PTObjectBase* object = ObjectOf(&array->m_items[i], kind);
        if (object == nullptr) {
            PTError(entryMessage, int(i));
            return false;
        }
        objects.push_back(object);
    }
    *out = std::move(objects);
    return true;
}

void GetKeyframes(CKeyframeStore* store, RValue* result, int argc, RValue** args)
{
    if (store == nullptr) {
        if (ScalarAccess(argc, args, 0)) RValue_MakeReal(result, -1.0);
        return;
    }
    // The range constructor copies the keyframe pointers into a vector of base pointers, the type
    // GetList takes.
    GetList(result, {store->Keyframes().begin(), store->Keyframes().end()}, IndexArgument(argc, args, 0));
}

void SetKeyframes(CKeyframeStore* store, int argc, RValue** args, const char* corrupted)
{
    // The index is the second argument here because the value comes first in a setter.
    if (Indexed(IndexArgument(argc, args, 1))) {
        Error_RaiseMessage("Can't currently set an individual element of the keyframes property");
        return;
    }
    if (store == nullptr) {
        Error_RaiseMessage(corrupted);
        return;
    }
    const RValue* value = args[0];
    if (value->Kind() != VALUE_ARRAY || value->AsArray() == nullptr) return;
    const RefDynamicArrayOfRValue* array = value->AsArray();
    std::vector<CKeyframe*> keyframes;
    for (int32_t i = 0; i < array->m_length; ++i) {
        PTObjectBase* object = array->m_items != nullptr ? ObjectOf(&array->m_items[i], OBJECT_KIND_KEYFRAME) : nullptr;
        // A keyframe made for another kind of track holds keys the store's readers would take
        // for what they are not.
        if (object == nullptr || static_cast<CKeyframe*>(object)->Kind() != store->Kind()) {
            Error_RaiseMessage("Invalid value found in keyframe array passed to keyframes property");
            return;
        }
        keyframes.push_back(static_cast<CKeyframe*>(object));
    }
    // Reached when the whole array has passed; an empty array therefore clears the list.
    store->SetKeyframes(std::move(keyframes));
}

} // namespace sequence_properties
