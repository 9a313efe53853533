/*
 * Lets scripts read and write curves, channels and points as if they were plain structs.
 * Installing an object matches its kind to a class table and hands over that class's shared
 * prototype, whose rows pair each property name with a getter and a setter. An access then lands
 * in one of these functions, which checks the kind of self, then the index, and only then touches
 * the object. Child lists are handed out as fresh arrays of the live child objects and can be
 * replaced only as a whole. Setters that store something end by marking their object changed, and
 * they leave result as it was.
 */
#include "lib/AnimCurveProperties.h"

#include <cmath>
#include <limits>
#include <vector>

#include "core/Array.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/ObjectContainer.h"
#include "core/RValue.h"
#include "core/ValueText.h"
#include "lib/AnimCurve.h"

// Getters receive the index they were read with as their one argument, setters the value and
// then the index; ARRAY_INDEX_NONE when the property is read or written as a whole. A property
// runs on the reader's self, which is an object of the class whose prototype holds it.

namespace {

// Raised for the properties that hold one value; channels and points accept an index when read and
// have their own message for an indexed write.
constexpr const char* kNotAnArray = "trying to index a property which is not an array";

// Position is 0 for getters and 1 for setters, since a setter's value comes first. A missing
// argument, a null one or a kind that is not a number all count as no index, so such a call acts
// on the whole property.
int64_t IndexArgument(int argc, RValue** args, int position)
{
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

// Negative numbers other than ARRAY_INDEX_NONE still count as an index, which is why GetChildren
// has to test for them.
bool Indexed(int64_t index)
{
    return index != ARRAY_INDEX_NONE;
}

// A scalar property read or written with an index raises; true when it may go on.
bool ScalarAccess(int argc, RValue** args, int position)
{
    if (!Indexed(IndexArgument(argc, args, position))) return true;
    Error_RaiseMessage(kNotAnArray);
    return false;
}

// The kind tag is what makes the static_cast valid, so T and kind must belong together at every
// call. A null self or another kind gives null, and the callers then return without raising.
template <class T>
T* As(PTObjectBase* self, int32_t kind)
{
    return self != nullptr && self->m_kind == kind ? static_cast<T*>(self) : nullptr;
}

// A real as f32: beyond the float range it becomes an infinity (never an undefined conversion).
float ToFloat(double value)
{
    // Every float is exact as a double, so the limits compare without rounding: 1e39 becomes
    // infinity and -1e39 minus infinity. NaN fails both tests and stays NaN through the final
    // cast.
    constexpr double kMax = std::numeric_limits<float>::max();
    if (value > kMax) return std::numeric_limits<float>::infinity();
    if (value < -kMax) return -std::numeric_limits<float>::infinity();
    return float(value);
}

// A string value with a null pointer becomes empty text, because a std::string must not be built
// from null. Other kinds are turned into text, so a number can be assigned as a name.
std::string TextOf(const RValue* value)
{
    if (value->Kind() == VALUE_STRING) return value->AsString() != nullptr ? value->AsString() : "";
    return ValueText_Get(value);
}

// The flag decides, not the text: without it the script reads an empty string whatever name
// contains. A script therefore can't tell an unnamed object from one named with an empty string.
void MakeName(RValue* result, bool hasName, const std::string& name)
{
    RValue_MakeString(result, hasName ? name.c_str() : "");
}

// The children as an array of structs, or with an index the one child.
template <class Child>
void GetChildren(RValue* result, const std::vector<Child*>& children, int64_t index)
{
    if (Indexed(index)) {
        // The negative test comes first because the cast to unsigned is only meaningful after it.
        // With 3 children, indices 0 to 2 pass, while 3 and -5 raise and leave result unset here.
        if (index < 0 || uint64_t(index) >= children.size())
            return PTError("Trying to access entry %lld in an array with %d elements", static_cast<long long>(index),
                           int(children.size()));
        RValue_MakeObject(result, children[size_t(index)]);
        return;
    }
    // The array is new on each read, so pushing to it in a script does not alter the owner's list;
    // the changed array has to be assigned back. The elements refer to the children themselves, so
    // editing one does reach the owner. No children gives an empty array.
    RefDynamicArrayOfRValue* array = Array_Create();
    RValue_MakeArray(result, array);
    for (Child* child : children) {
        RValue element;
        RValue_MakeObject(&element, child);
        ArrayObject_Push(array, &element);
    }
}

// The new children from a whole array; false (nothing changed) for a value that is not an array
// with elements, or when an element is not a struct of the child's kind.
template <class Child>
bool ReadChildren(const RValue* value, int32_t kind, const char* message, std::vector<Child*>* out)
{
    // The kind is tested before the value is read as an array. This refusal is silent, unlike a
    // wrong element, which raises with its position.
    if (value->Kind() != VALUE_ARRAY || value->AsArray() == nullptr || value->AsArray()->m_items == nullptr)
        return false;
    const RefDynamicArrayOfRValue* array = value->AsArray();
    // Collected in a local list so that out is replaced only once every element has passed. For a
    // channel followed by the number 5, entry 1 raises and the channel already collected is
    // dropped. The same child appearing twice is accepted.
    std::vector<Child*> children;
    for (int32_t i = 0; i < array->m_length; ++i) {
        const RValue& element = array->m_items[i];
        PTObjectBase* object = element.Kind() == VALUE_OBJECT ? element.AsObject() : nullptr;
        if (object == nullptr || object->m_kind != kind) {
            // The message is used as the format string, so each caller's text must contain exactly
            // one %d for the position.
            PTError(message, int(i));
            return false;
        }
        children.push_back(static_cast<Child*>(object));
    }
    *out = std::move(children);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Curves

RValue* CurveGetName(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    CAnimCurve* curve = As<CAnimCurve>(self, OBJECT_KIND_ANIMCURVE);
    if (curve != nullptr && ScalarAccess(argc, args, 0)) MakeName(result, curve->m_hasName, curve->m_name);
    return result;
}

RValue* CurveSetName(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    CAnimCurve* curve = As<CAnimCurve>(self, OBJECT_KIND_ANIMCURVE);
    // The argument count is tested before args[0] is read, and the index before the name is
    // stored, so an indexed write raises and changes nothing.
    if (curve == nullptr || argc < 1 || !ScalarAccess(argc, args, 1)) return result;
    AnimCurve_SetName(curve, TextOf(args[0]));
    curve->HasChangedSince(curve->m_version);
    curve->MarkChanged();
    return result;
}

RValue* CurveGetChannels(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    if (CAnimCurve* curve = As<CAnimCurve>(self, OBJECT_KIND_ANIMCURVE))
        GetChildren(result, curve->Channels(), IndexArgument(argc, args, 0));
    return result;
}

RValue* CurveSetChannels(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    CAnimCurve* curve = As<CAnimCurve>(self, OBJECT_KIND_ANIMCURVE);
    if (curve == nullptr || argc < 1) return result;
    // An index is refused before the value is looked at, so the list is never partly replaced.
    if (Indexed(IndexArgument(argc, args, 1))) {
        Error_RaiseMessage("Can't currently set an individual element of the channels property");
        return result;
    }
    std::vector<CAnimCurveChannel*> channels;
    if (!ReadChildren(args[0], OBJECT_KIND_ANIMCURVE_CHANNEL,
                      "Entry %d in array passed to channels property is not an animation curve channel", &channels))
        return result;
    // Reached only with a fully checked list, whose vector is moved into the curve; channels must
    // not be used afterwards.
    curve->SetChannels(std::move(channels));
    curve->HasChangedSince(curve->m_version);
    curve->MarkChanged();
    return result;
}

// ---------------------------------------------------------------------------------------------
// Channels

RValue* ChannelGetName(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    CAnimCurveChannel* channel = As<CAnimCurveChannel>(self, OBJECT_KIND_ANIMCURVE_CHANNEL);
    if (channel != nullptr && ScalarAccess(argc, args, 0)) MakeName(result, channel->m_hasName, channel->m_name);
    return result;
}

RValue* ChannelSetName(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    CAnimCurveChannel* channel = As<CAnimCurveChannel>(self, OBJECT_KIND_ANIMCURVE_CHANNEL);
    if (channel == nullptr || argc < 1 || !ScalarAccess(argc, args, 1)) return result;
    channel->m_name = TextOf(args[0]);
    // Set even when the text is empty, so a channel once named through here stays named.
    channel->m_hasName = true;
    // Unlike type, iterations and points, a new name does not discard the bake; it is only redone
    // if the channel already reports that it needs it.
    if (channel->NeedsRebake()) channel->Bake();
    channel->MarkChanged();
    return result;
}

RValue* ChannelGetType(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    CAnimCurveChannel* channel = As<CAnimCurveChannel>(self, OBJECT_KIND_ANIMCURVE_CHANNEL);
    if (channel != nullptr && ScalarAccess(argc, args, 0)) RValue_MakeReal(result, double(channel->m_type));
    return result;
}

RValue* ChannelGetIterations(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    CAnimCurveChannel* channel = As<CAnimCurveChannel>(self, OBJECT_KIND_ANIMCURVE_CHANNEL);
    if (channel != nullptr && ScalarAccess(argc, args, 0)) RValue_MakeReal(result, double(channel->m_iterations));
    return result;
}

// Type and iterations: an int32 of the value; the bake is thrown away.
template <bool IsType>
RValue* ChannelSetNumber(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    CAnimCurveChannel* channel = As<CAnimCurveChannel>(self, OBJECT_KIND_ANIMCURVE_CHANNEL);
    if (channel == nullptr || argc < 1 || !ScalarAccess(argc, args, 1)) return result;
    // Converted once for both properties, with no range check here. For the type, the cast below
    // wraps negative numbers: -1 becomes 4294967295.
    const int32_t number = RValue_ToInt32(args[0]);
    if (IsType) {
        channel->m_type = uint32_t(number);
    } else {
        channel->m_iterations = number;
    }
    // The old bake was computed from the previous settings, so it must go whenever either number
    // is written, even if the value is the same.
    channel->ClearBake();
    channel->MarkChanged();
    return result;
}

RValue* ChannelGetPoints(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    if (CAnimCurveChannel* channel = As<CAnimCurveChannel>(self, OBJECT_KIND_ANIMCURVE_CHANNEL))
        GetChildren(result, channel->Points(), IndexArgument(argc, args, 0));
    return result;
}

RValue* ChannelSetPoints(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    CAnimCurveChannel* channel = As<CAnimCurveChannel>(self, OBJECT_KIND_ANIMCURVE_CHANNEL);
    if (channel == nullptr || argc < 1) return result;
    if (Indexed(IndexArgument(argc, args, 1))) {
        Error_RaiseMessage("Can't currently set an individual element of the points property");
        return result;
    }
    std::vector<CCurvePoint*> points;
    if (!ReadChildren(args[0], OBJECT_KIND_ANIMCURVE_POINT,
                      "Entry %d in array passed to points property is not a point", &points))
        return result;
    // The list is stored before the bake is cleared, and a refused array returns earlier, so a
    // failed assignment keeps both the old points and their bake.
    channel->SetPoints(std::move(points));
    channel->ClearBake();
    channel->MarkChanged();
    return result;
}

// ---------------------------------------------------------------------------------------------
// Points

template <float CCurvePoint::*Field>
RValue* PointGet(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    CCurvePoint* point = As<CCurvePoint>(self, OBJECT_KIND_ANIMCURVE_POINT);
    if (point != nullptr && ScalarAccess(argc, args, 0)) RValue_MakeReal(result, double(point->*Field));
    return result;
}

// The member pointer is a template argument, so each field gets its own plain function that fits a
// table row. A script real is narrowed to float, so 0.1 reads back as the nearest float, not
// exactly 0.1.
template <float CCurvePoint::*Field>
RValue* PointSet(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    CCurvePoint* point = As<CCurvePoint>(self, OBJECT_KIND_ANIMCURVE_POINT);
    if (point == nullptr || argc < 1 || !ScalarAccess(argc, args, 1)) return result;
    point->*Field = ToFloat(RValue_ToReal(args[0]));
    point->MarkChanged();
    return result;
}

// Each row is the script name, then the getter, then the setter; swapping the two functions would
// still compile, as they share one signature.
const AccessorClassRow kCurveRows[] = {
    {"name", CurveGetName, CurveSetName},
    {"channels", CurveGetChannels, CurveSetChannels},
};

const AccessorClassRow kChannelRows[] = {
    {"name", ChannelGetName, ChannelSetName},
    {"type", ChannelGetType, ChannelSetNumber<true>},
    {"iterations", ChannelGetIterations, ChannelSetNumber<false>},
    {"points", ChannelGetPoints, ChannelSetPoints},
};

const AccessorClassRow kPointRows[] = {
    {"posx", PointGet<&CCurvePoint::m_posx>, PointSet<&CCurvePoint::m_posx>},
    {"value", PointGet<&CCurvePoint::m_value>, PointSet<&CCurvePoint::m_value>},
};

// Ties an object kind to its script names and its rows. The row count is stored because the array
// decays to a pointer here.
struct ScriptClass {
    int32_t kind;
    const char* name;
    const char* prototypeName;
    const AccessorClassRow* rows;
    int rowCount;
};

// A position in this table is also the position of the class's prototype in
// AnimCurveProperties_Install, and each kind should appear once, since the search there stops at
// the first match.
const ScriptClass kClasses[] = {
    {OBJECT_KIND_ANIMCURVE, "AnimationCurve", "AnimationCurvePrototype", kCurveRows, int(std::size(kCurveRows))},
    {OBJECT_KIND_ANIMCURVE_CHANNEL, "AnimationCurveChannel", "AnimationCurveChannelPrototype", kChannelRows,
     int(std::size(kChannelRows))},
    {OBJECT_KIND_ANIMCURVE_POINT, "CurvePoint", "CurvePointPrototype", kPointRows, int(std::size(kPointRows))},
};

} // namespace

// An object whose kind is not in the table is left alone without an error.
void AnimCurveProperties_Install(CSequenceBaseClass* object)
{
    // One shared prototype per class, made again whenever the root container is new.
    static RootHeldObject s_prototypes[std::size(kClasses)];
    for (size_t i = 0; i < std::size(kClasses); ++i) {
        const ScriptClass& c = kClasses[i];
        if (c.kind != object->m_kind) continue;
        PTObjectBase* prototype = s_prototypes[i].Get();
        // Noted before the call, because InitAccessorClass takes the pointer by address and can
        // fill it in. Testing afterwards could not tell a new prototype from a held one, and only
        // a new one has to be stored for later objects.
        const bool made = prototype == nullptr;
        object->InitAccessorClass(&prototype, c.name, c.prototypeName, c.rows, c.rowCount);
        if (made) s_prototypes[i].Hold(prototype);
        return;
    }
}
