/*
 * Loads and runs object events and keeps the shared tables that say which objects have which
 * event. BuildObjectEventLists walks the object table, refills the lists and then has
 * CreateColPairs add the collision pairs; both live in one function-local EventLists.
 * Event_ObjectList and Event_AnyObjectMayHave read from it, the latter trusting it only while the
 * recorded generation equals g_ObjectEventsGeneration. A CEvent owns its code and runs it through
 * Execute, or hands out the bare compiled function for dispatch to call itself.
 */
#include "runner/world/Event.h"

#include <algorithm>

#include "core/Console.h"
#include "core/OwnedValue.h"
#include "core/RValue.h"
#include "platform/Clock.h"
#include "runner/data/Code.h"
#include "runner/data/GeneralInfo.h"
#include "runner/data/LayoutReader.h"
#include "runner/data/format/EventFormat.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/Object.h"

namespace {

// Bit 57 of the general information's feature mask asks for the collision pair set. Data files
// before the mask (format 11 and older) read as every bit set.
constexpr uint64_t kFeatureCollisionPairs = uint64_t(1) << 57;

// Which subtypes of each type get a list. Key codes are virtual-key codes up to 255: the left
// and right Shift, Ctrl and Alt keys and the OEM keys sit above 128, so the three key types
// cover the whole byte.
struct ListRange {
    int32_t type;
    int32_t lastSubtype; // -1: counts reset only
};
constexpr ListRange kListRanges[] = {
    {EVENT_CREATE, 0},       {EVENT_DESTROY, 0},   {EVENT_ALARM, 12},    {EVENT_STEP, 16}, {EVENT_COLLISION, -1},
    {EVENT_KEYBOARD, 255},   {EVENT_MOUSE, 128},   {EVENT_OTHER, 128},   {EVENT_DRAW, 77}, {EVENT_KEYPRESS, 255},
    {EVENT_KEYRELEASE, 255}, {EVENT_GESTURE, 128}, {EVENT_PRECREATE, 0},
};

struct EventLists {
    std::vector<int32_t> lists[EVENT_TYPE_COUNT][EVENT_SUBTYPE_COUNT];
    // Each pair is one number, the larger object index in the high 32 bits and the smaller in the
    // low 32.
    std::unordered_set<uint64_t> pairs;
    // The event generation the lists were built at; they say who has what only while it holds.
    bool built = false;
    uint32_t builtGeneration = 0;
};

EventLists& Lists()
{
    static EventLists lists;
    return lists;
}

// The object table is searched for a physics user only when neither the global flag nor the
// feature bit already asks for the pairs.
bool PairSetNeeded()
{
    if (g_CollisionPairsNeeded || (g_GeneralInfo.featureMask & kFeatureCollisionPairs) != 0) return true;
    for (int32_t index = 0; index < Object_Count(); ++index) {
        const CObject* object = Object_Find(index);
        if (object != nullptr && object->m_usesPhysics) return true;
    }
    return false;
}

} // namespace

CEvent::CEvent(std::unique_ptr<CCode> code, uint32_t owner) : m_owner(owner), m_code(std::move(code))
{}

CEvent::CEvent() = default;

// Defined here, where CCode is a complete type; the header only forward declares it, and
// unique_ptr cannot delete an incomplete type.
CEvent::~CEvent() = default;

bool CEvent::LoadFromChunk(DataReader& body)
{
    const uint32_t actionCount = body.U32();
    if (!body.CountFits(actionCount, 4)) {
        body.Fail("event: %u action records do not fit", actionCount);
        return false;
    }
    // An event without actions is valid: m_code stays null, and DirectFunction then gives null.
    if (actionCount == 0) return !body.Failed();
    // Only the first action is followed, whatever the count; its offset comes right after the
    // count.
    DataReader action = body.RecordAt(body.U32(), ACTION_RECORD_SIZE);
    ActionRecord record;
    Layout_Read(action, record);
    if (body.Failed()) return false;
    m_code = std::make_unique<CCode>(int32_t(record.codeIndex), 0);
    return true;
}

void CEvent::Execute(PTObjectBase* self, PTObjectBase* other)
{
    // The flag is the caller's: cleared while the event runs, put back however it ends.
    struct RelativeScope {
        // Kept in this call's own frame, so nested events each put back the value they found.
        bool saved = g_ArgumentRelative;
        RelativeScope() { g_ArgumentRelative = false; }
        ~RelativeScope() { g_ArgumentRelative = saved; }
    } relative;
    OwnedValue result; // released on the way out even when the code raises
    Code_Execute(self, other, m_code.get(), result.get(), 0);
}

// A null result sends PerformEventPass down its general path, one Instance_PerformEvent for each
// eligible instance.
EventFunction CEvent::DirectFunction() const
{
    const CCode* code = m_code.get();
    if (code == nullptr || (code->m_kind != CODE_RUNS_FUNCTION && code->m_kind != CODE_RUNS_FUNCTION_TOO))
        return nullptr;
    if (code->m_entryKind != CODE_KIND_OBJECT_EVENT || code->m_compiled == nullptr) return nullptr;
    return reinterpret_cast<EventFunction>(code->m_compiled->function);
}

const std::vector<int32_t>& Event_ObjectList(int32_t type, int32_t subtype)
{
    // Static, so the reference returned for an out-of-range type or subtype stays valid after the
    // call.
    static const std::vector<int32_t> kNone;
    if (type < 0 || type >= EVENT_TYPE_COUNT || subtype < 0 || subtype >= EVENT_SUBTYPE_COUNT) return kNone;
    return Lists().lists[type][subtype];
}

bool Event_AnyObjectMayHave(int32_t type, int32_t subtype)
{
    const EventLists& lists = Lists();
    if (!lists.built || lists.builtGeneration != g_ObjectEventsGeneration) return true;
    const auto range = std::find_if(std::begin(kListRanges), std::end(kListRanges),
                                    [type](const ListRange& r) { return r.type == type; });
    // An empty list proves absence only inside the range that was filled. Alarm 12 is answered
    // from its list, while alarm 13 gives true; collision, with last subtype -1, gives true for
    // every subtype.
    if (range == std::end(kListRanges) || subtype < 0 || subtype > range->lastSubtype) return true;
    return !lists.lists[type][subtype].empty();
}

void BuildObjectEventLists()
{
    EventLists& lists = Lists();
    lists.built = true;
    lists.builtGeneration = g_ObjectEventsGeneration;
    for (const ListRange& range : kListRanges) {
        // Cleared in place, since a running PerformEventPass may still hold a reference to one of
        // these lists.
        for (auto& list : lists.lists[range.type]) list.clear();
        for (int32_t subtype = 0; subtype <= range.lastSubtype; ++subtype)
            for (int32_t index = 0; index < Object_Count(); ++index) {
                const CObject* object = Object_Find(index);
                if (object != nullptr && object->GetEvent(range.type, subtype) != nullptr)
                    lists.lists[range.type][subtype].push_back(index);
            }
    }
    CreateColPairs();
}

void CreateColPairs()
{
    const int64_t start = Clock_Microseconds();
    const bool needed = PairSetNeeded();
    int32_t objectsWithCollisions = 0;
    std::unordered_set<uint64_t>& pairs = Lists().pairs;
    for (int32_t index = 0; index < Object_Count(); ++index) {
        CObject* object = Object_Find(index);
        if (object == nullptr) continue;
        bool any = false;
        for (const auto& slot : object->m_events.Slots()) {
            // Hash 0 marks an empty slot. The key holds the event type in its high half and the
            // subtype in its low half, which for a collision is the other object's index.
            if (slot.hash == 0 || (slot.key >> 32) != uint64_t(EVENT_COLLISION)) continue;
            any = true;
            object->m_flags |= OBJECT_IN_COLLISION_EVENTS;
            const int32_t otherIndex = int32_t(uint32_t(slot.key));
            CObject* other = Object_Find(otherIndex);
            if (other == nullptr) continue;
            other->m_flags |= OBJECT_IN_COLLISION_EVENTS;
            // Both objects are flagged before this test, so the flags are set even when no pairs
            // are wanted.
            if (!needed) continue;
            // Ordering the two makes the pair symmetric: object 3 colliding with 7 and object 7
            // with 3 both give 0x0000000700000003, which the set holds once.
            const uint64_t high = uint64_t(uint32_t(std::max(index, otherIndex)));
            const uint64_t low = uint64_t(uint32_t(std::min(index, otherIndex)));
            pairs.insert((high << 32) | low);
        }
        if (any && needed) ++objectsWithCollisions;
    }
    // The seconds figure loses what lies below a millisecond: 1234567 microseconds prints as
    // 1.234000 beside the full count.
    const int64_t elapsed = Clock_Microseconds() - start;
    if (g_ErrorConsole)
        g_ErrorConsole->Output("CreateColPairs took %lfs %lld usecs for %d object types obj_col_numb=%d "
                               "physobjcount=%d resizes %d final size %d\n",
                               double(elapsed / 1000) / 1000.0, static_cast<long long>(elapsed), Object_Count(), 0,
                               objectsWithCollisions, 0, int32_t(pairs.size()));
}

const std::unordered_set<uint64_t>& Event_CollisionPairs()
{
    return Lists().pairs;
}

void ObjectEventLists_Free()
{
    // Swapping with an empty vector gives the storage back, where clear would keep the capacity.
    for (auto& type : Lists().lists)
        for (auto& list : type) std::vector<int32_t>().swap(list);
    Lists().pairs.clear();
    // Until the next build, Event_AnyObjectMayHave answers true for everything, so the emptied
    // lists are not taken as proof that no object has an event.
    Lists().built = false;
}
