#pragma once
// Track paths: copies of the evaluation path stack that name one occurrence of a keyframe
// channel inside nested sequences, and the map keyed by them that a sequence instance keeps its
// controlled instances and its voices in. Lookups hash the path and compare it too, so two paths
// of one hash keep two entries.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "layer/IntHashMap.h"

class PTObjectBase;

using TrackPath = std::vector<PTObjectBase*>;

// The XOR over the entries of (w << (31 - r)) | (w >> r), w the entry's low 32 bits and
// r = (i + 7) mod 32; 0 for an empty path.
uint32_t TrackPath_Hash(const TrackPath& path);
bool TrackPath_Equals(const TrackPath& a, const TrackPath& b);
// A copy of the evaluation path stack.
TrackPath TrackPath_Current();

template <class V>
class TrackPathMap {
public:
    struct Entry {
        TrackPath path;
        V value;
    };

    TrackPathMap() = default;
    TrackPathMap(const TrackPathMap&) = delete;
    TrackPathMap& operator=(const TrackPathMap&) = delete;
    ~TrackPathMap()
    {
        m_buckets.ForEach([](int32_t, Bucket* bucket) { delete bucket; });
    }

    V* Find(const TrackPath& path) const
    {
        Bucket* bucket = m_buckets.Find(Key(path));
        if (!bucket) return nullptr;
        for (const std::unique_ptr<Entry>& entry : *bucket)
            if (TrackPath_Equals(entry->path, path)) return &entry->value;
        return nullptr;
    }
    // A new entry; one already under the path is replaced.
    V* Insert(TrackPath path, V value)
    {
        if (V* found = Find(path)) {
            *found = std::move(value);
            return found;
        }
        const int32_t key = Key(path);
        Bucket* bucket = m_buckets.Find(key);
        if (!bucket) {
            bucket = new Bucket;
            m_buckets.Insert(key, bucket);
        }
        bucket->push_back(std::make_unique<Entry>(Entry{std::move(path), std::move(value)}));
        ++m_count;
        return &bucket->back()->value;
    }
    void Remove(const TrackPath& path)
    {
        const int32_t key = Key(path);
        Bucket* bucket = m_buckets.Find(key);
        if (!bucket) return;
        for (auto at = bucket->begin(); at != bucket->end(); ++at) {
            if (!TrackPath_Equals((*at)->path, path)) continue;
            bucket->erase(at);
            --m_count;
            break;
        }
        if (bucket->empty()) {
            m_buckets.Remove(key);
            delete bucket;
        }
    }
    // Every entry's value, in table order (entries of one hash in insertion order).
    template <class Visit>
    void ForEach(Visit&& visit) const
    {
        m_buckets.ForEach([&](int32_t, Bucket* bucket) {
            for (const std::unique_ptr<Entry>& entry : *bucket) visit(entry->value);
        });
    }
    int32_t Count() const { return m_count; }
    void Clear()
    {
        m_buckets.ForEach([](int32_t, Bucket* bucket) { delete bucket; });
        m_buckets.Clear();
        m_count = 0;
    }

private:
    using Bucket = std::vector<std::unique_ptr<Entry>>;
    static int32_t Key(const TrackPath& path) { return int32_t(TrackPath_Hash(path) & 0x7FFFFFFFu); }

    IntHashMap<Bucket> m_buckets{8};
    int32_t m_count = 0;
};
