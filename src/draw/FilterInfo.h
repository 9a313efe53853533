#pragma once
// FilterInfo: the definition of one kind of layer filter or effect (its names, kind, the shader
// or constructor that implements it, its parameters with types, element counts, defaults and
// ranges), read from a JSON description, and the name-keyed table that keeps the definitions.
//
// Invariants:
// - A parameter's value blocks hold exactly ValueCount() values (element count x array size, or
//   the element count alone when not an array): element counts lie in 0..16, array sizes in
//   0..1024; a description outside them is malformed and the parameter is skipped.
// - The table hashes names as the core's NameHash maps do (MurmurHash3, bit 31 clear, 0 taken
//   as 1, since 0 marks an empty slot) and compares the names themselves, not only the hashes.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum FilterKind : int32_t { kFilterKindNone = 0, kFilterKindFilter = 1, kFilterKindEffect = 2 };
enum FilterParamType : int32_t {
    kFilterParamOther = 0,
    kFilterParamFloat = 1,
    kFilterParamInt = 2,
    kFilterParamBool = 3,
    kFilterParamSampler = 4,
};

constexpr int32_t kFilterMaxElements = 16;
constexpr int32_t kFilterMaxArraySize = 1024;

struct FilterParam {
    std::string name;
    std::string displayName;
    int32_t type = kFilterParamOther;
    int32_t elements = 0;
    int32_t arraySize = 0;
    // One block per kind of value, ValueCount() entries each (empty when none were given).
    std::vector<double> defaults; // float, int and bool values
    std::vector<std::string> samplerDefaults;
    std::vector<double> minimum;
    std::vector<double> maximum;
    bool repeat = false;
    bool filter = false;

    uint32_t ValueCount() const { return uint32_t(elements) * uint32_t(arraySize > 0 ? arraySize : 1); }
    bool HasDefaults() const { return !defaults.empty() || !samplerDefaults.empty(); }
};

struct FilterInfo {
    std::string name;
    std::string displayName;
    // The shader asset's name (filters) or the constructor's name (effects).
    std::string implementation;
    int32_t kind = kFilterKindNone;
    std::vector<FilterParam> params;

    const FilterParam* FindParam(const char* name) const;
};

// Fills a fresh definition from a JSON description. False when the text is not JSON (the
// definition is left as it was); a top level that is not an object sets nothing and is true.
// Malformed parameters are reported on the debug console and skipped.
bool FilterInfo_Parse(FilterInfo* info, const char* text);
// The default definition of a name without a description: an effect for names beginning
// "effect_" or "_effect_", else a filter bound to name + "_shader".
std::unique_ptr<FilterInfo> FilterInfo_MakeDefault(const char* name);

// The definition table: open addressing with Robin Hood probing, 128 slots at first, doubled
// when an insertion finds the count above capacity x 0.6.
class FilterInfoMap {
public:
    using HashFunction = uint32_t (*)(const char* name);

    FilterInfoMap();
    ~FilterInfoMap();
    FilterInfoMap(const FilterInfoMap&) = delete;
    FilterInfoMap& operator=(const FilterInfoMap&) = delete;

    // Takes the definition; an equal name already present is replaced and its definition freed.
    FilterInfo* Insert(const char* name, std::unique_ptr<FilterInfo> info);
    FilterInfo* Find(const char* name) const;
    void Clear();
    uint32_t Count() const { return m_count; }
    uint32_t Capacity() const { return uint32_t(m_slots.size()); }
    // Tests force hashes through another function (its result still goes through the 0 rule).
    void SetHashFunction(HashFunction hash);
    // Every entry, in slot order: visit(name, definition).
    template <typename Visit>
    void ForEach(Visit visit) const
    {
        for (const Slot& slot : m_slots)
            if (slot.hash != 0) visit(slot.key, *slot.value);
    }

private:
    struct Slot {
        FilterInfo* value = nullptr;
        std::string key;
        uint32_t hash = 0;
    };
    uint32_t Hash(const char* name) const;
    uint32_t Distance(uint32_t hash, uint32_t index) const;
    void Place(Slot slot);
    void Grow();

    std::vector<Slot> m_slots;
    uint32_t m_count = 0;
    HashFunction m_hash;
};
