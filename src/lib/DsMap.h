#pragma once
// CDS_Map: the chained hash map of script keys and values behind the ds_map_* built-ins; the map
// table, and the map calls of the asynchronous results, the JSON conversion and the extension
// interface.
//
// Invariants:
// - A key lives in bucket (hash AND mask); the bucket count (mask + 1) is fixed when the map is
//   made and need not be a power of two (a count that is not reaches only some buckets). Nodes
//   keep insertion order within their bucket, and iteration runs from bucket 0 to the last, head
//   to tail in each.
// - The bucket count is what scripts asked for (256 by default) and fixes the iteration order,
//   so a large map has long chains. Once a map holds more than four nodes a bucket it keeps an
//   index beside them: an open-addressing table of every node by its hash, which finds a key in
//   constant time whatever the chains' length. The index holds exactly the map's nodes; the
//   buckets alone say the order. (On a machine whose addresses do not fit in 48 bits the map
//   keeps no index and walks its chains.)
// - Keys never carry marks; values may (lib/DsTable.h).
// - CDS_Map takes no lock of its own except in Clear: every caller outside the built-ins holds
//   "DsMutex".

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/RValue.h"
#include "lib/DsTable.h"

template <class T>
class CDsTable;
class CDsMapStock;

constexpr int32_t DS_MAP_DEFAULT_BUCKETS = 256;
// More buckets than this are refused.
constexpr int64_t DS_MAP_MAX_BUCKETS = int64_t(1) << 30;

struct DsMapNode {
    DsMapNode* previous;
    DsMapNode* next;
    uint32_t hash;
    RValue key;
    RValue value;
};

struct DsMapBucket {
    DsMapNode* head;
    DsMapNode* tail;
};

// A node of a map found by its key's hash, beside the buckets (see CDS_Map): the node's address
// in the low 48 bits and the top 16 bits of its hash above them, so that most probes of other
// keys need not read the node; 0 for an empty entry. Eight bytes, so that the index of a large
// map takes about the room of the buckets of a standard library map.
struct DsMapIndexEntry {
    uint64_t word;
};

class CDS_Map {
public:
    // bucketCount: at least 1.
    explicit CDS_Map(int32_t bucketCount = DS_MAP_DEFAULT_BUCKETS);
    // Clears the map (nested destruction) and frees it.
    ~CDS_Map();
    CDS_Map(const CDS_Map&) = delete;
    CDS_Map& operator=(const CDS_Map&) = delete;

    // CRC-32 of a string's text or of the 8 bytes of a real or a pointer; numbers of other
    // kinds hash as the real of the same value, so 1, the int32 1 and true share a hash.
    static uint32_t KeyHash(const RValue* key);

    // The node whose key has the same hash and compares equal within the precision.
    DsMapNode* FindNode(const RValue* key) const;
    // The matching entry's value, or null.
    RValue* Find(const RValue* key) const;
    // Adds copies when the key is absent; the new value takes mark. False when the key was
    // present (nothing changes) or after a raise.
    bool Add(const RValue* key, const RValue* value, uint32_t mark = 0);
    // Adds key (a string) and the text as a string when it is not null, else the number.
    bool AddStringKey(const char* key, double number, const char* text);
    // Stores key and value whether or not the key is present; previous, when given, receives
    // the old value, or the new one when the key was new (without marks). Raises "Illegal key
    // type for ds_map" for a key kind that cannot be set, and goes on when the raise returns.
    void Set(const RValue* key, const RValue* value, RValue* previous);
    // True when the key was present and its value replaced; otherwise the pair is added.
    bool Replace(const RValue* key, const RValue* value, uint32_t mark = 0);
    // A marked value's nested container stays alive.
    void Delete(const RValue* key);

    DsMapNode* First() const;
    DsMapNode* Last() const;
    DsMapNode* Next(const DsMapNode* node) const;
    DsMapNode* Previous(const DsMapNode* node) const;
    // The first node, in iteration order, whose key compares equal (no hashing, as the key
    // walks of find_next and find_previous have it).
    DsMapNode* WalkToKey(const RValue* key) const;

    int32_t Size() const { return m_count; }
    int32_t BucketCount() const { return m_mask + 1; }
    // Whether the map keeps its index of nodes by hash now.
    bool HasIndex() const { return m_index != nullptr; }

    // Nested destruction of every marked value; the buckets stay. Under "DsMutex".
    void Clear();
    // Copies of source's entries (without marks) in source's order, rehashed here.
    bool Assign(const CDS_Map* source);
    void MarkValues(PTObjectBase* parent) const;

    std::string WriteToString() const;
    // Empties the map first, whatever the text; false when the version is not a map's or the
    // text is refused.
    bool ReadFromString(const char* text);

    bool IsClearing() const { return m_clearing; }
    // The stock the map goes back to when destroyed through the table; null for every map
    // scripts make.
    CDsMapStock* Stock() const { return m_stock; }

private:
    friend class CDsMapStock;

    // The node of FindNode for a key whose hash is known.
    DsMapNode* FindNodeHashed(const RValue* key, uint32_t hash) const;
    // The same by walking the key's bucket: the first equal node in the bucket's order.
    DsMapNode* FindInBucket(const RValue* key, uint32_t hash) const;
    // Appends without looking for an equal key.
    DsMapNode* Append(const RValue* key, const RValue* value, uint32_t hash);
    // The index: built once the chains grow long, kept up to date after that, dropped with the
    // nodes. A node whose address does not fit an entry drops it for good (m_indexRefused).
    void IndexInsert(DsMapNode* node);
    void IndexRemove(const DsMapNode* node);
    bool IndexGrow(uint32_t capacity);
    void IndexFree();
    bool EnsureBuckets();
    void Unlink(DsMapNode* node);
    // Releases and frees every node; nested containers are destroyed only when asked.
    void FreeNodes(bool destroyNested);

    DsMapBucket* m_buckets = nullptr; // made at the first insert
    DsMapIndexEntry* m_index = nullptr;
    uint32_t m_indexMask = 0; // capacity - 1 while there is an index
    int32_t m_mask;
    int32_t m_count = 0;
    bool m_clearing = false;
    bool m_indexRefused = false;
    CDsMapStock* m_stock = nullptr;
    CDsProxyHold m_proxy{DS_KIND_MAP, this};
};

// A stock of maps of one fixed list of string keys, for the results that are made again and
// again (an Async Networking data event per packet). A map of the stock is an ordinary map of
// the table; once destroyed through the table it comes back to the stock when it still holds
// exactly its keys, laid out as a fresh one lays them (so iteration order is the same), with
// unmarked values of the kinds it was given and no collector proxy, and is handed out again
// with new values: a steady stream of such results allocates nothing. Any other map is freed as
// usual. The stock keeps at most capacity maps. It takes "DsMutex" itself.
class CDsMapStock {
public:
    static constexpr int32_t kMaxKeys = 8;
    // keys: distinct texts, in the order they are added; textKey: the key whose value is a
    // string, or -1 when every value is a real.
    CDsMapStock(std::initializer_list<const char*> keys, int32_t textKey, size_t capacity);
    // Frees what it holds; maps of it still in the table are freed as any map once destroyed.
    ~CDsMapStock();
    CDsMapStock(const CDsMapStock&) = delete;
    CDsMapStock& operator=(const CDsMapStock&) = delete;

    // A map at the lowest free index of the table, as CreateDsMap would make it from the keys
    // with the numbers (text for the text key): its index, or -1 after a raise.
    int32_t Make(const double* numbers, const char* text);
    // A map of this stock that left the table: true when the stock kept it, false when the
    // caller frees it.
    bool Take(CDS_Map* map);
    // Frees every map the stock holds (the end of a run).
    void Empty();
    size_t Held() const { return m_maps.size(); }

private:
    struct Stocked {
        CDS_Map* map;
        DsMapNode* nodes[kMaxKeys];
    };
    CDS_Map* Build(const double* numbers, const char* text);
    void Refill(const Stocked& stocked, const double* numbers, const char* text);

    int32_t m_count = 0;
    int32_t m_textKey = -1;
    size_t m_capacity = 0;
    RValue m_keys[kMaxKeys];
    // For each key, the keys just before and after it in its bucket (-1: none), as the keys'
    // order lays them out in a fresh map.
    int32_t m_before[kMaxKeys];
    int32_t m_after[kMaxKeys];
    std::vector<Stocked> m_maps;
};

CDsTable<CDS_Map>& DsMap_Table();
// The number of live maps; highest becomes the highest live index (-1 for none).
int32_t DsMap_GetStats(int32_t* highest, int32_t* length);

// Under "DsMutex": the map at index, or null when there is none.
CDS_Map* GetDsMapByIndex(int32_t index);
// Under "DsMutex": reserves a map index for a map the caller makes later (asynchronous request
// records, JSON conversion); no other create or reservation gets it meanwhile. -1 after a raise.
int32_t DsMapReserveIndex();
// Makes a new empty map at a reserved index; null after a raise (the index stays reserved).
CDS_Map* DsMap_CreateAtReserved(int32_t index);
// Gives a reserved index back unused.
void DsMap_CancelReserved(int32_t index);
// n triples of (const char* key, double number, const char* text or null): a new map with each
// key mapped to its text when there is one, else to its number; a repeated key keeps its first
// value. The map's index, or -1 after a raise.
int32_t CreateDsMap(int n, ...);
// ds_map_destroy of the index.
void DsMapDestroyByIndex(int32_t index);
// Frees the maps every stock holds (DS_FreeAll).
void DsMap_EmptyStocks();
// When the key is not null and the map exists: adds key -> a bool or a real (an existing key
// keeps its value) and gives true; false otherwise.
bool DsMapAddBool(int32_t index, const char* key, bool flag);
bool DsMapAddReal(int32_t index, const char* key, double value);

void DsMap_Register();

// The extension interface. A map index that names no map gives false (the add functions) or
// raises "Data structure with index does not exist.".
bool DsMapAddStringString(int32_t map, const char* key, const char* value);
bool DsMapAddStringReal(int32_t map, const char* key, double value);
bool DsMapAddStringInt64(int32_t map, const char* key, int64_t value);
// Adds key -> the list index marked as a list; raises "Invalid list index for value" when the
// list does not exist.
void DsMapAddList(int32_t map, const char* key, int32_t list);
void DsMapClear(int32_t map);
