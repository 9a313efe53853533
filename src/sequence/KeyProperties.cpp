/*
 * Lets scripts read and change keyframe stores, keyframes and key data. KeyProperties_Rows hands
 * out one accessor table per script class, while a store gets its keyframes property as a member
 * object from KeyProperties_AddStoreMember. The handlers check self first, by object kind and for
 * key data by C++ class too, and give the result back as it came when the check fails. The
 * channels and events setters gather and check their whole input before they replace anything.
 * Setting a constant value or colour on a key drops its curve, so the constant takes effect.
 */
#include "sequence/KeyProperties.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/Array.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/GC.h"
#include "lib/AnimCurve.h"
#include "sequence/KeyData.h"
#include "sequence/KeyframeStore.h"
#include "sequence/PropertyAccess.h"
#include "sequence/Sequence.h"
#include "sequence/SequenceManager.h"

namespace {

using namespace sequence_properties;

// ---------------------------------------------------------------------------------------------
// Keyframe stores

RValue* StoreGetKeyframes(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    // The arguments are passed on whole, so GetKeyframes itself deals with an index and no scalar
    // check is made here.
    if (auto* store = As<CKeyframeStore>(self, OBJECT_KIND_KEYFRAME_STORE)) GetKeyframes(store, result, argc, args);
    return result;
}

RValue* StoreSetKeyframes(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    auto* store = As<CKeyframeStore>(self, OBJECT_KIND_KEYFRAME_STORE);
    // At least one argument is needed because the new value comes first. The text is the message
    // handed to the shared setter for this property.
    if (store != nullptr && argc >= 1) SetKeyframes(store, argc, args, "Track data is corrupted");
    return result;
}

// ---------------------------------------------------------------------------------------------
// Keyframes

#define KEYFRAME_SELF(position)                                                                                        \
    auto* keyframe = As<CKeyframe>(self, OBJECT_KIND_KEYFRAME);                                                        \
    if (keyframe == nullptr || argc < (position) || !ScalarAccess(argc, args, (position))) return result

// KEYFRAME_SELF declares keyframe and returns early on a wrong self, so the code after it can use
// the pointer without another test.
template <float CKeyframe::*Field>
RValue* KeyframeGetFloat(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    KEYFRAME_SELF(0);
    RValue_MakeReal(result, double(keyframe->*Field));
    return result;
}

// The keyframe keeps its place in its store whatever the new frame.
template <float CKeyframe::*Field>
RValue* KeyframeSetFloat(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    KEYFRAME_SELF(1);
    // Frames and lengths are f32, which holds every whole number exactly only up to 16777216.
    keyframe->*Field = ToFloat(RValue_ToReal(args[0]));
    return result;
}

template <bool CKeyframe::*Field>
RValue* KeyframeGetFlag(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    KEYFRAME_SELF(0);
    // Scripts get a real 1 or 0, not a boolean value.
    RValue_MakeReal(result, keyframe->*Field ? 1.0 : 0.0);
    return result;
}

template <bool CKeyframe::*Field>
RValue* KeyframeSetFlag(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    KEYFRAME_SELF(1);
    // Only the truth of the value is kept: a script that writes 5 reads back 1.
    keyframe->*Field = RValue_ToBool(args[0]);
    return result;
}

// Collects the keys in the order the channel map visits its slots, which need not be the order of
// their channel numbers. The vector is a copy of the pointers, so the caller may sort it without
// disturbing the map.
std::vector<PTObjectBase*> ChannelsInSlotOrder(const CKeyframe* keyframe)
{
    std::vector<PTObjectBase*> keys;
    keyframe->Channels().ForEach([&](int32_t, CTrackKeyBase* key) { keys.push_back(key); });
    return keys;
}

RValue* KeyframeGetChannels(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    auto* keyframe = As<CKeyframe>(self, OBJECT_KIND_KEYFRAME);
    if (keyframe == nullptr) return result;
    std::vector<PTObjectBase*> keys = ChannelsInSlotOrder(keyframe);
    const int64_t index = IndexArgument(argc, args, 0);
    // Read whole they come by channel (equal channels keep their slot order); at an index, in
    // slot order.
    if (!Indexed(index)) {
        // With slots holding channels 2, 0 and 1, a whole read gives 0, 1, 2, while index 0 gives
        // the key of channel 2. Equal channel numbers can occur because the channel property
        // changes a key without moving it in the map, so the sort has to be stable to give them a
        // fixed order.
        std::stable_sort(keys.begin(), keys.end(), [](PTObjectBase* a, PTObjectBase* b) {
            return static_cast<CTrackKeyBase*>(a)->m_channel < static_cast<CTrackKeyBase*>(b)->m_channel;
        });
    }
    GetList(result, keys, index);
    return result;
}

RValue* KeyframeSetChannels(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    auto* keyframe = As<CKeyframe>(self, OBJECT_KIND_KEYFRAME);
    if (keyframe == nullptr || argc < 1) return result;
    // The new value is args[0], so an index would be at position 1. Single elements are refused
    // before the value is looked at.
    if (Indexed(IndexArgument(argc, args, 1))) {
        Error_RaiseMessage("Can't currently set an individual element of the channels property");
        return result;
    }
    constexpr const char* kEntry = "Entry %d in array passed to channels property is not an keyframe channel";
    std::vector<PTObjectBase*> objects;
    if (!ReadObjects(args[0], OBJECT_KIND_KEY_DATA, "Invalid array passed to channels property", kEntry, &objects))
        return result;
    std::vector<CTrackKeyBase*> keys;
    for (size_t i = 0; i < objects.size(); ++i) {
        // The cast relies on ReadObjects having been asked for objects of the key data kind only.
        auto* key = static_cast<CTrackKeyBase*>(objects[i]);
        // Evaluation reads a keyframe's keys as its store's kind: a key of another kind would be
        // read as what it is not.
        if (key->Kind() != keyframe->Kind()) {
            PTError(kEntry, int(i));
            return result;
        }
        keys.push_back(key);
    }
    // Reached only when every entry has passed. If entry 1 of three has the wrong kind, the
    // message names entry 1 and the keyframe keeps its old channels.
    keyframe->ReplaceChannels(keys);
    return result;
}

const AccessorClassRow kKeyframeRows[] = {
    {"frame", KeyframeGetFloat<&CKeyframe::m_frame>, KeyframeSetFloat<&CKeyframe::m_frame>},
    {"length", KeyframeGetFloat<&CKeyframe::m_length>, KeyframeSetFloat<&CKeyframe::m_length>},
    {"stretch", KeyframeGetFlag<&CKeyframe::m_stretch>, KeyframeSetFlag<&CKeyframe::m_stretch>},
    {"disabled", KeyframeGetFlag<&CKeyframe::m_disabled>, KeyframeSetFlag<&CKeyframe::m_disabled>},
    {"channels", KeyframeGetChannels, KeyframeSetChannels},
};

// ---------------------------------------------------------------------------------------------
// Key data

// The key when self is key data of that class (a member read through a struct of another class
// finds none).
template <class Key>
Key* KeyOf(PTObjectBase* self)
{
    // As tests the object kind shared by all key data, then dynamic_cast tests the class; a null
    // from the first step passes through as null. Asking for CCurveTrackKey accepts both real and
    // colour keys, and asking for CTrackKeyBase accepts any key data, which is what the channel
    // row needs.
    return dynamic_cast<Key*>(As<CTrackKeyBase>(self, OBJECT_KIND_KEY_DATA));
}

// Every key-data class's members hold a key of that class (the prototype is the class's own).
#define KEY_SELF(Key, position)                                                                                        \
    Key* key = KeyOf<Key>(self);                                                                                       \
    if (key == nullptr || argc < (position) || !ScalarAccess(argc, args, (position))) return result

// Every int32 fits a double exactly, so no index or mode loses digits on the way to the script.
template <class Key, int32_t Key::*Field>
RValue* KeyGetInt(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    KEY_SELF(Key, 0);
    RValue_MakeReal(result, double(key->*Field));
    return result;
}

template <class Key, int32_t Key::*Field>
RValue* KeySetInt(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    KEY_SELF(Key, 1);
    // The number is stored as given, with no lookup. The curve and sequence setters differ: they
    // resolve what they are given and raise an error when it names nothing.
    key->*Field = RValue_ToInt32(args[0]);
    return result;
}

template <class Key, bool Key::*Field>
RValue* KeyGetFlag(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    KEY_SELF(Key, 0);
    // As with keyframe flags, the result is a real 1 or 0.
    RValue_MakeReal(result, key->*Field ? 1.0 : 0.0);
    return result;
}

template <class Key, bool Key::*Field>
RValue* KeySetFlag(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    KEY_SELF(Key, 1);
    // The flag keeps only whether the value converts to true, not the value itself.
    key->*Field = RValue_ToBool(args[0]);
    return result;
}

// A text member with its has-text flag: an unset one reads as a string without text.
template <class Key, std::string Key::*Text, bool Key::*Has>
RValue* KeyGetText(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    KEY_SELF(Key, 0);
    RValue_MakeString(result, key->*Has ? (key->*Text).c_str() : "");
    return result;
}

template <class Key, std::string Key::*Text, bool Key::*Has>
RValue* KeySetText(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    KEY_SELF(Key, 1);
    std::string text;
    // The text goes into a local first, so when no string can be had from the arguments the key
    // keeps its old text and flag.
    if (!StringValue(args, &text)) return result;
    key->*Text = std::move(text);
    // The text and its flag must change together, since KeyGetText ignores the text while the flag
    // is unset. An empty text set by a script still counts as set.
    key->*Has = true;
    return result;
}

// The key stays under its old channel in any keyframe's map.
constexpr auto kChannelRow = AccessorClassRow{"channel", KeyGetInt<CTrackKeyBase, &CTrackKeyBase::m_channel>,
                                              KeySetInt<CTrackKeyBase, &CTrackKeyBase::m_channel>};

// Makes the key a constant again. All three fields are reset because HasCurve() is true when
// either the index or the embedded pointer is set, and Curve() goes by the flag. Dropping a
// pointer adds no child, so no write barrier is needed.
void ClearCurve(CCurveTrackKey* key)
{
    key->m_curveIndex = -1;
    key->m_curveEmbedded = false;
    key->m_embeddedCurve = nullptr;
}

// A colour byte as a component: computed in double, rounded to f32, widened back.
double Component(uint32_t colour, int shift)
{
    // The byte 255 gives exactly 1, and 128 gives 128/255 rounded to f32. SetColour on eval nodes
    // uses the same steps for a packed colour, so equal bytes give equal components in both
    // places.
    return double(float(double((colour >> shift) & 0xFFu) / 255.0));
}

// A component as a colour byte: times 255 toward zero, held to 64 bits (NaN 0) before the low
// 8 bits, since a script may give any real.
uint32_t ColourByte(const RValue* value)
{
    // 0.5 gives 127.5 and so 127, and 1 gives 255. Values above 1 wrap instead of stopping at the
    // top: 1.5 gives 382, whose low 8 bits are 126.
    return uint32_t(uint64_t(Convert_ClampToInt64(RValue_ToReal(value) * 255.0)) & 0xFFu);
}

RValue* ColourKeyGet(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    // This getter accepts an index, so it finds the key directly instead of using KEY_SELF with
    // its scalar check.
    auto* key = KeyOf<CColorTrackKey>(self);
    if (key == nullptr) return result;
    // Alpha first, then red, green and blue.
    constexpr int kShifts[4] = {24, 0, 8, 16};
    const int64_t index = IndexArgument(argc, args, 0);
    // An index counts in the same alpha-first order as the whole array. For the colour 0x80FF4000,
    // index 0 shifts by 24 and gives 128/255, and index 3 shifts by 16 and gives blue, 1.
    if (Indexed(index)) {
        if (index < 0 || index > 3) {
            PTError("trying to access index %d from an array with 4 elements", int(index));
            return result;
        }
        RValue_MakeReal(result, Component(key->m_colour, kShifts[index]));
        return result;
    }
    RefDynamicArrayOfRValue* array = Array_Create();
    RValue_MakeArray(result, array);
    for (int shift : kShifts) {
        RValue element;
        RValue_MakeReal(&element, Component(key->m_colour, shift));
        ArrayObject_Push(array, &element);
    }
    return result;
}

RValue* ColourKeySet(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    KEY_SELF(CColorTrackKey, 1);
    const RValue* value = args[0];
    if (value->Kind() == VALUE_ARRAY) {
        const RefDynamicArrayOfRValue* array = value->AsArray();
        // The storage and the length are checked before any item is read, because the packing
        // below reads items 0 to 3 without further tests.
        if (array == nullptr || array->m_items == nullptr || array->m_length != 4) {
            Error_RaiseMessage("Invalid array passed to color property");
            return result;
        }
        const RValue* items = array->m_items;
        // Items come as alpha, red, green, blue and are packed with red lowest. The array {1, 0,
        // 0.5, 0} gives alpha 255 and green 127, so the word is 0xFF007F00.
        key->m_colour = ColourByte(&items[1]) | ColourByte(&items[2]) << 8 | ColourByte(&items[3]) << 16 |
                        ColourByte(&items[0]) << 24;
    } else {
        // A value that is not an array is taken as the packed word itself. The number 255 is
        // therefore full red with alpha 0, not an opaque colour.
        key->m_colour = uint32_t(RValue_ToInt32(value));
    }
    // Runs only after a colour was stored; a refused array returns earlier and leaves the curve in
    // place.
    ClearCurve(key);
    return result;
}

RValue* CurveKeyGet(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    auto* key = KeyOf<CCurveTrackKey>(self);
    if (key == nullptr || !ScalarAccess(argc, args, 0)) return result;
    // The embedded curve is used only when the flag is set and a curve is held; otherwise the
    // table slot decides. This differs from Curve(), which returns null when the flag is set
    // without an embedded curve.
    CAnimCurve* curve = key->m_curveEmbedded && key->m_embeddedCurve != nullptr ? key->m_embeddedCurve
                                                                                : AnimCurve_Get(key->m_curveIndex);
    MakeObjectOrNone(result, curve);
    return result;
}

// Limits what may name a curve slot. A string or a boolean is not converted to a number but falls
// through to the error in CurveKeySet.
bool IsNumber(const RValue* value)
{
    return value->Kind() == VALUE_REAL || value->Kind() == VALUE_INT32 || value->Kind() == VALUE_INT64;
}

// A curve object is kept by its table slot, or embedded when it has none; a number naming a
// filled slot of the curve table takes that curve; anything else raises.
RValue* CurveKeySet(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    auto* key = KeyOf<CCurveTrackKey>(self);
    if (key == nullptr || argc < 1 || !ScalarAccess(argc, args, 1)) return result;
    const RValue* value = args[0];
    // An object is tried before a number, and the cast relies on ObjectOf having been asked for
    // the curve kind.
    if (auto* curve = static_cast<CAnimCurve*>(ObjectOf(value, OBJECT_KIND_ANIMCURVE))) {
        key->m_curveIndex = curve->m_slotIndex;
        // A slot of -1 means the curve is not in the table, so the key must hold the pointer
        // itself. A curve in slot 7 is kept as index 7 with the flag off and no pointer.
        if (curve->m_slotIndex == -1) {
            key->m_curveEmbedded = true;
            key->SetEmbeddedCurve(curve);
        } else {
            key->m_curveEmbedded = false;
            key->m_embeddedCurve = nullptr;
            // The key stores only an index, but Mark reaches the curve through it. The curve is
            // thus a new child of the key, and the collector has to be told just as for a stored
            // pointer.
            GCWriteBarrier(key, curve);
        }
        return result;
    }
    CAnimCurve* named = IsNumber(value) ? AnimCurve_Get(Convert_ClampToInt32(RValue_ToReal(value))) : nullptr;
    // Nothing has been changed yet at this point, so a refused value leaves the key with the curve
    // it had.
    if (named == nullptr) {
        Error_RaiseMessage("Invalid curve passed to curve property of keyframe channel");
        return result;
    }
    key->m_curveIndex = named->m_slotIndex;
    key->m_curveEmbedded = false;
    key->m_embeddedCurve = nullptr;
    // As above, the barrier is needed although the key holds only the slot number.
    GCWriteBarrier(key, named);
    return result;
}

RValue* RealKeyGetValue(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    KEY_SELF(CRealTrackKey, 0);
    // Reads the stored constant even when the key has a curve, so this need not be the value the
    // key yields during playback.
    RValue_MakeReal(result, double(key->m_value));
    return result;
}

RValue* RealKeySetValue(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    KEY_SELF(CRealTrackKey, 1);
    key->m_value = ToFloat(RValue_ToReal(args[0]));
    // With a curve still set, HasCurve() would stay true and the key would not count as a
    // constant. CurveKeySet leaves m_value alone in turn, so the last constant can still be read
    // after a curve is set.
    ClearCurve(key);
    return result;
}

RValue* SequenceKeyGet(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    KEY_SELF(CSequenceTrackKey, 0);
    // The sequence is looked up at each read, so the script gets whatever the table holds at that
    // index now.
    MakeObjectOrNone(result, Sequence_Get(key->m_sequenceIndex));
    return result;
}

RValue* SequenceKeySet(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    KEY_SELF(CSequenceTrackKey, 1);
    // A sequence object is tried first, and only its index is kept. Anything else is read as a
    // table index, which must name an existing sequence or an error is raised and the key stays
    // unchanged.
    if (auto* sequence = static_cast<CSequence*>(ObjectOf(args[0], OBJECT_KIND_SEQUENCE))) {
        key->m_sequenceIndex = sequence->m_index;
        return result;
    }
    const CSequence* named = Sequence_Get(RValue_ToInt32(args[0]));
    if (named == nullptr) {
        Error_RaiseMessage("Invalid sequence passed to sequence property of keyframe channel");
        return result;
    }
    key->m_sequenceIndex = named->m_index;
    return result;
}

RValue* EventsGet(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    auto* key = KeyOf<CMessageEventKey>(self);
    if (key == nullptr) return result;
    const int64_t index = IndexArgument(argc, args, 0);
    const int count = int(key->m_events.size());
    if (Indexed(index)) {
        // The range is tested on the signed 64-bit index, before the cast to size_t would turn a
        // negative one into a huge position.
        if (index < 0 || index >= count) {
            PTError("Trying to access entry %d in an array with %d elements", int(index), count);
            return result;
        }
        RValue_MakeString(result, key->m_events[size_t(index)].c_str());
        return result;
    }
    RefDynamicArrayOfRValue* array = Array_Create();
    RValue_MakeArray(result, array);
    for (const std::string& event : key->m_events) {
        RValue element;
        RValue_MakeString(&element, event.c_str());
        ArrayObject_Push(array, &element);
        // A string value holds a reference to its text, so the local element is released after
        // each push. The reals pushed in ColourKeyGet need no such step.
        RValue_Free(&element);
    }
    return result;
}

RValue* EventsSet(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    auto* key = KeyOf<CMessageEventKey>(self);
    if (key == nullptr || argc < 1) return result;
    if (Indexed(IndexArgument(argc, args, 1))) {
        Error_RaiseMessage("Can't currently set an individual element of the events property");
        return result;
    }
    const RValue* value = args[0];
    // A value that is not an array is ignored without a message, and the old events stay.
    if (value->Kind() != VALUE_ARRAY || value->AsArray() == nullptr) return result;
    const RefDynamicArrayOfRValue* array = value->AsArray();
    // An array of length 0 may have no storage and passes this test; it then clears the event
    // list. Missing storage is an error only when the length says there are elements.
    if (array->m_length > 0 && array->m_items == nullptr) {
        Error_RaiseMessage("Invalid array passed to events property");
        return result;
    }
    // The names are gathered here first, so a bad entry leaves the key's own list whole. For {"a",
    // 3}, the message names entry 1 and neither string is stored.
    std::vector<std::string> events;
    for (int32_t i = 0; i < array->m_length; ++i) {
        const RValue& element = array->m_items[i];
        if (element.Kind() != VALUE_STRING) {
            PTError("Entry %d in array passed to events property is not a string", int(i));
            return result;
        }
        // A string value can carry a null pointer, from which a std::string must not be built, so
        // it becomes an empty name and keeps its place in the list.
        events.emplace_back(element.AsString() != nullptr ? element.AsString() : "");
    }
    key->m_events = std::move(events);
    return result;
}

// The alignment word: horizontal in the low byte, vertical in the next; a vertical write clears
// everything above it.
RValue* AlignmentVGet(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    KEY_SELF(CTextTrackKey, 0);
    // For the word 0x0201 this gives 2 and AlignmentHGet gives 1. Both return an int32 value,
    // whereas the other numeric getters here return reals.
    RValue_MakeInt32(result, key->m_alignment >> 8);
    return result;
}

RValue* AlignmentVSet(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    KEY_SELF(CTextTrackKey, 1);
    // The mask keeps the value within one byte, so -1 is stored as 255.
    const uint32_t vertical = uint32_t(RValue_ToInt32(args[0])) & 0xFFu;
    // Only the horizontal byte survives from the old word: writing 1 over 0x0201 gives 0x0101. The
    // work is done unsigned and converted back at the end.
    key->m_alignment = int32_t((uint32_t(key->m_alignment) & 0xFFu) | vertical << 8);
    return result;
}

RValue* AlignmentHGet(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    KEY_SELF(CTextTrackKey, 0);
    RValue_MakeInt32(result, key->m_alignment & 0xFF);
    return result;
}

RValue* AlignmentHSet(PTObjectBase* self, PTObjectBase*, RValue* result, int argc, RValue** args)
{
    KEY_SELF(CTextTrackKey, 1);
    // Without the mask, a value above 255 would spill into the vertical byte.
    const uint32_t horizontal = uint32_t(RValue_ToInt32(args[0])) & 0xFFu;
    // Everything above the low byte is kept: writing 0 over 0x0201 gives 0x0200, so the vertical
    // part does not move.
    key->m_alignment = int32_t((uint32_t(key->m_alignment) & ~0xFFu) | horizontal);
    return result;
}

// This table also serves moment event keys, which have no script class of their own and are given
// the plain key data one.
const AccessorClassRow kKeyDataRows[] = {kChannelRow};

// Each key data table stands alone and is handed out by itself, so the channel row is repeated at
// the head of every one. A table for a new class needs it too.
const AccessorClassRow kAudioKeyRows[] = {
    kChannelRow,
    {"soundIndex", KeyGetInt<CAudioTrackKey, &CAudioTrackKey::m_soundIndex>,
     KeySetInt<CAudioTrackKey, &CAudioTrackKey::m_soundIndex>},
    {"emitterIndex", KeyGetInt<CAudioTrackKey, &CAudioTrackKey::m_emitterIndex>,
     KeySetInt<CAudioTrackKey, &CAudioTrackKey::m_emitterIndex>},
    {"playbackMode", KeyGetInt<CAudioTrackKey, &CAudioTrackKey::m_playbackMode>,
     KeySetInt<CAudioTrackKey, &CAudioTrackKey::m_playbackMode>},
};

const AccessorClassRow kBoolKeyRows[] = {
    kChannelRow,
    {"value", KeyGetFlag<CBoolTrackKey, &CBoolTrackKey::m_value>, KeySetFlag<CBoolTrackKey, &CBoolTrackKey::m_value>},
};

// Both spellings lead to the same handlers. The curve handlers are shared with real keys, as they
// work on the common CCurveTrackKey base.
const AccessorClassRow kColourKeyRows[] = {
    kChannelRow,
    {"color", ColourKeyGet, ColourKeySet},
    {"colour", ColourKeyGet, ColourKeySet},
    {"curve", CurveKeyGet, CurveKeySet},
};

const AccessorClassRow kGraphicKeyRows[] = {
    kChannelRow,
    {"spriteIndex", KeyGetInt<CGraphicTrackKey, &CGraphicTrackKey::m_spriteIndex>,
     KeySetInt<CGraphicTrackKey, &CGraphicTrackKey::m_spriteIndex>},
};

const AccessorClassRow kInstanceKeyRows[] = {
    kChannelRow,
    {"objectIndex", KeyGetInt<CInstanceTrackKey, &CInstanceTrackKey::m_objectIndex>,
     KeySetInt<CInstanceTrackKey, &CInstanceTrackKey::m_objectIndex>},
};

const AccessorClassRow kMessageEventKeyRows[] = {
    kChannelRow,
    {"events", EventsGet, EventsSet},
};

// The value and curve rows affect each other: writing the value clears the curve, and writing a
// curve makes HasCurve() true while the stored value stays readable.
const AccessorClassRow kRealKeyRows[] = {
    kChannelRow,
    {"value", RealKeyGetValue, RealKeySetValue},
    {"curve", CurveKeyGet, CurveKeySet},
};

const AccessorClassRow kSequenceKeyRows[] = {
    kChannelRow,
    {"sequence", SequenceKeyGet, SequenceKeySet},
};

const AccessorClassRow kSpriteFramesKeyRows[] = {
    kChannelRow,
    {"imageIndex", KeyGetInt<CSpriteFramesTrackKey, &CSpriteFramesTrackKey::m_imageIndex>,
     KeySetInt<CSpriteFramesTrackKey, &CSpriteFramesTrackKey::m_imageIndex>},
};

const AccessorClassRow kStringKeyRows[] = {
    kChannelRow,
    {"value", KeyGetText<CStringTrackKey, &CStringTrackKey::m_value, &CStringTrackKey::m_hasValue>,
     KeySetText<CStringTrackKey, &CStringTrackKey::m_value, &CStringTrackKey::m_hasValue>},
};

// The two alignment rows share the one m_alignment word, each working on its own byte.
const AccessorClassRow kTextKeyRows[] = {
    kChannelRow,
    {"text", KeyGetText<CTextTrackKey, &CTextTrackKey::m_text, &CTextTrackKey::m_hasText>,
     KeySetText<CTextTrackKey, &CTextTrackKey::m_text, &CTextTrackKey::m_hasText>},
    {"wrap", KeyGetFlag<CTextTrackKey, &CTextTrackKey::m_wrap>, KeySetFlag<CTextTrackKey, &CTextTrackKey::m_wrap>},
    {"alignmentV", AlignmentVGet, AlignmentVSet},
    {"alignmentH", AlignmentHGet, AlignmentHSet},
    {"fontIndex", KeyGetInt<CTextTrackKey, &CTextTrackKey::m_fontIndex>,
     KeySetInt<CTextTrackKey, &CTextTrackKey::m_fontIndex>},
};

// The array is taken by reference, so its length is deduced at compile time and the count follows
// when rows are added. A plain pointer would not match this parameter.
template <size_t N>
const AccessorClassRow* Rows(const AccessorClassRow (&rows)[N], int* count)
{
    *count = int(N);
    return rows;
}

} // namespace

const AccessorClassRow* KeyProperties_Rows(SequenceScriptClass which, int* count)
{
    switch (which) {
    case SequenceScriptClass::Keyframe:
        return Rows(kKeyframeRows, count);
    case SequenceScriptClass::KeyData:
        return Rows(kKeyDataRows, count);
    case SequenceScriptClass::AudioKeyData:
        return Rows(kAudioKeyRows, count);
    case SequenceScriptClass::BoolKeyData:
        return Rows(kBoolKeyRows, count);
    case SequenceScriptClass::ColourKeyData:
        return Rows(kColourKeyRows, count);
    case SequenceScriptClass::GraphicKeyData:
        return Rows(kGraphicKeyRows, count);
    case SequenceScriptClass::InstanceKeyData:
        return Rows(kInstanceKeyRows, count);
    case SequenceScriptClass::MessageEventKeyData:
        return Rows(kMessageEventKeyRows, count);
    case SequenceScriptClass::RealKeyData:
        return Rows(kRealKeyRows, count);
    case SequenceScriptClass::SequenceKeyData:
        return Rows(kSequenceKeyRows, count);
    case SequenceScriptClass::SpriteFramesKeyData:
        return Rows(kSpriteFramesKeyRows, count);
    case SequenceScriptClass::StringKeyData:
        return Rows(kStringKeyRows, count);
    case SequenceScriptClass::TextKeyData:
        return Rows(kTextKeyRows, count);
    default:
        *count = 0;
        // Script classes without a table here give null and a count of 0, so a caller that goes by
        // the count reads no rows.
        return nullptr;
    }
}

void KeyProperties_AddStoreMember(PTObjectBase* store)
{
    // The property is added to the given object itself and not through a row table, so an object
    // that this was not called for does not get it from here.
    store->AddObject("keyframes", MakePropertyObject(nullptr, StoreGetKeyframes, StoreSetKeyframes), 0);
}
