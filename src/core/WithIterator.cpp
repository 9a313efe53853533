#include "core/WithIterator.h"

// The list is built once, at the start of the loop, so instances created or destroyed by the
// loop's body change nothing about which instances it visits. It is walked from its end, which
// keeps the walk to a pointer step and puts the first element to visit in self at once.

#include <unordered_set>
#include <vector>

#include "core/Convert.h"
#include "core/Error.h"
#include "core/InstanceProvider.h"
#include "core/MemoryManager.h"
#include "core/RValue.h"

namespace {

constexpr int32_t kFirstObjectIndex = 0;

// Takes the elements into a sentinel-headed list: self gets the last, the rest wait in the list.
int32_t StartWalk(WithIterator* it, PTObjectBase** self, const std::vector<PTObjectBase*>& elements)
{
    if (elements.empty()) return 0;
    const size_t waiting = elements.size() - 1;
    it->list = static_cast<PTObjectBase**>(
        MemoryManager::Alloc((waiting + 1) * sizeof(PTObjectBase*), __FILE__, __LINE__, false));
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
        std::vector<PTObjectBase*> all;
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
    if (!provider || !provider->ObjectExists(objectIndex)) return 0;
    std::vector<PTObjectBase*> collected;
    provider->ForEach(InstanceList::Object, objectIndex, [&](PTObjectBase* instance) {
        if (Instance_IsActive(instance)) collected.push_back(instance);
        return true;
    });
    // Instances made or woken in this stage are not on the object's list yet.
    auto takePending = [&](PTObjectBase* instance) {
        if (Instance_IsActive(instance) && provider->IsOrDescendsFrom(provider->ObjectIndexOf(instance), objectIndex))
            collected.push_back(instance);
        return true;
    };
    provider->ForEach(InstanceList::PendingCreated, -1, takePending);
    provider->ForEach(InstanceList::PendingActivated, -1, takePending);
    return StartWalk(it, self, KeepLastOccurrences(collected));
}

bool WithIterator_Next(WithIterator* it, PTObjectBase** self, PTObjectBase** /*other*/)
{
    if (it->list == nullptr || it->cursor == it->list) return false;
    --it->cursor;
    if (*it->cursor == nullptr) return false;
    *self = *it->cursor;
    return true;
}

void WithIterator_End(WithIterator* it, PTObjectBase** self, PTObjectBase** other)
{
    MemoryManager::Free(it->list);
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

void WithLoop::Next()
{
    m_valid = WithIterator_Next(&m_it, m_self, m_other);
}
