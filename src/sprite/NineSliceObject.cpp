// The nine-slice settings as a collected script object: its table entry and its properties.
#include "sprite/NineSlice.h"

#include <iterator>

#include "core/Array.h"
#include "core/Console.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"

// Getters receive the index they were read with as their one argument, setters the value and
// then the index; ARRAY_INDEX_NONE when the property is used as a whole.

namespace {

// Has to equal the size of the tile mode array, which is indexed up to this bound.
constexpr int kModeCount = 5;

// Only numeric kinds count as an index. A missing argument, a null pointer or any other kind, such
// as undefined, means that the property is used as a whole.
int64_t IndexArgument(int argc, RValue** args, int position)
{
    if (argc <= position || args[position] == nullptr) return ARRAY_INDEX_NONE;
    const RValue* index = args[position];
    switch (index->Kind()) {
    case VALUE_INT64:
    case VALUE_INT32:
    case VALUE_REAL:
        return RValue_ToInt64(index);
    default:
        return ARRAY_INDEX_NONE;
    }
}

// A property that is not an array, used with an index, raises; true when it may go on.
bool Whole(int argc, RValue** args, int position)
{
    if (IndexArgument(argc, args, position) == ARRAY_INDEX_NONE) return true;
    Error_RaiseMessage("trying to index a property which is not an array");
    return false;
}

// Every index outside the five modes is refused, below as well as above.
bool ModeIndex(int64_t index)
{
    if (index >= 0 && index < kModeCount) return true;
    PTError("trying to access index %lld from an array with %d elements", static_cast<long long>(index), kModeCount);
    return false;
}

// Sets the result to undefined before anything else, so that every early return in an accessor
// leaves a valid value behind.
RValue* Begin(RValue* result)
{
    RValue_Free(result);
    RValue_MakeUndefined(result);
    return result;
}

// The member pointer is a template argument, so each inset gets a plain function of its own that
// fits the accessor table and needs no lookup by name.
template <int32_t CNineSliceData::*Inset>
RValue* GetInset(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    Begin(result);
    CNineSliceData* slice = NineSlice_From(self);
    if (slice != nullptr && Whole(argc, args, 0)) RValue_MakeReal(result, double(slice->*Inset));
    return result;
}

template <int32_t CNineSliceData::*Inset>
RValue* SetInset(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    Begin(result);
    CNineSliceData* slice = NineSlice_From(self);
    // The argument count is tested before the value is read, and an indexed write is refused
    // before the inset changes.
    if (slice == nullptr || argc < 1 || !Whole(argc, args, 1)) return result;
    slice->*Inset = RValue_ToInt32(args[0]);
    // The insets shape the grid, so the cached triangles no longer fit them.
    slice->stale = true;
    return result;
}

RValue* GetEnabled(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    Begin(result);
    CNineSliceData* slice = NineSlice_From(self);
    if (slice != nullptr && Whole(argc, args, 0)) RValue_MakeReal(result, slice->enabled ? 1.0 : 0.0);
    return result;
}

// Leaves the cached geometry alone, since the triangles are built from the insets and tile modes
// and do not depend on this flag.
RValue* SetEnabled(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    Begin(result);
    CNineSliceData* slice = NineSlice_From(self);
    if (slice != nullptr && argc >= 1 && Whole(argc, args, 1)) slice->enabled = RValue_ToBool(args[0]);
    return result;
}

// Without an index this builds a new array of five numbers in the order left, top, right, bottom,
// centre. It is a copy: a script that changes an element of it has to assign the array back for
// the settings to follow.
RValue* GetTileMode(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    Begin(result);
    CNineSliceData* slice = NineSlice_From(self);
    if (slice == nullptr) return result;
    const int64_t index = IndexArgument(argc, args, 0);
    if (index == ARRAY_INDEX_NONE) {
        RefDynamicArrayOfRValue* array = Array_Create();
        RValue_MakeArray(result, array);
        for (uint32_t mode : slice->tileModes) {
            RValue element;
            RValue_MakeReal(&element, double(int32_t(mode)));
            ArrayObject_Push(array, &element);
        }
    } else if (ModeIndex(index)) {
        // The signed cast gives back what a script stored: -1 is held as 4294967295 and reads as
        // -1 again.
        RValue_MakeReal(result, double(int32_t(slice->tileModes[size_t(index)])));
    }
    return result;
}

// Takes either one mode with an index or a whole array without one. A value that is not an array,
// given without an index, is ignored without a message.
RValue* SetTileMode(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    Begin(result);
    CNineSliceData* slice = NineSlice_From(self);
    if (slice == nullptr || argc < 1) return result;
    const int64_t index = IndexArgument(argc, args, 1);
    if (index != ARRAY_INDEX_NONE) {
        // One mode is stored as given; the geometry draws an unknown one once.
        if (!ModeIndex(index)) return result;
        slice->tileModes[size_t(index)] = uint32_t(RValue_ToInt32(args[0]));
        slice->stale = true;
        return result;
    }
    if (args[0]->Kind() != VALUE_ARRAY) return result;
    const RefDynamicArrayOfRValue* array = args[0]->AsArray();
    // A null array counts as length 0 and so ends in the "too small" error below.
    const int32_t length = array != nullptr ? array->m_length : 0;
    if (length > 0 && array->m_items == nullptr) {
        Error_RaiseMessage("Invalid array passed to tilemode property");
        return result;
    }
    // Checked before the first write, so a short array leaves all five modes as they were. A
    // longer one is accepted and its extra elements are ignored.
    if (length < kModeCount) {
        PTError("Array passed to tilemode property is too small - should have %d elements", kModeCount);
        return result;
    }
    for (int i = 0; i < kModeCount; ++i) {
        const int32_t mode = RValue_ToInt32(&array->m_items[i]);
        // The unsigned comparison also catches negative modes, since -1 becomes 4294967295. Only
        // the bad element falls back to stretch; the others are kept as given.
        if (uint32_t(mode) > NINE_SLICE_HIDE) {
            g_ErrorConsole->Output(
                "Invalid mode (%d) passed to tilemode property in nineslice, defaulting to stretch mode\n", mode);
            slice->tileModes[size_t(i)] = NINE_SLICE_STRETCH;
        } else {
            slice->tileModes[size_t(i)] = uint32_t(mode);
        }
    }
    slice->stale = true;
    return result;
}

// Each row pairs a script property name with its getter and setter.
const AccessorClassRow kRows[] = {
    {"left", GetInset<&CNineSliceData::left>, SetInset<&CNineSliceData::left>},
    {"top", GetInset<&CNineSliceData::top>, SetInset<&CNineSliceData::top>},
    {"right", GetInset<&CNineSliceData::right>, SetInset<&CNineSliceData::right>},
    {"bottom", GetInset<&CNineSliceData::bottom>, SetInset<&CNineSliceData::bottom>},
    {"enabled", GetEnabled, SetEnabled},
    {"tilemode", GetTileMode, SetTileMode},
};

} // namespace

// Enters the object in the table, marks its kind and gives it the prototype that carries the
// accessors.
CNineSliceData::CNineSliceData()
{
    ObjectTable_Enter(this);
    m_kind = OBJECT_KIND_NINESLICE;
    // One shared prototype, made again whenever the root container is new.
    static RootHeldObject s_prototype;
    PTObjectBase* prototype = s_prototype.Get();
    // Noted before the call below, which receives the pointer's address and can fill it in;
    // afterwards a new prototype could not be told from one already held.
    const bool made = prototype == nullptr;
    InitAccessorClass(&prototype, "NineSlice", "NineSlicePrototype", kRows, int(std::size(kRows)));
    if (made) s_prototype.Hold(prototype);
}

// The kind is what makes the cast valid, as the constructor sets it on every settings object.
// Accessors called on null or on another kind of object get null here and leave their result
// undefined.
CNineSliceData* NineSlice_From(PTObjectBase* object)
{
    return object != nullptr && object->m_kind == OBJECT_KIND_NINESLICE ? static_cast<CNineSliceData*>(object)
                                                                        : nullptr;
}
