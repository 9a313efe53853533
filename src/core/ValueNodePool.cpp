#include "core/ValueNodePool.h"

#include "core/CBucket.h"
#include "core/RValue.h"

// Freed nodes go to a recycle list of our own rather than back into the pool, so that the
// statistics can tell nodes that freed objects returned from nodes never handed out, and so
// that returning a node needs no ownership check against the pool's chunks.

namespace {

using NodeBucket = CBucket<16, 1048576, 0>;

struct RecycledNode {
    RecycledNode* next;
};

struct NodePool {
    NodeBucket bucket;
    RecycledNode* recycled = nullptr;
    uint32_t recycledCount = 0;
};

NodePool* s_pool = nullptr;

NodePool& Pool()
{
    if (!s_pool) ValueNodePool_Init();
    return *s_pool;
}

} // namespace

void ValueNodePool_Init()
{
    // Never destroyed: members of objects that outlive static destruction still hold nodes.
    static NodePool* pool = new NodePool;
    s_pool = pool;
}

RValue* ValueNodePool_Alloc()
{
    NodePool& pool = Pool();
    if (RecycledNode* node = pool.recycled) {
        pool.recycled = node->next;
        // The next node is asked for now, so that its link is in by the next allocation.
        if (pool.recycled) __builtin_prefetch(pool.recycled);
        --pool.recycledCount;
        return reinterpret_cast<RValue*>(node);
    }
    return static_cast<RValue*>(pool.bucket.Alloc(false));
}

void ValueNodePool_Recycle(RValue* node)
{
    if (!node) return;
    NodePool& pool = Pool();
    auto* recycled = reinterpret_cast<RecycledNode*>(node);
    recycled->next = pool.recycled;
    pool.recycled = recycled;
    ++pool.recycledCount;
}

int64_t ValueNodePool_FreeBytes()
{
    NodePool& pool = Pool();
    return (int64_t(pool.bucket.FreeCount()) + int64_t(pool.recycledCount)) * 16;
}

uint32_t ValueNodePool_RecycleCount()
{
    return Pool().recycledCount;
}

void DeferredFreeLists_Process(DeferredFreeLists* lists)
{
    for (const DeferredRelease& release : lists->releases) {
        RValue_Free(release.node);
        RValue_MakeUndefined(release.node);
        if (release.flags & 1) ValueNodePool_Recycle(release.node);
    }
    lists->releases.clear();
    for (RValue* node : lists->nodes) ValueNodePool_Recycle(node);
    lists->nodes.clear();
}
