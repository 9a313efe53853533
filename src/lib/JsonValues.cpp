#include "lib/JsonValues.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Array.h"
#include "core/Assert.h"
#include "core/Convert.h"
#include "core/GC.h"
#include "core/MemberFetch.h"
#include "core/Members.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "core/ValueText.h"
#include "core/VariableMap.h"
#include "core/VariableNames.h"
#include "lib/DsList.h"
#include "lib/DsMap.h"
#include "lib/DsTable.h"
#include "lib/JsonObject.h"
#include "lib/JsonPlainReader.h"
#include "lib/JsonTokener.h"
#include "platform/Mutex.h"

// The writer walks values recursively, one level of C++ stack per JSON level; the depth limit
// (the parser's own) keeps that bounded whatever nesting a script builds. Containers already
// being written are found in the runtime's recursion-guard set, the same set that value-to-text
// conversion uses, so that a map key turned into text inside a conversion keeps the guard of
// the conversion around it.
//
// The readers make nested maps and lists before the structure that holds them (post-order), so
// that a structure is entered in its table only once it is complete: its index is always higher
// than those of the structures inside it.
//
// json_parse and json_stringify used to go through the library's tree: a parse made a node for
// every value (an object's member table alone is 512 zeroed bytes), copied every key and text,
// converted the tree member by member and freed it; a stringify built a tree again and printed
// it. They now go between text and values directly: the parser's state machine hands its values
// to a builder of runner values (ValueBuilder), and the writer (TextWriter) prints with the
// serialiser's own number and escape routines. Both keep what the tree gave: a key met twice
// keeps its last value and moves to the end of the order, a struct's members are added in that
// order, and an array takes its elements from the last one down. A member's name takes its
// variable id as soon as its value is complete, which numbers new names as converting the tree
// member by member did (a nested struct's names after the members before it, before its own
// member's name); each value moves into its container without a copy, and short texts that
// recur in a document share one string holder.

namespace {

constexpr char kInt64Prefix[] = "@i64@";
constexpr char kInt64Suffix[] = "$i64$";
constexpr size_t kInt64FormMinLength = 11;
constexpr const char* kStructClassName = "___struct___";

// A value below this depth may still be a container with members of its own.
bool ContainerFits(int32_t depth)
{
    return depth < JSON_MAX_DEPTH - 1;
}

bool IsMethod(const RValue* value)
{
    return value->Kind() == VALUE_OBJECT && value->AsObject() && value->AsObject()->m_kind == OBJECT_KIND_SCRIPTREF;
}

// The structure index that a marked value carries, or -1.
int32_t MarkedIndex(const RValue* value)
{
    switch (value->Kind()) {
    case VALUE_REAL: {
        const double d = value->AsReal();
        return std::isfinite(d) && d >= 0 && d < 2147483648.0 ? int32_t(d) : -1;
    }
    case VALUE_INT32:
        return value->AsInt32();
    case VALUE_INT64: {
        const int64_t n = value->AsInt64();
        return n >= 0 && n <= INT32_MAX ? int32_t(n) : -1;
    }
    default:
        return -1;
    }
}

CDS_List* ListAt(int32_t index)
{
    int32_t length = 0;
    CDS_List* const* lists = DsList_GetTable(&length);
    return index >= 0 && index < length ? lists[index] : nullptr;
}

json_object* Int64ToJson(int64_t n)
{
    if (n >= -2147483647 && n <= 2147483646) return json_object_new_int(int32_t(n));
    // Only a double that converts back to the same integer carries it exactly.
    const double d = double(n);
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && int64_t(d) == n) return json_object_new_double(d);
    char text[40] = "@i64@";
    char* end = std::to_chars(text + 5, text + sizeof text - 6, uint64_t(n), 16).ptr;
    std::memcpy(end, kInt64Suffix, sizeof kInt64Suffix);
    return json_object_new_string(text);
}

class Writer {
public:
    json_object* Value(const RValue* value, int32_t depth);
    json_object* Map(CDS_Map* map, int32_t depth);
    json_object* List(CDS_List* list, int32_t depth);
    json_object* Array(RefDynamicArrayOfRValue* array, int32_t depth);
    json_object* Struct(PTObjectBase* object, int32_t depth);
};

json_object* Writer::Value(const RValue* value, int32_t depth)
{
    if (value->kind & DS_MARK_MAP) {
        CDS_Map* map = GetDsMapByIndex(MarkedIndex(value));
        if (!map || !ContainerFits(depth) || VisitedSet_Contains(map)) return nullptr;
        VisitedScope visit(map);
        return Map(map, depth);
    }
    if (value->kind & DS_MARK_LIST) {
        CDS_List* list = ListAt(MarkedIndex(value));
        if (!list || !ContainerFits(depth) || VisitedSet_Contains(list)) return nullptr;
        VisitedScope visit(list);
        return List(list, depth);
    }
    switch (value->Kind()) {
    case VALUE_REAL:
        return json_object_new_double(value->AsReal());
    case VALUE_INT32:
    case VALUE_REF:
        return json_object_new_int(value->AsInt32());
    case VALUE_INT64:
        return Int64ToJson(value->AsInt64());
    case VALUE_BOOL:
        return json_object_new_boolean(value->AsBool()); // NaN counts as true
    case VALUE_STRING: {
        const char* text = Convert_StringText(value);
        return json_object_new_string(text ? text : "");
    }
    case VALUE_ARRAY: {
        RefDynamicArrayOfRValue* array = value->AsArray();
        if (!array || !ContainerFits(depth) || VisitedSet_Contains(array)) return nullptr;
        VisitedScope visit(array);
        return Array(array, depth);
    }
    case VALUE_UNDEFINED:
        return json_object_new_null();
    case VALUE_PTR: {
        if (!value->AsPtr()) return json_object_new_null();
        char text[32];
        std::snprintf(text, sizeof text, "%p", value->AsPtr());
        return json_object_new_string(text);
    }
    case VALUE_OBJECT: {
        PTObjectBase* object = value->AsObject();
        if (!object || !ContainerFits(depth) || VisitedSet_Contains(object)) return nullptr;
        VisitedScope visit(object);
        return Struct(object, depth);
    }
    default:
        return nullptr;
    }
}

json_object* Writer::Map(CDS_Map* map, int32_t depth)
{
    // Keys turned into text must not empty the guard set of this conversion.
    ValueTextConversionScope conversion;
    json_object* object = json_object_new_object();
    for (DsMapNode* node = map->First(); node; node = map->Next(node)) {
        const char* text = node->key.Kind() == VALUE_STRING ? Convert_StringText(&node->key) : nullptr;
        const std::string key = text ? std::string(text) : ValueText_Get(&node->key);
        json_object_object_add(object, key.c_str(), Value(&node->value, depth + 1));
    }
    return object;
}

json_object* Writer::List(CDS_List* list, int32_t depth)
{
    json_object* array = json_object_new_array();
    for (int32_t i = 0; i < list->Size(); ++i) json_object_array_add(array, Value(list->GetPtr(i), depth + 1));
    return array;
}

json_object* Writer::Array(RefDynamicArrayOfRValue* source, int32_t depth)
{
    json_object* array = json_object_new_array();
    for (int32_t i = 0; i < source->m_length; ++i) json_object_array_add(array, Value(&source->m_items[i], depth + 1));
    return array;
}

json_object* Writer::Struct(PTObjectBase* source, int32_t depth)
{
    json_object* object = json_object_new_object();
    VariableMap_ForEach(source->m_variables, [&](int32_t id, const RValue* member) {
        if (member->Kind() == VALUE_UNSET || IsMethod(member)) return;
        json_object_object_add(object, Code_Variable_GetName(source, id), Value(member, depth + 1));
    });
    return object;
}

struct TreePut {
    void operator()(json_object* tree) const { json_object_put(tree); }
};
using JsonTree = std::unique_ptr<json_object, TreePut>;

// Converted values waiting to go into a structure that is made once they are all ready.
struct PendingValue {
    std::string key;
    RValue value;
    uint32_t mark;
};

class PendingValues {
public:
    PendingValues() = default;
    ~PendingValues()
    {
        for (PendingValue& pending : m_values) RValue_Free(&pending.value);
    }
    PendingValues(const PendingValues&) = delete;
    PendingValues& operator=(const PendingValues&) = delete;

    // Converts one JSON value as the map and list readers store it; false after a raise.
    bool Add(const char* key, json_object* value, bool nullIsUndefined)
    {
        PendingValue& pending = m_values.emplace_back(PendingValue{key ? key : "", {}, 0});
        RValue_MakeUndefined(&pending.value);
        switch (json_object_get_type(value)) {
        case json_type_object:
            pending.mark = DS_MARK_MAP;
            RValue_MakeReal(&pending.value, JsonObjectToDsMap(value));
            break;
        case json_type_array:
            pending.mark = DS_MARK_LIST;
            RValue_MakeReal(&pending.value, JsonArrayToDsList(value, nullptr));
            break;
        case json_type_null:
            if (!nullIsUndefined) RValue_MakePtr(&pending.value, nullptr);
            return true;
        default:
            JsonScalarToValue(value, &pending.value);
            return true;
        }
        return pending.value.AsReal() >= 0;
    }

    std::vector<PendingValue>& Values() { return m_values; }

private:
    std::vector<PendingValue> m_values;
};

void MarkValue(RValue* value, uint32_t mark)
{
    value->kind |= mark;
}

// "%llx" as a scan reads it: white space, a sign, an optional 0x, then hexadecimal digits.
uint64_t ScanHex(const char* text, const char* end)
{
    while (text < end && (*text == ' ' || (*text >= '\t' && *text <= '\r'))) ++text;
    bool negative = false;
    if (text < end && (*text == '+' || *text == '-')) negative = *text++ == '-';
    if (end - text > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
        std::isxdigit(static_cast<unsigned char>(text[2])))
        text += 2;
    uint64_t value = 0;
    auto r = std::from_chars(text, end, value, 16);
    if (r.ec == std::errc::result_out_of_range) value = UINT64_MAX;
    return negative ? uint64_t(0) - value : value;
}

// ---- json_parse: runner values as the parser reads them ----

// The positions of the members to keep when a key may occur more than once: the last one of
// each key, in order. Into the caller's buffer, which a parse reuses for every struct.
template <class KeyAt>
void LastOfEachKey(size_t count, KeyAt keyAt, std::vector<size_t>* kept)
{
    kept->clear();
    constexpr size_t kSmall = 16;
    if (count <= kSmall) {
        for (size_t i = 0; i < count; ++i) {
            bool later = false;
            for (size_t j = i + 1; j < count && !later; ++j) later = keyAt(j) == keyAt(i);
            if (!later) kept->push_back(i);
        }
        return;
    }
    std::unordered_map<decltype(keyAt(0)), size_t> last;
    last.reserve(count);
    for (size_t i = 0; i < count; ++i) last[keyAt(i)] = i;
    for (size_t i = 0; i < count; ++i)
        if (last[keyAt(i)] == i) kept->push_back(i);
}

// Values made as the parser reads them. The parser works depth-first, so the value it adds to a
// container is always the one made last: values wait on a stack, and an open container collects
// its members and elements until it closes, when its struct or array is made from them.
class ValueBuilder final : public JsonBuilder {
public:
    ValueBuilder() = default;
    ~ValueBuilder() override
    {
        Reset();
        ForgetSharedTexts();
    }
    ValueBuilder(const ValueBuilder&) = delete;
    ValueBuilder& operator=(const ValueBuilder&) = delete;

    // The finished top-level value, handed over to the caller.
    RValue Take(Value value)
    {
        TWL_ASSERT(!IsOpen(value) && value + 1 == m_items.size(), "the result is the last value made");
        RValue taken = m_items.back().value;
        m_items.pop_back();
        return taken;
    }

    Value Null() override
    {
        RValue value;
        RValue_MakePtr(&value, nullptr);
        return Push(value);
    }
    Value Boolean(bool flag) override { return PushReal(flag ? 1.0 : 0.0); }
    Value Number(const char* text, size_t length, bool isDouble, bool* ok) override
    {
        double number;
        bool isInt32;
        *ok = Json_ReadNumber(text, length, isDouble, &number, &isInt32);
        return *ok ? PushReal(number) : 0;
    }
    Value String(const char* text, size_t length) override
    {
        RValue value;
        int64_t number;
        if (Json_ReadInt64Text(text, length, &number)) {
            RValue_MakeInt64(&value, number);
            return Push(value);
        }
        if (length > kSharedLength) {
            RValue_MakeUndefined(&value);
            RValue_SetStringBytes(&value, text, length);
            return Push(value);
        }
        // Short texts recur (a document's words, flags, names): a text met lately shares the
        // holder made for it, one reference more, rather than a new copy.
        if (m_sharedTexts.empty()) m_sharedTexts.resize(kSharedSlots);
        SharedText& shared = m_sharedTexts[SharedSlot(text, length)];
        if (shared.length != length || std::memcmp(shared.value.AsString(), text, length) != 0) {
            RValue_Free(&shared.value);
            RValue_MakeUndefined(&shared.value);
            RValue_SetStringBytes(&shared.value, text, length);
            shared.length = length;
        }
        RValue_CopyWithRef(&value, &shared.value);
        return Push(value);
    }
    Value Object() override { return Open(true); }
    Value Array() override { return Open(false); }
    void AddMember(Value object, const char* name, size_t length, Value value) override
    {
        TWL_ASSERT(IsOpen(object) && FrameOf(object) + 1 == m_frames.size(), "members go to the open container");
        TWL_ASSERT(!IsOpen(value) && value + 1 == m_items.size(), "the value added is the last one made");
        // The value is already the container's last item. The name takes its variable id now,
        // once its value is complete, as a conversion that adds each member after converting
        // its value numbers new names.
        m_items.back().id = KeyId(value - m_frames.back().firstItem, std::string_view(name, length));
    }
    void AddElement(Value array, Value value) override
    {
        TWL_ASSERT(IsOpen(array) && FrameOf(array) + 1 == m_frames.size(), "elements go to the open container");
        TWL_ASSERT(!IsOpen(value) && value + 1 == m_items.size(), "the value added is the last one made");
        (void)array;
        (void)value; // already the container's last item
    }
    Value Close(Value value) override
    {
        if (!IsOpen(value)) return value;
        TWL_ASSERT(FrameOf(value) + 1 == m_frames.size(), "containers close innermost first");
        const Frame frame = m_frames.back();
        m_frames.pop_back();
        RValue made;
        RValue_MakeUndefined(&made);
        if (frame.object)
            MakeStruct(frame, &made);
        else
            MakeArray(frame, &made);
        // The container took what it kept; what was dropped as a repeated key goes now.
        for (size_t i = frame.firstItem; i < m_items.size(); ++i) RValue_Free(&m_items[i].value);
        m_items.resize(frame.firstItem);
        return Push(made);
    }
    // Everything left is released when the builder goes, or is reset.
    void Drop(Value) override {}
    bool Reset() override
    {
        for (Item& item : m_items) RValue_Free(&item.value);
        m_frames.clear();
        m_items.clear();
        return true;
    }

private:
    static constexpr Value kOpen = Value(1) << 62;

    struct Item {
        int32_t id; // a member's variable id (negative: none, or an element)
        RValue value;
    };
    struct Frame {
        bool object;
        size_t firstItem;
    };

    static bool IsOpen(Value value) { return (value & kOpen) != 0; }
    static size_t FrameOf(Value value) { return size_t(value & ~kOpen); }

    // Every value made waits as an item: the last item of the open container it will join.
    Value Push(const RValue& value)
    {
        m_items.push_back({-1, value});
        return Value(m_items.size() - 1);
    }
    Value PushReal(double number)
    {
        RValue value;
        RValue_MakeReal(&value, number);
        return Push(value);
    }
    Value Open(bool object)
    {
        m_frames.push_back({object, m_items.size()});
        return kOpen | Value(m_frames.size() - 1);
    }

    // An item's value moved into a fresh slot of the container being made (the parent scope's
    // top): the references it held become the slot's, with what a copy into the slot and the
    // release of the item would do for the collector and for an array's owner. The item is left
    // holding nothing.
    static void MoveInto(RValue* slot, Item* item)
    {
        RValue& value = item->value;
        switch (value.Kind()) {
        case VALUE_ARRAY:
            if (RefDynamicArrayOfRValue* array = value.AsArray()) {
                Array_StampOwner(array);
                GCWriteBarrier(TopGCParent(), array);
            }
            break;
        case VALUE_OBJECT:
            if (PTObjectBase* object = value.AsObject()) GCWriteBarrier(TopGCParent(), object);
            break;
        default:
            break;
        }
        *slot = value;
        RValue_MakeUndefined(&value);
    }

    void MakeStruct(const Frame& frame, RValue* made)
    {
        PTObjectBase* object = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        PTObjectBase_MakePlainObject(object);
        Struct_SetClassName(object, kStructClassName);
        RValue_MakeObject(made, object);
        const size_t count = m_items.size() - frame.firstItem;
        LastOfEachKey(
            count, [&](size_t i) { return m_items[frame.firstItem + i].id; }, &m_kept);
        // The struct is new and the kept keys all differ: its map is made once at their number
        // (a key without an id leaves its slot unused), each member is a new slot taken without a
        // lookup, and the value goes straight into it, all under the one parent.
        PTObjectBase_ReserveMembers(object, int32_t(m_kept.size()));
        GCParentScope parent(object);
        for (size_t i : m_kept) {
            Item& item = m_items[frame.firstItem + i];
            if (item.id < 0) continue;
            RValue* member = object->AddNewVariable(item.id);
            MoveInto(member, &item);
            member->flags = MEMBER_ATTRIBUTES_DEFAULT;
        }
    }

    // The variable id of the key of a struct's member at a position: objects of one document
    // usually repeat their keys in the same order, so the last key seen at each position is
    // remembered with its id.
    int32_t KeyId(size_t position, std::string_view key)
    {
        if (position < kKnownKeys) {
            KnownKey& known = m_knownKeys[position];
            if (known.id >= 0 && known.text == key) return known.id;
            known.text.assign(key);
            known.id = Code_Variable_FindOrAdd(known.text.c_str());
            return known.id;
        }
        return Code_Variable_FindOrAdd(std::string(key).c_str());
    }

    void MakeArray(const Frame& frame, RValue* made)
    {
        RefDynamicArrayOfRValue* array = Array_Create();
        RValue_MakeArray(made, array);
        // The array takes its full length at once, and the elements go straight into its fresh
        // slots, as a clone's do.
        const size_t count = m_items.size() - frame.firstItem;
        if (count == 0 || !Array_Grow(array, int64_t(count))) return;
        GCParentScope parent(array);
        for (size_t i = 0; i < count; ++i) MoveInto(&array->m_items[i], &m_items[frame.firstItem + i]);
    }

    static constexpr size_t kKnownKeys = 16;
    struct KnownKey {
        std::string text;
        int32_t id = -1;
    };

    // Texts of up to 16 bytes, shared within one parse; a slot is found from the text's bytes.
    static constexpr size_t kSharedLength = 16;
    static constexpr size_t kSharedSlots = 128;
    struct SharedText {
        RValue value = {{0}, 0, VALUE_UNDEFINED};
        size_t length = SIZE_MAX; // none yet
    };
    static size_t SharedSlot(const char* text, size_t length)
    {
        uint64_t head = 0;
        uint64_t tail = 0;
        std::memcpy(&head, text, std::min<size_t>(length, 8));
        if (length > 8) std::memcpy(&tail, text + 8, length - 8);
        const uint64_t mixed = (head * 0x9E3779B97F4A7C15u) ^ (tail * 0xC2B2AE3D27D4EB4Fu) ^ length;
        return size_t(mixed >> 57);
    }
    void ForgetSharedTexts()
    {
        for (SharedText& shared : m_sharedTexts) RValue_Free(&shared.value);
        m_sharedTexts.clear();
    }

    std::vector<Frame> m_frames;
    std::vector<Item> m_items;
    std::vector<size_t> m_kept; // the members a closing struct keeps
    KnownKey m_knownKeys[kKnownKeys];
    std::vector<SharedText> m_sharedTexts; // made at the first short text
};

// ---- json_stringify: text as the values are read ----

// What the library's serialiser prints for the tree DsValueToJson builds, printed as the values
// are read. A value the tree writer gives no node for prints as null.
class TextWriter {
public:
    explicit TextWriter(printbuf* pb) : m_pb(pb) {}

    void Value(const RValue* value, int32_t depth);

private:
    void Null() { Append("null"); }
    void Append(std::string_view text) { printbuf_memappend(m_pb, text.data(), int64_t(text.size())); }
    void Text(const char* text)
    {
        Append("\"");
        json_escape_str(m_pb, text);
        Append("\"");
    }
    void Int64(int64_t n);
    void Map(CDS_Map* map, int32_t depth);
    void List(CDS_List* list, int32_t depth);
    void Array(RefDynamicArrayOfRValue* array, int32_t depth);
    void Struct(PTObjectBase* object, int32_t depth);
    template <class Visit>
    void Elements(int32_t count, Visit&& element);

    printbuf* m_pb;
};

void TextWriter::Value(const RValue* value, int32_t depth)
{
    if (value->kind & DS_MARK_MAP) {
        CDS_Map* map = GetDsMapByIndex(MarkedIndex(value));
        if (!map || !ContainerFits(depth) || VisitedSet_Contains(map)) return Null();
        VisitedScope visit(map);
        return Map(map, depth);
    }
    if (value->kind & DS_MARK_LIST) {
        CDS_List* list = ListAt(MarkedIndex(value));
        if (!list || !ContainerFits(depth) || VisitedSet_Contains(list)) return Null();
        VisitedScope visit(list);
        return List(list, depth);
    }
    switch (value->Kind()) {
    case VALUE_REAL:
        json_append_double(m_pb, value->AsReal());
        return;
    case VALUE_INT32:
    case VALUE_REF:
        json_append_int(m_pb, value->AsInt32());
        return;
    case VALUE_INT64:
        return Int64(value->AsInt64());
    case VALUE_BOOL:
        return Append(value->AsBool() ? "true" : "false"); // NaN counts as true
    case VALUE_STRING:
        return Text(value->AsString());
    case VALUE_ARRAY: {
        RefDynamicArrayOfRValue* array = value->AsArray();
        if (!array || !ContainerFits(depth) || VisitedSet_Contains(array)) return Null();
        VisitedScope visit(array);
        return Array(array, depth);
    }
    case VALUE_PTR: {
        if (!value->AsPtr()) return Null();
        char text[32];
        std::snprintf(text, sizeof text, "%p", value->AsPtr());
        return Text(text);
    }
    case VALUE_OBJECT: {
        PTObjectBase* object = value->AsObject();
        if (!object || !ContainerFits(depth) || VisitedSet_Contains(object)) return Null();
        VisitedScope visit(object);
        return Struct(object, depth);
    }
    default: // undefined, and the kinds the tree has no node for
        return Null();
    }
}

void TextWriter::Int64(int64_t n)
{
    if (n >= -2147483647 && n <= 2147483646) {
        json_append_int(m_pb, int32_t(n));
        return;
    }
    const double d = double(n);
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && int64_t(d) == n) {
        json_append_double(m_pb, d);
        return;
    }
    char text[40] = "@i64@";
    char* end = std::to_chars(text + 5, text + sizeof text - 6, uint64_t(n), 16).ptr;
    std::memcpy(end, kInt64Suffix, sizeof kInt64Suffix);
    Text(text);
}

// An array's first items, once its header is in.
[[gnu::always_inline]] inline void FetchItems(const RValue& value)
{
    if (value.Kind() != VALUE_ARRAY) return;
    if (const RefDynamicArrayOfRValue* array = value.AsArray(); array && array->m_items) __builtin_prefetch(array->m_items);
}

// What an array's first few items point to, once the items are in.
[[gnu::always_inline]] inline void FetchItemTargets(const RValue& value)
{
    constexpr int32_t kFirstItems = 4;
    if (value.Kind() != VALUE_ARRAY) return;
    const RefDynamicArrayOfRValue* array = value.AsArray();
    if (!array || !array->m_items) return;
    for (int32_t i = 0; i < std::min(array->m_length, kFirstItems); ++i) MemberFetch_Target(array->m_items[i]);
}

// The levels below a value that writing it reads, in the order they can be asked for.
enum class ValueLevel { Target, Items, ItemTargets };

template <ValueLevel Level>
[[gnu::always_inline]] inline void FetchValue(const RValue& value)
{
    if constexpr (Level == ValueLevel::Target)
        MemberFetch_Target(value);
    else if constexpr (Level == ValueLevel::Items)
        FetchItems(value);
    else
        FetchItemTargets(value);
}

// One level of each member of a struct whose member map is small enough to be fetched ahead,
// once its nodes are in.
template <ValueLevel Level>
[[gnu::always_inline]] inline void FetchEachMember(const PTObjectBase* object)
{
    const VariableMap* map = MemberFetch_SmallMap(object);
    if (!map) return;
    for (uint32_t e = 0; e < map->capacity; ++e)
        if (map->entries[e].hash != 0) FetchValue<Level>(*map->entries[e].node);
}

// A struct element is read object -> member map -> entry array -> nodes -> what the members point
// to -> an array member's items -> what those point to, and an array element header -> items ->
// what they point to; each is a separate block, found only once the one before it is in. The
// elements a few places ahead are asked for a level at a time, so that their misses overlap with
// the writing of the ones before.
[[gnu::always_inline]] inline void FetchAhead(const RValue* elements, int32_t count, int32_t at)
{
    auto objectAt = [&](int32_t i) -> const PTObjectBase* {
        return i < count && elements[i].Kind() == VALUE_OBJECT ? elements[i].AsObject() : nullptr;
    };
    MemberFetch(objectAt(at + 10), MemberLevel::Object);
    MemberFetch(objectAt(at + 8), MemberLevel::Map);
    MemberFetch(objectAt(at + 6), MemberLevel::Entries);
    MemberFetch(objectAt(at + 4), MemberLevel::Nodes);
    FetchEachMember<ValueLevel::Target>(objectAt(at + 3));
    FetchEachMember<ValueLevel::Items>(objectAt(at + 2));
    FetchEachMember<ValueLevel::ItemTargets>(objectAt(at + 1));
    if (at + 3 < count) FetchValue<ValueLevel::Target>(elements[at + 3]);
    if (at + 2 < count) FetchValue<ValueLevel::Items>(elements[at + 2]);
    if (at + 1 < count) FetchValue<ValueLevel::ItemTargets>(elements[at + 1]);
}

template <class Visit>
void TextWriter::Elements(int32_t count, Visit&& element)
{
    Append("[");
    for (int32_t i = 0; i < count; ++i) {
        Append(i == 0 ? " " : ", ");
        element(i);
    }
    Append(" ]");
}

void TextWriter::List(CDS_List* list, int32_t depth)
{
    Elements(list->Size(), [&](int32_t i) { Value(list->GetPtr(i), depth + 1); });
}

void TextWriter::Array(RefDynamicArrayOfRValue* array, int32_t depth)
{
    Elements(array->m_length, [&](int32_t i) {
        FetchAhead(array->m_items, array->m_length, i);
        Value(&array->m_items[i], depth + 1);
    });
}

void TextWriter::Struct(PTObjectBase* source, int32_t depth)
{
    Append("{");
    bool first = true;
    VariableMap_ForEach(source->m_variables, [&](int32_t id, const RValue* member) {
        if (member->Kind() == VALUE_UNSET || IsMethod(member)) return;
        Append(first ? " \"" : ", \"");
        first = false;
        json_escape_str(m_pb, Code_Variable_GetName(source, id));
        Append("\": ");
        Value(member, depth + 1);
    });
    Append(" }");
}

void TextWriter::Map(CDS_Map* map, int32_t depth)
{
    // Keys turned into text must not empty the guard set of this conversion. Each member is
    // printed on its own first (its key's text, then its value, as the tree was built), since a
    // key met again keeps only its last value, at the end of the order.
    ValueTextConversionScope conversion;
    std::vector<std::string> keys;
    std::vector<std::string> texts;
    printbuf* outer = m_pb;
    printbuf* member = printbuf_new();
    for (DsMapNode* node = map->First(); node; node = map->Next(node)) {
        const char* text = node->key.Kind() == VALUE_STRING ? Convert_StringText(&node->key) : nullptr;
        keys.push_back(text ? std::string(text) : ValueText_Get(&node->key));
        printbuf_reset(member);
        m_pb = member;
        Value(&node->value, depth + 1);
        m_pb = outer;
        texts.emplace_back(member->buf, size_t(member->bpos));
    }
    printbuf_free(member);
    Append("{");
    bool first = true;
    std::vector<size_t> kept;
    LastOfEachKey(keys.size(), [&](size_t k) { return std::string_view(keys[k]); }, &kept);
    for (size_t i : kept) {
        Append(first ? " \"" : ", \"");
        first = false;
        json_escape_str(m_pb, keys[i].c_str());
        Append("\": ");
        Append(texts[i]);
    }
    Append(" }");
}

} // namespace

bool JsonValues_Parse(const char* text, RValue* result)
{
    ValueBuilder builder;
    JsonBuilder::Value value = 0;
    // The plain reading first, with the builder's calls made directly; anything it refuses is
    // read again from the start by the state machine.
    if (!text) text = "";
    JsonPlainReader<ValueBuilder> reader(text, std::strlen(text), &builder);
    if (!reader.Read(&value)) {
        builder.Reset();
        json_tokener_error error;
        if (!Json_ParseLenient(text, &builder, &value, &error, nullptr)) return false;
    }
    RValue made = builder.Take(value);
    if (made.Kind() == VALUE_PTR && !made.AsPtr()) return false; // the text null: no value
    RValue_Free(result);
    *result = made;
    return true;
}

void JsonValues_Stringify(const RValue* value, RValue* result)
{
    MutexGuard lock(DsMutex_Get());
    printbuf* pb = printbuf_new();
    TextWriter(pb).Value(value, 0);
    RValue_SetStringBytes(result, pb->buf, size_t(pb->bpos));
    printbuf_free(pb);
}

bool Json_ReadInt64Text(const char* text, size_t length, int64_t* value)
{
    const size_t prefix = sizeof kInt64Prefix - 1;
    const size_t suffix = sizeof kInt64Suffix - 1;
    if (length < kInt64FormMinLength || std::strncmp(text, kInt64Prefix, prefix) != 0 ||
        std::memcmp(text + length - suffix, kInt64Suffix, suffix) != 0)
        return false;
    *value = int64_t(ScanHex(text + prefix, text + length - suffix));
    return true;
}

json_object* DsValueToJson(const RValue* value)
{
    MutexGuard lock(DsMutex_Get());
    return Writer().Value(value, 0);
}

json_object* DsMapToJson(CDS_Map* map)
{
    MutexGuard lock(DsMutex_Get());
    return Writer().Map(map, 0);
}

json_object* StructToJsonObject(PTObjectBase* object)
{
    MutexGuard lock(DsMutex_Get());
    return Writer().Struct(object, 0);
}

void DsMapToJsonText(int32_t mapIndex, char** text)
{
    MutexGuard lock(DsMutex_Get());
    CDS_Map* map = GetDsMapByIndex(mapIndex);
    if (!map) return;
    JsonTree tree(DsMapToJson(map));
    const char* json = json_object_to_json_string(tree.get());
    MemoryManager::Free(*text);
    *text = PTStrDup(json ? json : "");
}

int32_t JsonTextToDsMap(const char* text)
{
    JsonTree tree(json_tokener_parse(text ? text : ""));
    if (!json_object_is_type(tree.get(), json_type_object)) return -1;
    MutexGuard lock(DsMutex_Get());
    return JsonObjectToDsMap(tree.get());
}

int32_t JsonObjectToDsMap(json_object* object)
{
    MutexGuard lock(DsMutex_Get());
    PendingValues pending;
    if (lh_table* members = json_object_get_object(object))
        for (lh_entry* e = members->head; e; e = e->next)
            if (!pending.Add(static_cast<const char*>(e->k), static_cast<json_object*>(const_cast<void*>(e->v)), false))
                return -1;
    const int32_t index = DsMapReserveIndex();
    if (index < 0) return -1;
    CDS_Map* map = DsMap_CreateAtReserved(index);
    if (!map) {
        DsMap_CancelReserved(index);
        return -1;
    }
    for (PendingValue& entry : pending.Values()) {
        RValue key;
        RValue_MakeString(&key, entry.key.c_str());
        map->Add(&key, &entry.value, entry.mark);
        RValue_Free(&key);
    }
    return index;
}

int32_t JsonArrayToDsList(json_object* value, const char* key)
{
    MutexGuard lock(DsMutex_Get());
    json_object* source = key ? json_object_object_get(value, key) : value;
    PendingValues pending;
    for (int32_t i = 0; i < json_object_array_length(source); ++i)
        if (!pending.Add(nullptr, json_object_array_get_idx(source, i), true)) return -1;
    const int32_t index = DsListReserveIndex();
    if (index < 0) return -1;
    CDS_List* list = DsList_CreateAtReserved(index);
    if (!list) {
        DsList_CancelReserved(index);
        return -1;
    }
    for (PendingValue& element : pending.Values()) {
        if (!list->Add(&element.value)) break;
        MarkValue(list->GetPtr(list->Size() - 1), element.mark);
    }
    return index;
}

void JsonScalarToValue(json_object* value, RValue* result)
{
    switch (json_object_get_type(value)) {
    case json_type_boolean:
        RValue_MakeReal(result, json_object_get_boolean(value) ? 1.0 : 0.0);
        return;
    case json_type_int:
    case json_type_double:
        RValue_MakeReal(result, json_object_get_double(value));
        return;
    case json_type_string: {
        const char* text = json_object_get_string(value);
        int64_t number;
        if (Json_ReadInt64Text(text, std::strlen(text), &number))
            RValue_MakeInt64(result, number);
        else
            RValue_MakeString(result, text);
        return;
    }
    default:
        RValue_MakePtr(result, nullptr);
        return;
    }
}

void JsonToValue(RValue* result, json_object* value)
{
    switch (json_object_get_type(value)) {
    case json_type_object: {
        PTObjectBase* object = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        PTObjectBase_MakePlainObject(object);
        Struct_SetClassName(object, kStructClassName);
        RValue_MakeObject(result, object);
        for (lh_entry* e = json_object_get_object(value)->head; e; e = e->next) {
            RValue member;
            JsonToValue(&member, static_cast<json_object*>(const_cast<void*>(e->v)));
            object->AddValue(static_cast<const char*>(e->k), &member, MEMBER_ATTRIBUTES_DEFAULT);
            RValue_Free(&member);
        }
        return;
    }
    case json_type_array: {
        RefDynamicArrayOfRValue* array = Array_Create();
        RValue_MakeArray(result, array);
        // From the last element down: the array takes its full length at the first store.
        for (int32_t i = json_object_array_length(value) - 1; i >= 0; --i) {
            RValue element;
            JsonToValue(&element, json_object_array_get_idx(value, i));
            RValue_ArraySetElement(result, &element, nullptr, i);
            RValue_Free(&element);
        }
        return;
    }
    default:
        JsonScalarToValue(value, result);
        return;
    }
}
