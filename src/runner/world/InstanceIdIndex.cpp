#include "runner/world/InstanceIdIndex.h"

#include <list>
#include <utility>

#include "runner/world/Instance.h"

namespace {

constexpr uint32_t kBucketCount = 512;
constexpr uint32_t kBucketMask = kBucketCount - 1;

struct IdIndex {
    std::list<std::pair<int32_t, CInstance*>> buckets[kBucketCount];
    int32_t count = 0;
};

IdIndex& Index()
{
    static IdIndex index;
    return index;
}

std::list<std::pair<int32_t, CInstance*>>& BucketOf(int32_t id)
{
    return Index().buckets[uint32_t(id) & kBucketMask];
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
    BucketOf(instance->m_id).emplace_back(instance->m_id, instance);
    ++Index().count;
}

void InstanceHash_Remove(CInstance* instance)
{
    auto& bucket = BucketOf(instance->m_id);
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

void InstanceHash_Free()
{
    // Each instance is taken out before it is deleted, so its destructor never finds itself in
    // a half-emptied table.
    for (auto& bucket : Index().buckets) {
        while (!bucket.empty()) {
            CInstance* instance = bucket.front().second;
            bucket.pop_front();
            --Index().count;
            delete instance;
        }
    }
    Index().count = 0;
}
