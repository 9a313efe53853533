#pragma once
// What the accessors of every sequence script class share: reading the access's index, the
// scalar and list conventions, the object checks, and the keyframes-list getter and setter.
//
// Getters receive the index they were read with as their one argument, setters the value and
// then the index; ARRAY_INDEX_NONE when the property is read or written as a whole. A property
// runs on the reader's self, an object of the class whose prototype holds it.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Array.h"
#include "core/ObjectBase.h"
#include "core/RValue.h"

class CKeyframeStore;

namespace sequence_properties {

inline constexpr const char* kNotAnArray = "trying to index a property which is not an array";

// The access's index at that argument position; ARRAY_INDEX_NONE when there is none.
int64_t IndexArgument(int argc, RValue** args, int position);
inline bool Indexed(int64_t index)
{
    return index != ARRAY_INDEX_NONE;
}
// A scalar property read or written with an index raises; true when it may go on.
bool ScalarAccess(int argc, RValue** args, int position);

template <class T>
T* As(PTObjectBase* self, int32_t kind)
{
    return self != nullptr && self->m_kind == kind ? static_cast<T*>(self) : nullptr;
}
// The value's object when it is an object value of that kind; null otherwise.
PTObjectBase* ObjectOf(const RValue* value, int32_t kind);

// A real as f32: beyond the float range it becomes an infinity (never an undefined conversion).
float ToFloat(double value);
void MakeObjectOrNone(RValue* result, PTObjectBase* object);
// The string argument check on args[0]; false when it raised.
bool StringValue(RValue** args, std::string* out);

// A list read whole (a fresh array of its members) or at one index (raising outside it).
void GetList(RValue* result, const std::vector<PTObjectBase*>& members, int64_t index);
// The array's elements when every one is an object of the kind; false after storageMessage
// (elements but no storage) or entryMessage with the first wrong index, and silently for a value
// that is not an array.
bool ReadObjects(const RValue* value, int32_t kind, const char* storageMessage, const char* entryMessage,
                 std::vector<PTObjectBase*>* out);

// The "keyframes" properties: the store's keyframes (-1 without a store), and the whole-list
// setter that validates every element first (each a keyframe of the store's kind) and raises
// corrupted without a store.
void GetKeyframes(CKeyframeStore* store, RValue* result, int argc, RValue** args);
void SetKeyframes(CKeyframeStore* store, int argc, RValue** args, const char* corrupted);

} // namespace sequence_properties
