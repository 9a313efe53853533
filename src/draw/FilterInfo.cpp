/*
 * Turns the JSON description of a filter or effect into a FilterInfo and keeps such records in a
 * hash map by name. FilterInfo_Parse reads the head fields, then has ReadParam make a FilterParam
 * of each parameter, with FillBlock fitting defaults and limits to the declared type and count. A
 * malformed parameter is reported and left out while the rest stay; the call fails only for null
 * or unparsable text. The map uses open addressing with Robin Hood placement, owns the records
 * given to Insert, and deletes them on replacement, in Clear and on destruction.
 */
#include "draw/FilterInfo.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/Console.h"
#include "core/NameHash.h"
#include "lib/JsonObject.h"
#include "lib/JsonTokener.h"

namespace {

// Must be a power of two, because slots are found with hash & (size - 1). Grow doubles the size
// and so keeps this true.
constexpr uint32_t kInitialCapacity = 128;
constexpr double kGrowRatio = 0.6;

// Holds one reference to a parsed tree for a scope.
struct JsonTree {
    json_object* root = nullptr;
    // The pointers returned by Member belong to this tree, so they are not released one by one,
    // and strings are copied out before it goes.
    ~JsonTree() { json_object_put(root); }
};

json_object* Member(json_object* object, const char* key)
{
    // A missing key, a key holding JSON null and a parent that is no object all give null, which
    // the type tests elsewhere accept.
    return json_object_is_type(object, json_type_object) ? json_object_object_get(object, key) : nullptr;
}

std::string Text(json_object* object, const char* key)
{
    json_object* value = Member(object, key);
    // Only a real JSON string counts; a number under the key gives an empty text.
    return json_object_is_type(value, json_type_string) ? json_object_get_string(value) : std::string();
}

bool IsArray(json_object* value)
{
    return json_object_is_type(value, json_type_array);
}

double Number(json_object* value)
{
    switch (json_object_get_type(value)) {
    case json_type_boolean:
        return json_object_get_boolean(value) ? 1.0 : 0.0;
    case json_type_int:
        return json_object_get_int(value);
    case json_type_double:
        return json_object_get_double(value);
    case json_type_string:
        // Reads the leading number and ignores the rest: "2.5px" gives 2.5, "abc" gives 0.
        return std::strtod(json_object_get_string(value), nullptr);
    default:
        return 0.0;
    }
}

int32_t ToInt32(double value)
{
    // NaN gives 0. The limits are tested before the cast, which is undefined outside the range:
    // 1e12 gives INT32_MAX, while 3.9 and -3.9 are cut to 3 and -3.
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return int32_t(value);
}

// A value stored as its type keeps it: floats at float precision, ints truncated, bools 0 or 1.
double AsType(int32_t type, json_object* value)
{
    const double number = Number(value);
    switch (type) {
    case kFilterParamFloat:
        return double(float(number));
    case kFilterParamInt:
        return double(ToInt32(number));
    case kFilterParamBool:
        return number != 0.0 ? 1.0 : 0.0;
    default:
        return 0.0;
    }
}

bool Numeric(int32_t type)
{
    return type == kFilterParamFloat || type == kFilterParamInt || type == kFilterParamBool;
}

// A block of count values from an array (zero-filled past its end), or one from a single value.
void FillBlock(const FilterParam& p, json_object* source, bool single, std::vector<double>* numbers,
               std::vector<std::string>* texts)
{
    const uint32_t count = p.ValueCount();
    // An array is fitted to count whatever single says: for a count of 4, [1, 2] becomes 1, 2, 0,
    // 0, and a fifth value is dropped. Sampler items that are not strings stay empty texts.
    if (IsArray(source)) {
        const uint32_t given = std::min<uint32_t>(count, uint32_t(json_object_array_length(source)));
        if (p.type == kFilterParamSampler && texts != nullptr) {
            texts->assign(count, std::string());
            for (uint32_t i = 0; i < given; ++i) {
                json_object* item = json_object_array_get_idx(source, int32_t(i));
                if (json_object_is_type(item, json_type_string)) (*texts)[i] = json_object_get_string(item);
            }
        } else if (Numeric(p.type)) {
            numbers->assign(count, 0.0);
            for (uint32_t i = 0; i < given; ++i)
                (*numbers)[i] = AsType(p.type, json_object_array_get_idx(source, int32_t(i)));
        }
        return;
    }
    // A lone value is accepted only for a parameter of one element that is not an array; otherwise
    // the block stays empty instead of being filled with copies.
    if (!single || source == nullptr) return;
    if (p.type == kFilterParamSampler && texts != nullptr) {
        texts->assign(1, json_object_is_type(source, json_type_string) ? json_object_get_string(source) : "");
    } else if (Numeric(p.type)) {
        numbers->assign(1, AsType(p.type, source));
    }
}

// An integer key within [0, limit]; false when present and outside it or not a number.
bool BoundedCount(json_object* element, const char* key, int32_t limit, int32_t* out)
{
    json_object* value = Member(element, key);
    *out = 0;
    // An absent key is valid and counts as 0.
    if (value == nullptr) return true;
    const json_type type = json_object_get_type(value);
    if (type != json_type_int && type != json_type_double) return false;
    const double number = Number(value);
    // Written as a negation so that NaN fails too. The range is checked before the cast, and a
    // fraction is cut off: 2.7 gives 2.
    if (!(number >= 0.0 && number <= double(limit))) return false;
    *out = int32_t(number);
    return true;
}

int32_t ParamType(const std::string& text)
{
    static const std::pair<const char*, int32_t> kTypes[] = {{"float", kFilterParamFloat},
                                                             {"int", kFilterParamInt},
                                                             {"bool", kFilterParamBool},
                                                             {"sampler", kFilterParamSampler}};
    for (const auto& [name, type] : kTypes)
        if (text == name) return type;
    // The match is exact, so "Float" ends here as well. Such a parameter is kept, but FillBlock
    // stores no values for it.
    return kFilterParamOther;
}

bool ReadParam(json_object* element, FilterParam* p)
{
    p->name = Text(element, "name");
    p->displayName = Text(element, "displayname");
    p->type = ParamType(Text(element, "type"));
    // The limits are checked before FillBlock, which allocates by the resulting count.
    if (!BoundedCount(element, "elements", kFilterMaxElements, &p->elements) ||
        !BoundedCount(element, "arraysize", kFilterMaxArraySize, &p->arraySize))
        return false;
    const bool single = p->elements == 1 && p->arraySize == 0;
    json_object* defaults = Member(element, "defaults");
    json_object* fallback = Member(element, "default");
    // An array wins over a lone value, and "defaults" over "default" when both are arrays. Between
    // two lone values "default" comes first.
    if (IsArray(defaults))
        FillBlock(*p, defaults, false, &p->defaults, &p->samplerDefaults);
    else if (IsArray(fallback))
        FillBlock(*p, fallback, false, &p->defaults, &p->samplerDefaults);
    else
        FillBlock(*p, fallback != nullptr ? fallback : defaults, single, &p->defaults, &p->samplerDefaults);
    // Only floats and ints have limits. The null in place of a text list is never used, because
    // samplers do not get here.
    if (p->type == kFilterParamFloat || p->type == kFilterParamInt) {
        FillBlock(*p, Member(element, "min"), single, &p->minimum, nullptr);
        FillBlock(*p, Member(element, "max"), single, &p->maximum, nullptr);
    }
    if (p->type == kFilterParamSampler) {
        const std::string options = Text(element, "options");
        size_t start = 0;
        // Splits at each bar: "repeat|filter" sets both flags. Tokens are compared with their
        // spaces, so "repeat | filter" sets neither. The <= lets an empty text or one ending in a
        // bar give one last empty token before the break.
        while (start <= options.size()) {
            const size_t bar = options.find('|', start);
            const std::string token = options.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            if (token == "repeat") p->repeat = true;
            if (token == "filter") p->filter = true;
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
    }
    return true;
}

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

} // namespace

const FilterParam* FilterInfo::FindParam(const char* wanted) const
{
    if (wanted == nullptr) return nullptr;
    // When two parameters share a name the first one is found.
    for (const FilterParam& param : params)
        if (param.name == wanted) return &param;
    return nullptr;
}

bool FilterInfo_Parse(FilterInfo* info, const char* text)
{
    json_tokener_error error = json_tokener_success;
    JsonTree tree;
    tree.root = text != nullptr ? json_tokener_parse(text, &error) : nullptr;
    if (text == nullptr || error != json_tokener_success) return false;
    json_object* root = tree.root;
    // Valid JSON that is not an object still succeeds and leaves info as the caller made it.
    if (!json_object_is_type(root, json_type_object)) return true;
    info->name = Text(root, "name");
    info->displayName = Text(root, "displayname");
    const std::string type = Text(root, "type");
    info->kind = type == "filter" ? kFilterKindFilter : type == "effect" ? kFilterKindEffect : kFilterKindNone;
    // An effect is implemented under its own name, anything else under the name with a suffix:
    // "glow" of type "filter" gives "glow_shader".
    info->implementation = info->kind == kFilterKindEffect ? info->name : info->name + "_shader";
    json_object* params = Member(root, "parameters");
    if (!IsArray(params)) return true;
    const int32_t count = json_object_array_length(params);
    info->params.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        json_object* element = json_object_array_get_idx(params, i);
        FilterParam param;
        if (!json_object_is_type(element, json_type_object) || !ReadParam(element, &param)) {
            g_DebugConsole->Output("Malformed parameter in filter/effect %s\n", info->name.c_str());
            // Skipping keeps the order of the remaining parameters but moves them up, so an index
            // into params is not an index into the JSON array.
            continue;
        }
        info->params.push_back(std::move(param));
    }
    return true;
}

std::unique_ptr<FilterInfo> FilterInfo_MakeDefault(const char* name)
{
    auto info = std::make_unique<FilterInfo>();
    info->name = info->displayName = name;
    // The prefix alone decides: "_effect_snow" is an effect implemented by "_effect_snow", "glow"
    // a filter implemented by "glow_shader". name must not be null, and the record has no
    // parameters.
    if (StartsWith(name, "effect_") || StartsWith(name, "_effect_")) {
        info->kind = kFilterKindEffect;
        info->implementation = name;
    } else {
        info->kind = kFilterKindFilter;
        info->implementation = std::string(name) + "_shader";
    }
    return info;
}

// ---------------------------------------------------------------------------------------------
// FilterInfoMap

FilterInfoMap::FilterInfoMap() : m_slots(kInitialCapacity), m_hash(NameHash_Hash)
{}

FilterInfoMap::~FilterInfoMap()
{
    Clear();
}

void FilterInfoMap::Clear()
{
    // Pointers obtained from Insert or Find are invalid after this. The table also returns to its
    // first size, however far it had grown.
    for (Slot& slot : m_slots) delete slot.value;
    m_slots.assign(kInitialCapacity, Slot{});
    m_count = 0;
}

void FilterInfoMap::SetHashFunction(HashFunction hash)
{
    // Null selects the default again. Hashes already stored are not computed anew, so the function
    // has to be chosen while the map is empty, or Find will miss the names in it.
    m_hash = hash != nullptr ? hash : NameHash_Hash;
}

uint32_t FilterInfoMap::Hash(const char* name) const
{
    const uint32_t hash = m_hash(name) & 0x7FFFFFFFu;
    // 0 marks an empty slot, so a name that hashes to it is given 1 instead.
    return hash == 0 ? 1 : hash;
}

uint32_t FilterInfoMap::Distance(uint32_t hash, uint32_t index) const
{
    const uint32_t mask = uint32_t(m_slots.size()) - 1;
    // Steps from the entry's home slot to index, going round the end: with 128 slots, home 126 and
    // index 1 this is (1 + 128 - 126) & 127 = 3.
    return (index + uint32_t(m_slots.size()) - (hash & mask)) & mask;
}

void FilterInfoMap::Place(Slot slot)
{
    const uint32_t mask = uint32_t(m_slots.size()) - 1;
    uint32_t index = slot.hash & mask;
    uint32_t walked = 0;
    // Ends only because a free slot exists, which Insert ensures by growing first.
    for (;;) {
        Slot& resident = m_slots[index];
        if (resident.hash == 0) {
            resident = std::move(slot);
            ++m_count;
            return;
        }
        if (resident.hash == slot.hash && resident.key == slot.key) {
            // Same name: the old record is deleted and the count stays, so pointers to the old
            // record become invalid.
            delete resident.value;
            resident = std::move(slot);
            return;
        }
        const uint32_t residentDistance = Distance(resident.hash, index);
        // The entry that has walked further takes the slot, and the one that sat nearer its home
        // is carried on from there with its own distance. Find relies on this order to stop early.
        if (residentDistance < walked) {
            std::swap(resident, slot);
            walked = residentDistance;
        }
        index = (index + 1) & mask;
        ++walked;
    }
}

void FilterInfoMap::Grow()
{
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    // Place counts each entry again. The hashes are reused but the mask is wider, so every entry
    // needs a new slot; the records themselves do not move, and pointers to them stay valid.
    m_count = 0;
    for (Slot& slot : old)
        if (slot.hash != 0) Place(std::move(slot));
}

FilterInfo* FilterInfoMap::Insert(const char* name, std::unique_ptr<FilterInfo> info)
{
    if (name == nullptr || info == nullptr) return nullptr;
    // With 128 slots the bound is 76 (76.8 cut off), so the table doubles when a name is added
    // while it holds 77.
    if (m_count > uint32_t(double(m_slots.size()) * kGrowRatio)) Grow();
    // The map owns the record from here on; the returned pointer lasts until the name is inserted
    // again or the map is cleared.
    FilterInfo* kept = info.release();
    Place(Slot{kept, name, Hash(name)});
    return kept;
}

FilterInfo* FilterInfoMap::Find(const char* name) const
{
    if (name == nullptr) return nullptr;
    const uint32_t hash = Hash(name);
    const uint32_t mask = uint32_t(m_slots.size()) - 1;
    uint32_t index = hash & mask;
    // One lap at most, so the search also ends in a table without a match or a gap.
    for (uint32_t walked = 0; walked <= mask; ++walked) {
        const Slot& resident = m_slots[index];
        // A resident nearer its home than the steps walked so far proves the name absent, since
        // Place would have put the name in this slot.
        if (resident.hash == 0 || Distance(resident.hash, index) < walked) return nullptr;
        // Comparing hashes first spares most string comparisons; the key still decides, as two
        // names can share a hash.
        if (resident.hash == hash && resident.key == name) return resident.value;
        index = (index + 1) & mask;
    }
    return nullptr;
}
