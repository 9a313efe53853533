#include "core/WithIterator.h"

// The list is built once, at the start of the loop, so instances created or destroyed by the
// loop's body change nothing about which instances it visits. It is walked from its end, which
// keeps the walk to a pointer step and puts the first element to visit in self at once.

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "core/Convert.h"
#include "core/Error.h"
#include "core/InstanceProvider.h"
#include "core/MemoryManager.h"
#include "core/RValue.h"

namespace {

constexpr int32_t kFirstObjectIndex = 0;

// A list's block: its capacity in elements, then the list (the sentinel first). Blocks are kept
// for the next loops of the thread once their loop ends, so a loop's start allocates nothing once
// the thread has run a few (nested loops hold one block each). They are heap blocks, never pool
// elements (at most 512 bytes, or 16,384 exactly), so the spares of an ending thread go back
// without its pool cache, which may be gone by then.
constexpr size_t kSpareBlocks = 8;
constexpr size_t kLargestSpare = 4096;
constexpr size_t kSmallestBlock = 127;
constexpr size_t kPoolPageElements = 16384 / sizeof(PTObjectBase*);

struct SpareBlocks {
    PTObjectBase** blocks[kSpareBlocks];
    size_t count = 0;
    ~SpareBlocks()
    {
        while (count > 0) MemoryManager::Free(blocks[--count]);
    }
};

SpareBlocks& Spares()
{
    thread_local SpareBlocks spares;
    return spares;
}

size_t CapacityOf(PTObjectBase** block)
{
    return reinterpret_cast<size_t>(block[0]);
}

// A list of at least the given length (the sentinel included).
PTObjectBase** TakeList(size_t length)
{
    SpareBlocks& spares = Spares();
    for (size_t i = spares.count; i > 0; --i) {
        PTObjectBase** block = spares.blocks[i - 1];
        if (CapacityOf(block) < length) continue;
        spares.blocks[i - 1] = spares.blocks[--spares.count];
        return block + 1;
    }
    size_t capacity = std::max(length, kSmallestBlock);
    if (capacity + 1 == kPoolPageElements) ++capacity;
    auto** block = static_cast<PTObjectBase**>(
        MemoryManager::Alloc((capacity + 1) * sizeof(PTObjectBase*), __FILE__, __LINE__, false));
    if (block == nullptr) return nullptr; // the manager reported it
    block[0] = reinterpret_cast<PTObjectBase*>(capacity);
    return block + 1;
}

void GiveListBack(PTObjectBase** list)
{
    if (list == nullptr) return;
    PTObjectBase** block = list - 1;
    SpareBlocks& spares = Spares();
    if (spares.count < kSpareBlocks && CapacityOf(block) <= kLargestSpare) {
        spares.blocks[spares.count++] = block;
        return;
    }
    MemoryManager::Free(block);
}

// Takes the elements into a sentinel-headed list: self gets the last, the rest wait in the list.
int32_t StartWalk(WithIterator* it, PTObjectBase** self, const std::vector<PTObjectBase*>& elements)
{
    if (elements.empty()) return 0;
    const size_t waiting = elements.size() - 1;
    it->list = TakeList(waiting + 1);
    if (it->list == nullptr) return 0;
    it->list[0] = nullptr;
    for (size_t i = 0; i < waiting; ++i) it->list[i + 1] = elements[i];
    it->cursor = it->list + waiting + 1;
    *self = elements.back();
    return int32_t(elements.size());
}

// One element waits for nothing, so it needs no list: self gets it, and Next finds no list.
// A with over one struct or instance, the commonest form, allocates nothing.
int32_t StartOne(WithIterator* it, PTObjectBase** self, PTObjectBase* element)
{
    it->list = nullptr;
    it->cursor = nullptr;
    *self = element;
    return 1;
}

// What a loop's start collects, kept from loop to loop so that a start allocates only its list.
// No script runs while it is filled and copied, so one per thread serves nested loops too.
std::vector<PTObjectBase*>& Collected()
{
    thread_local std::vector<PTObjectBase*> collected;
    collected.clear();
    return collected;
}

// Whether an instance was collected twice. An object's own list holds each of its instances once,
// so a repeat can only be one taken from the pending lists, from the first of them on; with few of
// those (the usual case is none) each is looked for among the ones before it.
bool HasRepeats(const std::vector<PTObjectBase*>& collected, size_t firstPending)
{
    constexpr size_t kPairwiseBudget = 4096;
    const size_t n = collected.size();
    if (firstPending >= n) return false;
    if ((n - firstPending) * n <= kPairwiseBudget) {
        for (size_t i = firstPending; i < n; ++i)
            if (std::find(collected.begin(), collected.begin() + ptrdiff_t(i), collected[i]) !=
                collected.begin() + ptrdiff_t(i))
                return true;
        return false;
    }
    thread_local std::vector<PTObjectBase*> sorted;
    sorted.assign(collected.begin(), collected.end());
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

// Each instance once, at the place of its last collection.
std::vector<PTObjectBase*> KeepLastOccurrences(const std::vector<PTObjectBase*>& collected)
{
    std::vector<PTObjectBase*> kept;
    std::unordered_set<PTObjectBase*> seen;
    for (auto it = collected.rbegin(); it != collected.rend(); ++it)
        if (seen.insert(*it).second) kept.push_back(*it);
    return std::vector<PTObjectBase*>(kept.rbegin(), kept.rend());
}

bool IsNumberLike(RValueKind kind)
{
    switch (kind) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF:
        return true;
    default:
        return false;
    }
}

} // namespace

int32_t WithIterator_Begin(WithIterator* it, PTObjectBase** self, PTObjectBase** other, const RValue* target)
{
    *it = WithIterator{*self, *other, nullptr, nullptr};
    const RValueKind kind = target->Kind();
    if (kind == VALUE_UNDEFINED) return -1;
    if (kind == VALUE_OBJECT) {
        // A null object names nothing to visit.
        if (target->AsObject() == nullptr) return 0;
        *other = it->savedSelf;
        return StartOne(it, self, target->AsObject());
    }
    if (!IsNumberLike(kind)) {
        Error_RaiseMessage("invalid with reference");
        return 0;
    }

    const int32_t t = RValue_ToInt32(target);
    if (t >= TARGET_FIRST_INSTANCE_ID) {
        PTObjectBase* instance = Instances_FindById(t, INSTANCE_FLAGS_INACTIVE);
        if (!instance) return 0;
        *other = it->savedSelf;
        return StartOne(it, self, instance);
    }
    if (t >= kFirstObjectIndex) {
        *other = it->savedSelf;
        const int32_t count = WithIterator_BeginObject(it, self, t);
        if (count <= 0) *other = it->savedOther;
        return count;
    }
    switch (t) {
    case -1:
    case -6:
        *other = it->savedSelf;
        return StartOne(it, self, it->savedSelf);
    case TARGET_OTHER:
        *other = it->savedSelf;
        return StartOne(it, self, it->savedOther);
    case TARGET_ALL: {
        std::vector<PTObjectBase*>& all = Collected();
        Instances_ForEachActive([&](PTObjectBase* instance) {
            all.push_back(instance);
            return true;
        });
        if (all.empty()) return 0;
        *other = it->savedSelf;
        return StartWalk(it, self, all);
    }
    case TARGET_NOONE:
    case TARGET_GLOBAL:
    case -7:
        return -1;
    default:
        return 0;
    }
}

int32_t WithIterator_BeginObject(WithIterator* it, PTObjectBase** self, int32_t objectIndex)
{
    IInstanceProvider* provider = InstanceProvider_Get();
    if (!provider) return 0;
    std::vector<PTObjectBase*>& collected = Collected();
    if (!provider->CollectActive(objectIndex, collected)) return 0;
    const size_t firstPending = collected.size();
    if (provider->HasPending()) {
        // Instances made or woken in this stage are not on the object's list yet.
        auto takePending = [&](PTObjectBase* instance) {
            if (Instance_IsActive(instance) &&
                provider->IsOrDescendsFrom(provider->ObjectIndexOf(instance), objectIndex))
                collected.push_back(instance);
            return true;
        };
        provider->ForEach(InstanceList::PendingCreated, -1, takePending);
        provider->ForEach(InstanceList::PendingActivated, -1, takePending);
    }
    if (HasRepeats(collected, firstPending)) return StartWalk(it, self, KeepLastOccurrences(collected));
    return StartWalk(it, self, collected);
}

void WithIterator_End(WithIterator* it, PTObjectBase** self, PTObjectBase** other)
{
    GiveListBack(it->list);
    it->list = nullptr;
    it->cursor = nullptr;
    *self = it->savedSelf;
    *other = it->savedOther;
}

WithLoop::WithLoop(PTObjectBase** self, PTObjectBase** other, const RValue* target)
    : m_it{*self, *other, nullptr, nullptr}, m_self(self), m_other(other), m_count(0), m_valid(false)
{
    m_count = WithIterator_Begin(&m_it, self, other, target);
    m_valid = m_count > 0;
}

WithLoop::~WithLoop()
{
    WithIterator_End(&m_it, m_self, m_other);
}
