#include "lib/DsMap.h"

#include <bit>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "core/Array.h"
#include "core/ArgumentGetters.h"
#include "core/CRC32.h"
#include "core/Compare.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/GCMark.h"
#include "core/OwnedValue.h"
#include "lib/DsList.h"
#include "lib/DsMapSecure.h"
#include "lib/DsTableInternal.h"
#include "lib/DsText.h"
#include "platform/Mutex.h"

namespace {

// The key kinds that ds_map_set and its siblings accept: real, string, array, pointer,
// undefined, struct or method, int32, int64, bool, reference.
constexpr uint32_t kSettableKeyKinds = (1u << VALUE_REAL) | (1u << VALUE_STRING) | (1u << VALUE_ARRAY) |
                                       (1u << VALUE_PTR) | (1u << VALUE_UNDEFINED) | (1u << VALUE_OBJECT) |
                                       (1u << VALUE_INT32) | (1u << VALUE_INT64) | (1u << VALUE_BOOL) |
                                       (1u << VALUE_REF);

CDsTable<CDS_Map> s_maps;

// Every map stock made, so that the end of a run empties them all. Under "DsMutex".
std::vector<CDsMapStock*>& Stocks()
{
    static auto* stocks = new std::vector<CDsMapStock*>();
    return *stocks;
}

// A value stored with a mark loses whatever the top four bits of its kind word held first, so that
// a value that carried the other mark (or flags there) ends up with exactly the one asked for.
constexpr uint32_t kMarkClearBits = 0xF0000000u;

uint32_t HashOfReal(double d)
{
    return CRC32_Buffer(&d, sizeof d);
}

// Nodes a bucket holds on average before the map keeps its index, and the index's first size.
constexpr int32_t kIndexedChain = 4;
constexpr int64_t kFirstIndexCapacity = 64;
// The index grows (to twice the nodes' count) once it would be more than 4/5 full: a probe run
// is a few entries of one cache line, and the table stays small enough to stay cached.
constexpr int64_t kIndexFillNumerator = 4;
constexpr int64_t kIndexFillDenominator = 5;

// An index entry's parts (DsMapIndexEntry).
constexpr int kEntryAddressBits = 48;
constexpr uint64_t kEntryAddressMask = (uint64_t(1) << kEntryAddressBits) - 1;

bool FitsEntry(const DsMapNode* node)
{
    return (reinterpret_cast<uintptr_t>(node) & ~kEntryAddressMask) == 0;
}

uint64_t EntryOf(const DsMapNode* node)
{
    return uint64_t(node->hash >> 16) << kEntryAddressBits | reinterpret_cast<uintptr_t>(node);
}

DsMapNode* EntryNode(uint64_t word)
{
    return reinterpret_cast<DsMapNode*>(uintptr_t(word & kEntryAddressMask));
}

bool EntryMayHold(uint64_t word, uint32_t hash)
{
    return (word >> kEntryAddressBits) == (hash >> 16);
}

// The index entry where a hash's probe run starts (the CRC's high bits spread over the table).
uint32_t IndexSlot(uint32_t hash, uint32_t mask)
{
    return uint32_t((uint64_t(hash) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

// The map's key equality: the comparison within the precision, which two strings sharing their
// holder pass without reading their texts.
bool KeysEqual(const RValue* a, const RValue* b, double precision)
{
    if (a->Kind() == VALUE_STRING && b->Kind() == VALUE_STRING && a->RawPayload() == b->RawPayload()) return true;
    return PTCompareVal(a, b, precision, false) == COMPARE_EQUAL;
}

CDS_Map* MapArg(int argc, const RValue* args, int needed)
{
    return s_maps.FindArg(argc, args, needed);
}

// The bucket count that ds_map_create asks for, at least 1; 0 after a raise. A count that is not
// a power of two is kept as it is: a key's bucket is its hash AND (count - 1), which leaves some
// buckets unused but gives the iteration order games see.
int32_t BucketCountOf(int32_t asked)
{
    if (int64_t(asked) > DS_MAP_MAX_BUCKETS) {
        PTError("Data structure size out of range (%d map buckets)", asked);
        return 0;
    }
    return std::max(asked, 1);
}

TWL_BUILTIN(F_Create)
{
    RValue_MakeReal(result, -1.0);
    const int32_t buckets = argc >= 1 ? BucketCountOf(PTGetInt32(args, 0)) : DS_MAP_DEFAULT_BUCKETS;
    if (buckets == 0) return;
    MutexGuard lock(DsMutex_Get());
    RValue_MakeReal(result, s_maps.Create(buckets));
}

TWL_BUILTIN(F_Destroy)
{
    if (Ds_HasArgs(argc, 1)) DsMapDestroyByIndex(PTGetInt32(args, 0));
}

TWL_BUILTIN(F_Clear)
{
    MutexGuard lock(DsMutex_Get());
    if (CDS_Map* map = MapArg(argc, args, 1)) map->Clear();
}

TWL_BUILTIN(F_Copy)
{
    MutexGuard lock(DsMutex_Get());
    CDS_Map* destination = MapArg(argc, args, 2);
    if (!destination) return;
    if (const CDS_Map* source = s_maps.Find(PTGetInt32(args, 1))) destination->Assign(source);
}

TWL_BUILTIN(F_Size)
{
    RValue_MakeReal(result, 0.0);
    MutexGuard lock(DsMutex_Get());
    if (const CDS_Map* map = MapArg(argc, args, 1)) RValue_MakeReal(result, map->Size());
}

TWL_BUILTIN(F_Empty)
{
    MutexGuard lock(DsMutex_Get());
    if (const CDS_Map* map = MapArg(argc, args, 1)) RValue_MakeReal(result, map->Size() == 0 ? 1.0 : 0.0);
}

TWL_BUILTIN(F_Add)
{
    MutexGuard lock(DsMutex_Get());
    if (CDS_Map* map = MapArg(argc, args, 3)) RValue_MakeReal(result, map->Add(&args[1], &args[2]) ? 1.0 : 0.0);
}

TWL_BUILTIN(F_Set)
{
    MutexGuard lock(DsMutex_Get());
    if (CDS_Map* map = MapArg(argc, args, 3)) map->Set(&args[1], &args[2], nullptr);
}

TWL_BUILTIN(F_SetPre)
{
    if (argc >= 3) Ds_CopyOut(result, &args[2]);
    MutexGuard lock(DsMutex_Get());
    if (CDS_Map* map = MapArg(argc, args, 3)) map->Set(&args[1], &args[2], nullptr);
}

TWL_BUILTIN(F_SetPost)
{
    MutexGuard lock(DsMutex_Get());
    if (CDS_Map* map = MapArg(argc, args, 3)) map->Set(&args[1], &args[2], result);
}

// The nested variants: the value must name a live container of the kind; the list and map
// tables are consulted under "DsMutex", which the caller holds.
bool NamesLive(uint32_t mark, int32_t index)
{
    return mark == DS_MARK_LIST ? DsList_Table().Get(index) != nullptr : s_maps.Get(index) != nullptr;
}

void RaiseInvalidNested(uint32_t mark)
{
    Error_RaiseMessage(mark == DS_MARK_LIST ? "Invalid list index for value" : "Invalid map index for value");
}

void AddNested(RValue* result, int argc, const RValue* args, uint32_t mark)
{
    MutexGuard lock(DsMutex_Get());
    CDS_Map* map = MapArg(argc, args, 3);
    if (!map) return;
    // Only a plain real names a container here; an int32 index is refused.
    const RValue* value = &args[2];
    if (value->kind != VALUE_REAL || !NamesLive(mark, Convert_TruncToInt32(value->AsReal()))) {
        RaiseInvalidNested(mark);
        return;
    }
    RValue_MakeReal(result, map->Add(&args[1], value, mark) ? 1.0 : 0.0);
}

TWL_BUILTIN(F_AddList)
{
    AddNested(result, argc, args, DS_MARK_LIST);
}

TWL_BUILTIN(F_AddMap)
{
    AddNested(result, argc, args, DS_MARK_MAP);
}

TWL_BUILTIN(F_Replace)
{
    MutexGuard lock(DsMutex_Get());
    if (CDS_Map* map = MapArg(argc, args, 3)) RValue_MakeReal(result, map->Replace(&args[1], &args[2]) ? 1.0 : 0.0);
}

void ReplaceNested(RValue* result, int argc, const RValue* args, uint32_t mark)
{
    MutexGuard lock(DsMutex_Get());
    CDS_Map* map = MapArg(argc, args, 3);
    if (!map) return;
    if (!NamesLive(mark, PTGetInt32(args, 2))) {
        RaiseInvalidNested(mark);
        return;
    }
    RValue_MakeReal(result, map->Replace(&args[1], &args[2], mark) ? 1.0 : 0.0);
}

TWL_BUILTIN(F_ReplaceList)
{
    ReplaceNested(result, argc, args, DS_MARK_LIST);
}

TWL_BUILTIN(F_ReplaceMap)
{
    ReplaceNested(result, argc, args, DS_MARK_MAP);
}

TWL_BUILTIN(F_Delete)
{
    MutexGuard lock(DsMutex_Get());
    if (CDS_Map* map = MapArg(argc, args, 2)) map->Delete(&args[1]);
}

TWL_BUILTIN(F_Exists)
{
    MutexGuard lock(DsMutex_Get());
    if (const CDS_Map* map = MapArg(argc, args, 2)) RValue_MakeReal(result, map->Find(&args[1]) ? 1.0 : 0.0);
}

// Keys or values in iteration order, appended to the given array or to a new one.
void ToArray(RValue* result, PTObjectBase* self, int argc, const RValue* args, bool keys)
{
    MutexGuard lock(DsMutex_Get());
    const CDS_Map* map = MapArg(argc, args, 1);
    if (!map) return;
    int32_t next = 0;
    if (argc >= 2) {
        if (args[1].Kind() != VALUE_ARRAY) {
            PTError("expected array got %s\n", RValue_KindName(&args[1]));
            return;
        }
        RValue_Assign(result, &args[1]);
        next = result->AsArray() ? result->AsArray()->m_length : 0;
    }
    OwnedValue plain;
    for (const DsMapNode* node = map->First(); node; node = map->Next(node)) {
        Ds_CopyOut(plain.get(), keys ? &node->key : &node->value);
        // A given array is written in place, so the result is that same array.
        if (result->Kind() == VALUE_ARRAY && result->AsArray() && argc >= 2)
            RValue_ArraySetElement(result, plain.get(), self, next++);
        else
            RValue_ArraySet(result, plain.get(), self, next++);
    }
}

TWL_BUILTIN(F_KeysToArray)
{
    ToArray(result, self, argc, args, true);
}

TWL_BUILTIN(F_ValuesToArray)
{
    ToArray(result, self, argc, args, false);
}

TWL_BUILTIN(F_FindValue)
{
    MutexGuard lock(DsMutex_Get());
    const CDS_Map* map = MapArg(argc, args, 2);
    if (!map) return;
    if (const RValue* value = map->Find(&args[1])) Ds_CopyOut(result, value);
}

void IsMarked(RValue* result, int argc, const RValue* args, uint32_t mark)
{
    MutexGuard lock(DsMutex_Get());
    const CDS_Map* map = MapArg(argc, args, 2);
    if (!map) return;
    if (const RValue* value = map->Find(&args[1])) RValue_MakeBool(result, (value->kind & mark) != 0);
}

TWL_BUILTIN(F_IsMap)
{
    IsMarked(result, argc, args, DS_MARK_MAP);
}

TWL_BUILTIN(F_IsList)
{
    IsMarked(result, argc, args, DS_MARK_LIST);
}

void KeyOf(RValue* result, const DsMapNode* node)
{
    if (node) Ds_CopyOut(result, &node->key);
}

TWL_BUILTIN(F_FindPrevious)
{
    MutexGuard lock(DsMutex_Get());
    const CDS_Map* map = MapArg(argc, args, 2);
    if (!map) return;
    if (const DsMapNode* match = map->WalkToKey(&args[1])) KeyOf(result, map->Previous(match));
}

TWL_BUILTIN(F_FindNext)
{
    MutexGuard lock(DsMutex_Get());
    const CDS_Map* map = MapArg(argc, args, 2);
    if (!map) return;
    if (const DsMapNode* match = map->WalkToKey(&args[1])) KeyOf(result, map->Next(match));
}

TWL_BUILTIN(F_FindFirst)
{
    MutexGuard lock(DsMutex_Get());
    if (const CDS_Map* map = MapArg(argc, args, 1)) KeyOf(result, map->First());
}

TWL_BUILTIN(F_FindLast)
{
    MutexGuard lock(DsMutex_Get());
    if (const CDS_Map* map = MapArg(argc, args, 1)) KeyOf(result, map->Last());
}

TWL_BUILTIN(F_Write)
{
    MutexGuard lock(DsMutex_Get());
    if (const CDS_Map* map = MapArg(argc, args, 1)) RValue_MakeString(result, map->WriteToString().c_str());
}

TWL_BUILTIN(F_Read)
{
    MutexGuard lock(DsMutex_Get());
    // A third argument (the other kinds' legacy flag) is accepted and ignored.
    if (CDS_Map* map = MapArg(argc, args, 2)) map->ReadFromString(PTGetString(args, 1));
}

constexpr BuiltinFunctionRow kFunctions[] = {
    {"ds_map_create", F_Create, 0, 1},
    {"ds_map_destroy", F_Destroy, 1, 1},
    {"ds_map_clear", F_Clear, 1, 1},
    {"ds_map_copy", F_Copy, 2, 1},
    {"ds_map_size", F_Size, 1, 1},
    {"ds_map_empty", F_Empty, 1, 1},
    {"ds_map_add", F_Add, 3, 1},
    {"ds_map_set", F_Set, 3, 1},
    {"ds_map_set_pre", F_SetPre, 3, 1},
    {"ds_map_set_post", F_SetPost, 3, 1},
    {"ds_map_add_list", F_AddList, 3, 1},
    {"ds_map_add_map", F_AddMap, 3, 1},
    {"ds_map_replace", F_Replace, 3, 1},
    {"ds_map_replace_list", F_ReplaceList, 3, 1},
    {"ds_map_replace_map", F_ReplaceMap, 3, 1},
    {"ds_map_delete", F_Delete, 2, 1},
    {"ds_map_exists", F_Exists, 2, 1},
    {"ds_map_keys_to_array", F_KeysToArray, -1, 1},
    {"ds_map_values_to_array", F_ValuesToArray, -1, 1},
    {"ds_map_find_value", F_FindValue, 2, 1},
    {"ds_map_is_map", F_IsMap, 2, 1},
    {"ds_map_is_list", F_IsList, 2, 1},
    {"ds_map_find_previous", F_FindPrevious, 2, 1},
    {"ds_map_find_next", F_FindNext, 2, 1},
    {"ds_map_find_first", F_FindFirst, 1, 1},
    {"ds_map_find_last", F_FindLast, 1, 1},
    {"ds_map_write", F_Write, 1, 1},
    {"ds_map_read", F_Read, 2, 1},
    {"ds_map_secure_save", F_DsMapSecureSave, 2, 1},
    {"ds_map_secure_load", F_DsMapSecureLoad, 1, 1},
    {"ds_map_secure_load_buffer", F_DsMapSecureLoadBuffer, 1, 1},
    {"ds_map_secure_save_buffer", F_DsMapSecureSaveBuffer, 2, 1},
};

// Adds a string key with a value that the caller made; under "DsMutex".
bool AddToIndex(int32_t index, const char* key, const RValue* value)
{
    MutexGuard lock(DsMutex_Get());
    CDS_Map* map = s_maps.Get(index);
    if (!map || !key) return false;
    OwnedValue keyValue;
    RValue_MakeString(keyValue.get(), key);
    return map->Add(keyValue.get(), value);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CDS_Map

CDS_Map::CDS_Map(int32_t bucketCount) : m_mask(bucketCount - 1)
{}

CDS_Map::~CDS_Map()
{
    Clear();
    IndexFree();
    MemoryManager::Free(m_buckets);
}

uint32_t CDS_Map::KeyHash(const RValue* key)
{
    switch (key->Kind()) {
    case VALUE_STRING:
        // The holder keeps its text's hash, so a key is hashed once however often it is used.
        return RefString_TextHash(key->AsRefString());
    case VALUE_UNDEFINED:
    case VALUE_UNSET:
        return 0;
    case VALUE_REAL:
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_VEC3:
    case VALUE_OBJECT:
    case VALUE_VEC4:
    case VALUE_VEC44:
    case VALUE_ACCESSOR: {
        // Reals by their bits, the pointer kinds by their address.
        const int64_t bits = key->RawPayload();
        return CRC32_Buffer(&bits, sizeof bits);
    }
    default: {
        // Every other kind as its number, so that 1, the int32 1 and true are one key. Kinds
        // without a number (null, iterator) give 0 without a report: ds_map_add takes any key.
        const ErrorSuppressionScope quiet;
        return HashOfReal(RValue_ToReal(key));
    }
    }
}

DsMapNode* CDS_Map::FindNode(const RValue* key) const
{
    if (!m_buckets) return nullptr;
    return FindNodeHashed(key, KeyHash(key));
}

DsMapNode* CDS_Map::FindInBucket(const RValue* key, uint32_t hash) const
{
    const double precision = Ds_Precision();
    for (DsMapNode* node = m_buckets[hash & uint32_t(m_mask)].head; node; node = node->next)
        if (node->hash == hash && KeysEqual(&node->key, key, precision)) return node;
    return nullptr;
}

DsMapNode* CDS_Map::FindNodeHashed(const RValue* key, uint32_t hash) const
{
    if (!m_buckets) return nullptr;
    if (!m_index) return FindInBucket(key, hash);
    // The first equal node of the probe run is the bucket's first equal node: nodes of one hash
    // share their bucket and their home slot, and the run holds them in the bucket's order (an
    // insert goes to the end of the run as the node goes to the tail of its bucket, a rebuild
    // inserts bucket by bucket, head to tail, and the backward shift of a removal moves a node
    // of that hash only into a gap before the others). So even a key held twice (the character
    // form of ds_map_read appends without looking) finds the entry the bucket walk finds.
    const double precision = Ds_Precision();
    for (uint32_t at = IndexSlot(hash, m_indexMask);; at = (at + 1) & m_indexMask) {
        const uint64_t word = m_index[at].word;
        if (word == 0) return nullptr;
        if (!EntryMayHold(word, hash)) continue;
        DsMapNode* node = EntryNode(word);
        if (node->hash == hash && KeysEqual(&node->key, key, precision)) return node;
    }
}

bool CDS_Map::IndexGrow(uint32_t capacity)
{
    auto* index = static_cast<DsMapIndexEntry*>(DsMemory_Alloc(sizeof(DsMapIndexEntry) * size_t(capacity)));
    if (!index) return false;
    IndexFree();
    m_index = index;
    m_indexMask = capacity - 1;
    for (int32_t b = 0; b <= m_mask && m_index; ++b)
        for (DsMapNode* node = m_buckets[b].head; node && m_index; node = node->next) IndexInsert(node);
    return true;
}

void CDS_Map::IndexFree()
{
    MemoryManager::Free(m_index);
    m_index = nullptr;
    m_indexMask = 0;
}

void CDS_Map::IndexInsert(DsMapNode* node)
{
    if (!FitsEntry(node)) {
        IndexFree();
        m_indexRefused = true;
        return;
    }
    uint32_t at = IndexSlot(node->hash, m_indexMask);
    while (m_index[at].word != 0) at = (at + 1) & m_indexMask;
    m_index[at].word = EntryOf(node);
}

void CDS_Map::IndexRemove(const DsMapNode* node)
{
    const uint64_t word = EntryOf(node);
    uint32_t at = IndexSlot(node->hash, m_indexMask);
    while (m_index[at].word != word) at = (at + 1) & m_indexMask;
    // Backward shift: every later entry of the run that may move into the gap does.
    for (uint32_t next = (at + 1) & m_indexMask; m_index[next].word != 0; next = (next + 1) & m_indexMask) {
        const uint32_t home = IndexSlot(EntryNode(m_index[next].word)->hash, m_indexMask);
        // The entry may fill the gap unless its home lies cyclically in (at, next].
        const bool stays = at <= next ? (home > at && home <= next) : (home > at || home <= next);
        if (stays) continue;
        m_index[at] = m_index[next];
        at = next;
    }
    m_index[at].word = 0;
}

RValue* CDS_Map::Find(const RValue* key) const
{
    DsMapNode* node = FindNode(key);
    return node ? &node->value : nullptr;
}

bool CDS_Map::EnsureBuckets()
{
    if (m_buckets) return true;
    m_buckets = static_cast<DsMapBucket*>(DsMemory_Alloc(sizeof(DsMapBucket) * size_t(BucketCount())));
    return m_buckets != nullptr;
}

DsMapNode* CDS_Map::Append(const RValue* key, const RValue* value, uint32_t hash)
{
    if (!EnsureBuckets()) return nullptr;
    // The index comes once the chains average more than four nodes. Only the buckets the mask
    // can reach count: a count that is not a power of two reaches 2^(bits of the mask) of them.
    const int64_t wanted = int64_t(m_count) + 1;
    const int64_t reachable = int64_t(1) << std::popcount(uint32_t(m_mask));
    const bool grow = m_index ? wanted * kIndexFillDenominator > (int64_t(m_indexMask) + 1) * kIndexFillNumerator
                              : !m_indexRefused && wanted > int64_t(kIndexedChain) * reachable;
    if (grow) {
        const uint32_t capacity = std::bit_ceil(uint32_t(std::max<int64_t>(wanted * 2, kFirstIndexCapacity)));
        if (!IndexGrow(capacity)) return nullptr;
    }
    auto* node = static_cast<DsMapNode*>(DsMemory_Alloc(sizeof(DsMapNode)));
    if (!node) return nullptr;
    RValue_MakeUndefined(&node->key);
    RValue_MakeUndefined(&node->value);
    Ds_StoreCopy(m_proxy, &node->key, key);
    Ds_StoreCopy(m_proxy, &node->value, value);
    node->hash = hash;
    DsMapBucket& bucket = m_buckets[hash & uint32_t(m_mask)];
    node->previous = bucket.tail;
    node->next = nullptr;
    (bucket.tail ? bucket.tail->next : bucket.head) = node;
    bucket.tail = node;
    ++m_count;
    if (m_index) IndexInsert(node);
    return node;
}

bool CDS_Map::Add(const RValue* key, const RValue* value, uint32_t mark)
{
    const uint32_t hash = KeyHash(key);
    if (FindNodeHashed(key, hash)) return false;
    DsMapNode* node = Append(key, value, hash);
    if (!node) return false;
    if (mark != 0) node->value.kind = (node->value.kind & ~kMarkClearBits) | mark;
    return true;
}

bool CDS_Map::AddStringKey(const char* key, double number, const char* text)
{
    OwnedValue keyValue;
    OwnedValue value;
    RValue_MakeString(keyValue.get(), key);
    if (text)
        RValue_MakeString(value.get(), text);
    else
        RValue_MakeReal(value.get(), number);
    return Add(keyValue.get(), value.get());
}

void CDS_Map::Set(const RValue* key, const RValue* value, RValue* previous)
{
    const uint32_t kind = key->Kind();
    if (kind > VALUE_REF || ((kSettableKeyKinds >> kind) & 1) == 0) Error_RaiseMessage("Illegal key type for ds_map");
    const uint32_t hash = KeyHash(key);
    DsMapNode* node = FindNodeHashed(key, hash);
    if (!node) {
        if (previous) Ds_CopyOut(previous, value);
        Append(key, value, hash);
        return;
    }
    if (previous) Ds_CopyOut(previous, &node->value);
    Ds_StoreCopy(m_proxy, &node->key, key);
    Ds_StoreCopy(m_proxy, &node->value, value);
}

bool CDS_Map::Replace(const RValue* key, const RValue* value, uint32_t mark)
{
    DsMapNode* node = FindNode(key);
    if (!node) {
        Add(key, value, mark);
        return false;
    }
    Ds_StoreCopy(m_proxy, &node->value, value);
    if (mark != 0) node->value.kind = (node->value.kind & ~kMarkClearBits) | mark;
    return true;
}

void CDS_Map::Unlink(DsMapNode* node)
{
    DsMapBucket& bucket = m_buckets[node->hash & uint32_t(m_mask)];
    (node->previous ? node->previous->next : bucket.head) = node->next;
    (node->next ? node->next->previous : bucket.tail) = node->previous;
    --m_count;
    if (m_index) IndexRemove(node);
}

void CDS_Map::Delete(const RValue* key)
{
    DsMapNode* node = FindNode(key);
    if (!node) return;
    Unlink(node);
    RValue_Free(&node->key);
    RValue_Free(&node->value);
    MemoryManager::Free(node);
}

DsMapNode* CDS_Map::First() const
{
    for (int32_t b = 0; m_buckets && b <= m_mask; ++b)
        if (m_buckets[b].head) return m_buckets[b].head;
    return nullptr;
}

DsMapNode* CDS_Map::Last() const
{
    for (int32_t b = m_mask; m_buckets && b >= 0; --b)
        if (m_buckets[b].tail) return m_buckets[b].tail;
    return nullptr;
}

DsMapNode* CDS_Map::Next(const DsMapNode* node) const
{
    if (node->next) return node->next;
    for (int32_t b = int32_t(node->hash & uint32_t(m_mask)) + 1; b <= m_mask; ++b)
        if (m_buckets[b].head) return m_buckets[b].head;
    return nullptr;
}

DsMapNode* CDS_Map::Previous(const DsMapNode* node) const
{
    if (node->previous) return node->previous;
    for (int32_t b = int32_t(node->hash & uint32_t(m_mask)) - 1; b >= 0; --b)
        if (m_buckets[b].tail) return m_buckets[b].tail;
    return nullptr;
}

DsMapNode* CDS_Map::WalkToKey(const RValue* key) const
{
    const double precision = Ds_Precision();
    for (DsMapNode* node = First(); node; node = Next(node))
        if (PTCompareVal(&node->key, key, precision, false) == COMPARE_EQUAL) return node;
    return nullptr;
}

void CDS_Map::FreeNodes(bool destroyNested)
{
    for (int32_t b = 0; m_buckets && b <= m_mask; ++b) {
        DsMapNode* node = m_buckets[b].head;
        m_buckets[b] = DsMapBucket{};
        while (node) {
            DsMapNode* next = node->next;
            if (destroyNested) Ds_DestroyNested(&node->value);
            node->value.kind &= KIND_MASK;
            RValue_Free(&node->key);
            RValue_Free(&node->value);
            MemoryManager::Free(node);
            node = next;
        }
    }
    m_count = 0;
    IndexFree();
}

void CDS_Map::Clear()
{
    MutexGuard lock(DsMutex_Get());
    if (m_clearing) return;
    m_clearing = true;
    FreeNodes(true);
    m_proxy.Release();
    m_clearing = false;
}

bool CDS_Map::Assign(const CDS_Map* source)
{
    if (source == this) return true;
    FreeNodes(false);
    if (source->m_proxy.Get()) m_proxy.Ensure();
    for (const DsMapNode* node = source->First(); node; node = source->Next(node))
        if (!Append(&node->key, &node->value, node->hash)) return false;
    return true;
}

void CDS_Map::MarkValues(PTObjectBase* parent) const
{
    for (const DsMapNode* node = First(); node; node = Next(node)) {
        GC_MarkValue(&node->key, parent);
        GC_MarkValue(&node->value, parent);
    }
}

std::string CDS_Map::WriteToString() const
{
    CDsTextWriter writer;
    writer.WriteInteger(DsText_CurrentVersion(DS_TEXT_MAP));
    writer.WriteInteger(m_count);
    for (const DsMapNode* node = First(); node; node = Next(node)) {
        writer.WriteValue(&node->key);
        writer.WriteValue(&node->value);
    }
    return writer.ToHexString();
}

bool CDS_Map::ReadFromString(const char* text)
{
    Clear();
    if (text[0] != '\0' && text[1] == ':') {
        std::vector<RValue> entries;
        if (!DsText_ReadMapCharacters(text, &entries)) {
            DsText_ReportMalformed();
            return false;
        }
        for (size_t i = 0; i + 1 < entries.size(); i += 2) Append(&entries[i], &entries[i + 1], KeyHash(&entries[i]));
        for (RValue& value : entries) RValue_Free(&value);
        return true;
    }
    CDsTextReader reader(text);
    if (!reader.ReadVersion(DS_TEXT_MAP, false)) return false;
    int32_t pairs = 0;
    RValue* values = nullptr;
    // Each pair is two values of at least four bytes each.
    if (!reader.ReadCount(&pairs, 8) || pairs > INT32_MAX / 2 || !reader.ReadValues(pairs * 2, &values)) {
        DsText_ReportMalformed();
        return false;
    }
    for (int32_t i = 0; i < pairs; ++i) Add(&values[2 * i], &values[2 * i + 1]);
    DsValues_Release(values, 0, pairs * 2);
    MemoryManager::Free(values);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The table and the services of other subsystems

CDsTable<CDS_Map>& DsMap_Table()
{
    return s_maps;
}

int32_t DsMap_GetStats(int32_t* highest, int32_t* length)
{
    MutexGuard lock(DsMutex_Get());
    return s_maps.Stats(highest, length);
}

CDS_Map* GetDsMapByIndex(int32_t index)
{
    MutexGuard lock(DsMutex_Get());
    return s_maps.Get(index);
}

int32_t DsMapReserveIndex()
{
    MutexGuard lock(DsMutex_Get());
    return s_maps.Reserve();
}

CDS_Map* DsMap_CreateAtReserved(int32_t index)
{
    MutexGuard lock(DsMutex_Get());
    CDS_Map* map = Ds_New<CDS_Map>();
    if (map) s_maps.Store(index, map);
    return map;
}

void DsMap_CancelReserved(int32_t index)
{
    MutexGuard lock(DsMutex_Get());
    if (!s_maps.Get(index)) s_maps.Store(index, nullptr);
}

int32_t CreateDsMap(int n, ...)
{
    CDS_Map* map = Ds_New<CDS_Map>();
    if (!map) return -1;
    va_list triples;
    va_start(triples, n);
    for (int i = 0; i < n; ++i) {
        const char* key = va_arg(triples, const char*);
        const double number = va_arg(triples, double);
        const char* text = va_arg(triples, const char*);
        map->AddStringKey(key, number, text);
    }
    va_end(triples);
    MutexGuard lock(DsMutex_Get());
    const int32_t index = s_maps.Reserve();
    if (index < 0) {
        Ds_Delete(map);
        return -1;
    }
    s_maps.Store(index, map);
    return index;
}

void DsMap_DestroyIndex(int32_t index)
{
    MutexGuard lock(DsMutex_Get());
    CDS_Map* map = s_maps.Get(index);
    if (!map || map->IsClearing()) return;
    CDS_Map* taken = s_maps.Take(index);
    if (taken->Stock() == nullptr || !taken->Stock()->Take(taken)) Ds_Delete(taken);
}

void DsMap_EmptyStocks()
{
    MutexGuard lock(DsMutex_Get());
    for (CDsMapStock* stock : Stocks()) stock->Empty();
}

// ---------------------------------------------------------------------------------------------
// CDsMapStock

CDsMapStock::CDsMapStock(std::initializer_list<const char*> keys, int32_t textKey, size_t capacity)
    : m_count(int32_t(keys.size())), m_textKey(textKey), m_capacity(capacity)
{
    TWL_ASSERT(m_count <= kMaxKeys && textKey < m_count, "a map stock holds up to eight keys");
    uint32_t buckets[kMaxKeys];
    int32_t i = 0;
    for (const char* key : keys) {
        RValue_MakeString(&m_keys[i], key);
        buckets[i] = CDS_Map::KeyHash(&m_keys[i]) & uint32_t(DS_MAP_DEFAULT_BUCKETS - 1);
        ++i;
    }
    for (i = 0; i < m_count; ++i) {
        m_before[i] = m_after[i] = -1;
        for (int32_t j = 0; j < i; ++j)
            if (buckets[j] == buckets[i]) m_before[i] = j;
        for (int32_t j = m_count - 1; j > i; --j)
            if (buckets[j] == buckets[i]) m_after[i] = j;
    }
    m_maps.reserve(capacity);
    MutexGuard lock(DsMutex_Get());
    Stocks().push_back(this);
}

CDsMapStock::~CDsMapStock()
{
    MutexGuard lock(DsMutex_Get());
    Empty();
    std::vector<CDsMapStock*>& stocks = Stocks();
    std::erase(stocks, this);
    for (int32_t index = 0; index < s_maps.Length(); ++index)
        if (CDS_Map* map = s_maps.Get(index); map != nullptr && map->m_stock == this) map->m_stock = nullptr;
    for (int32_t i = 0; i < m_count; ++i) RValue_Free(&m_keys[i]);
}

CDS_Map* CDsMapStock::Build(const double* numbers, const char* text)
{
    CDS_Map* map = Ds_New<CDS_Map>();
    if (!map) return nullptr;
    for (int32_t i = 0; i < m_count; ++i) {
        OwnedValue value;
        if (i == m_textKey)
            RValue_MakeString(value.get(), text);
        else
            RValue_MakeReal(value.get(), numbers[i]);
        map->Add(&m_keys[i], value.get());
    }
    map->m_stock = this;
    return map;
}

void CDsMapStock::Refill(const Stocked& stocked, const double* numbers, const char* text)
{
    for (int32_t i = 0; i < m_count; ++i) {
        RValue& value = stocked.nodes[i]->value;
        if (i != m_textKey) {
            value.val = numbers[i];
        } else if (std::strcmp(value.AsString(), text) != 0) {
            // The same sender's address, packet after packet, keeps its string.
            RValue_Free(&value);
            RValue_MakeString(&value, text);
        }
    }
}

int32_t CDsMapStock::Make(const double* numbers, const char* text)
{
    MutexGuard lock(DsMutex_Get());
    CDS_Map* map;
    if (!m_maps.empty()) {
        const Stocked stocked = m_maps.back();
        m_maps.pop_back();
        Refill(stocked, numbers, text);
        map = stocked.map;
    } else {
        map = Build(numbers, text);
        if (!map) return -1;
    }
    const int32_t index = s_maps.Reserve();
    if (index < 0) {
        map->m_stock = nullptr;
        Ds_Delete(map);
        return -1;
    }
    s_maps.Store(index, map);
    return index;
}

bool CDsMapStock::Take(CDS_Map* map)
{
    if (m_maps.size() >= m_capacity || map->m_count != m_count || map->m_index != nullptr ||
        map->m_proxy.Get() != nullptr || map->m_buckets == nullptr || map->BucketCount() != DS_MAP_DEFAULT_BUCKETS)
        return false;
    Stocked stocked{map, {}};
    for (int32_t i = 0; i < m_count; ++i) {
        DsMapNode* node = map->FindNode(&m_keys[i]);
        const uint32_t kind = i == m_textKey ? VALUE_STRING : VALUE_REAL;
        // The raw kind word: a marked value fails too.
        if (!node || node->value.kind != kind) return false;
        stocked.nodes[i] = node;
    }
    // Every key where a fresh map has it, and (the count being right) nothing else: a key a
    // script deleted and added again may sit elsewhere in its bucket, and would iterate so.
    for (int32_t i = 0; i < m_count; ++i) {
        const DsMapNode* node = stocked.nodes[i];
        if (node->previous != (m_before[i] < 0 ? nullptr : stocked.nodes[m_before[i]]) ||
            node->next != (m_after[i] < 0 ? nullptr : stocked.nodes[m_after[i]]))
            return false;
    }
    m_maps.push_back(stocked);
    return true;
}

void CDsMapStock::Empty()
{
    MutexGuard lock(DsMutex_Get());
    for (const Stocked& stocked : m_maps) {
        stocked.map->m_stock = nullptr;
        Ds_Delete(stocked.map);
    }
    m_maps.clear();
}

void DsMapDestroyByIndex(int32_t index)
{
    MutexGuard lock(DsMutex_Get());
    // A destroyed map inside the table is left alone; only an index never handed out is an error.
    if (index < 0 || index >= s_maps.Length()) {
        Ds_RaiseNoIndex();
        return;
    }
    DsMap_DestroyIndex(index);
}

bool DsMapAddBool(int32_t index, const char* key, bool flag)
{
    RValue value;
    RValue_MakeBool(&value, flag);
    MutexGuard lock(DsMutex_Get());
    if (!key || !s_maps.Get(index)) return false;
    AddToIndex(index, key, &value);
    return true;
}

bool DsMapAddReal(int32_t index, const char* key, double number)
{
    RValue value;
    RValue_MakeReal(&value, number);
    MutexGuard lock(DsMutex_Get());
    if (!key || !s_maps.Get(index)) return false;
    AddToIndex(index, key, &value);
    return true;
}

void DsMap_Register()
{
    Function_AddTable(kFunctions);
}

bool DsMapAddStringString(int32_t map, const char* key, const char* value)
{
    OwnedValue text;
    RValue_MakeString(text.get(), value);
    return AddToIndex(map, key, text.get());
}

bool DsMapAddStringReal(int32_t map, const char* key, double value)
{
    RValue number;
    RValue_MakeReal(&number, value);
    return AddToIndex(map, key, &number);
}

bool DsMapAddStringInt64(int32_t map, const char* key, int64_t value)
{
    RValue number;
    RValue_MakeInt64(&number, value);
    return AddToIndex(map, key, &number);
}

void DsMapAddList(int32_t map, const char* key, int32_t list)
{
    MutexGuard lock(DsMutex_Get());
    CDS_Map* target = s_maps.Find(map);
    if (!target) return;
    if (!DsList_Table().Get(list)) {
        RaiseInvalidNested(DS_MARK_LIST);
        return;
    }
    OwnedValue keyValue;
    RValue_MakeString(keyValue.get(), key);
    RValue index;
    RValue_MakeReal(&index, list);
    target->Add(keyValue.get(), &index, DS_MARK_LIST);
}

void DsMapClear(int32_t map)
{
    MutexGuard lock(DsMutex_Get());
    if (CDS_Map* target = s_maps.Find(map)) target->Clear();
}
