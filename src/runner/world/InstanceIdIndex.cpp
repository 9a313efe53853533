#include "runner/world/InstanceIdIndex.h"

#include <list>
#include <utility>
#include <vector>

#include "runner/world/Instance.h"

namespace {

constexpr uint32_t kInitialBucketCount = 512;
// Chains average at most this many entries before the table doubles.
constexpr int32_t kEntriesPerBucket = 2;

using Bucket = std::list<std::pair<int32_t, CInstance*>>;

struct IdIndex {
    std::vector<Bucket> buckets = std::vector<Bucket>(kInitialBucketCount);
    int32_t count = 0;
};

IdIndex& Index()
{
    static IdIndex index;
    return index;
}

Bucket& BucketOf(int32_t id)
{
    std::vector<Bucket>& buckets = Index().buckets;
    return buckets[uint32_t(id) & uint32_t(buckets.size() - 1)];
}

// Doubles the buckets. Bucket b splits into b and b + old size; its entries are spliced across
// in their order (no entry is copied), so each new bucket keeps the order its entries were
// entered in.
void Grow()
{
    std::vector<Bucket>& old = Index().buckets;
    const uint32_t size = uint32_t(old.size()) * 2;
    std::vector<Bucket> grown(size);
    for (Bucket& bucket : old) {
        while (!bucket.empty()) {
            Bucket& to = grown[uint32_t(bucket.front().first) & (size - 1)];
            to.splice(to.end(), bucket, bucket.begin());
        }
    }
    old.swap(grown);
}

} // namespace

CInstance* FindInstanceById(int32_t id)
{
    if (id < 0) return nullptr;
    for (const auto& [key, instance] : BucketOf(id))
        if (key == id) return instance;
    return nullptr;
}

void InstanceHash_Add(CInstance* instance)
{
    IdIndex& index = Index();
    if (index.count >= int32_t(index.buckets.size()) * kEntriesPerBucket && index.buckets.size() < (1u << 30)) Grow();
    BucketOf(instance->m_id).emplace_back(instance->m_id, instance);
    ++index.count;
}

void InstanceHash_Remove(CInstance* instance)
{
    Bucket& bucket = BucketOf(instance->m_id);
    for (auto it = bucket.begin(); it != bucket.end(); ++it) {
        if (it->second != instance) continue;
        bucket.erase(it);
        --Index().count;
        return;
    }
}

int32_t InstanceHash_Count()
{
    return Index().count;
}

uint32_t InstanceHash_BucketCount()
{
    return uint32_t(Index().buckets.size());
}

void InstanceHash_Free()
{
    // Each instance is taken out before it is deleted, so its destructor never finds itself in
    // a half-emptied table. Buckets are taken by position: a destructor may still enter or
    // remove another instance.
    std::vector<Bucket>& buckets = Index().buckets;
    for (size_t b = 0; b < buckets.size(); ++b) {
        while (!buckets[b].empty()) {
            CInstance* instance = buckets[b].front().second;
            buckets[b].pop_front();
            --Index().count;
            delete instance;
        }
    }
    Index().count = 0;
    std::vector<Bucket>(kInitialBucketCount).swap(Index().buckets);
}
