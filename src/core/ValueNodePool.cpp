#include "core/ValueNodePool.h"

#include "core/CBucket.h"
#include "core/RValue.h"

#include <cstdlib>

// Freed nodes go to a recycle list of our own rather than back into the pool, so that the
// statistics can tell nodes that freed objects returned from nodes never handed out, and so
// that returning a node needs no ownership check against the pool's chunks.
//
// The recycle list is first a stack of pointers, and only past its capacity a list linked
// through the nodes. Nodes come back in the order the collector found their objects dead, all
// over memory; popping a linked list reads each node's link, a miss on every allocation that
// fetching one node ahead did not hide. A pop from the stack reads no node, and the node a few
// pops ahead is asked for, for writing, since its new owner writes it first.

namespace {

using NodeBucket = CBucket<16, 1048576, 0>;

struct RecycledNode {
    RecycledNode* next;
};

// 8 MB of pointers at most, reserved up front and touched only as far as it fills.
constexpr uint32_t kStackCapacity = uint32_t(1) << 20;
constexpr uint32_t kFetchAhead = 8;

struct NodePool {
    NodeBucket bucket;
    RValue** stack = nullptr;
    uint32_t stackCapacity = 0;
    uint32_t stackCount = 0;
    RecycledNode* recycled = nullptr; // what the stack had no room for
    uint32_t recycledCount = 0;       // the stack's and the list's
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
    static NodePool* pool = [] {
        auto* made = new NodePool;
        made->stack = static_cast<RValue**>(std::malloc(sizeof(RValue*) * kStackCapacity));
        made->stackCapacity = made->stack ? kStackCapacity : 0;
        return made;
    }();
    s_pool = pool;
}

RValue* ValueNodePool_Alloc()
{
    NodePool& pool = Pool();
    if (pool.stackCount > 0) {
        RValue* node = pool.stack[--pool.stackCount];
        if (pool.stackCount >= kFetchAhead) __builtin_prefetch(pool.stack[pool.stackCount - kFetchAhead], 1);
        --pool.recycledCount;
        return node;
    }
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
    ++pool.recycledCount;
    if (pool.stackCount < pool.stackCapacity) {
        pool.stack[pool.stackCount++] = node;
        return;
    }
    auto* recycled = reinterpret_cast<RecycledNode*>(node);
    recycled->next = pool.recycled;
    pool.recycled = recycled;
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
    for (RValue& value : lists->values) RValue_Free(&value);
    lists->values.clear();
}
