/*
 * Finds the keyframes a head crossed, queues them and later calls the script methods that answer
 * them. Queueing turns the playback speed into a speed without sign plus a direction, lets the
 * store give the crossed ranges and appends to file-wide lists, which delivery walks by index.
 * Messages pass through one broadcast routine, which publishes a map, runs the sequence elements'
 * handlers, then the object instances' events, and destroys the map. An update clears its queues,
 * fills them and delivers, in that order.
 */
#include "sequence/SequenceEvents.h"

#include <vector>

#include "core/ObjectTable.h"
#include "core/ScriptRef.h"
#include "layer/Layer.h"
#include "lib/DsMap.h"
#include "runner/world/Event.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/EventPass.h"
#include "runner/world/FrameClock.h"
#include "runner/world/Instance.h"
#include "runner/world/Room.h"
#include "sequence/KeyData.h"
#include "sequence/KeyframeStore.h"
#include "sequence/Sequence.h"
#include "sequence/SequenceInstance.h"
#include "sequence/SequenceManager.h"
#include "sequence/SpriteSequence.h"

namespace {

constexpr int32_t kEventCreate = 0;
constexpr int32_t kEventDestroy = 1;
constexpr int32_t kEventStep = 3;
constexpr int32_t kEventCleanUp = 12;
constexpr int32_t kAsyncSystem = 75;
constexpr int32_t kBroadcastMessage = 76;

struct MessageEntry {
    CKeyframe* keyframe;
    int32_t id;
};
struct MomentEntry {
    CKeyframe* keyframe;
    CSequenceInstance* instance;
};

// Emptied only by SequenceEvents_ClearQueues, not by delivery, so delivered messages stay readable
// through SequenceEvents_QueuedMessages until the next clear.
std::vector<MessageEntry> g_messages;
std::vector<MomentEntry> g_moments;
std::vector<MessageEntry> g_spriteEvents;
int32_t g_eventData = -1;

// The member's index in kSequenceEventMembers, -1 for an event without one.
int32_t MemberOf(int32_t type, int32_t subtype)
{
    switch (type) {
    case kEventCreate:
        return 0;
    case kEventDestroy:
        return 1;
    case kEventCleanUp:
        return 2;
    case kEventStep:
        return subtype == 0 ? 3 : subtype == 1 ? 4 : subtype == 2 ? 5 : -1;
    case EVENT_OTHER:
        return subtype == kAsyncSystem ? 6 : subtype == kBroadcastMessage ? 7 : -1;
    default:
        return -1;
    }
}

// Calls the holder's member when it holds a method, its bound self cleared first.
void CallMember(PTObjectBase* holder, const char* name, CSequenceInstance* self)
{
    RValue* value = holder->FindValueByName(name);
    if (!value || value->Kind() != VALUE_OBJECT) return;
    PTObjectBase* object = value->AsObject();
    if (!object || object->m_kind != OBJECT_KIND_SCRIPTREF) return;
    auto* method = static_cast<CScriptRef*>(object);
    // Written into the stored method itself and not put back, so the method stays without a bound
    // self after the call; the old value is freed before it is overwritten.
    RValue_Free(&method->m_boundSelf);
    RValue_MakeUndefined(&method->m_boundSelf);
    ObjectTable_CallMethod(self, value);
}

void RunMember(CSequenceInstance* instance, int32_t member)
{
    if (CSequence* sequence = Sequence_Get(instance->m_sequence))
        CallMember(sequence, kSequenceEventMembers[member], instance);
}

// The store's keyframes crossed from from to to, walked in crossing order.
template <class Each>
void Crossed(const CKeyframeStore* store, int32_t loopMode, float speed, float length, float from, float to,
             float direction, bool wrapped, Each&& each)
{
    if (!store || store->Keyframes().empty()) return;
    KeyframeRanges ranges;
    if (!store->FindKeyframeRange(loopMode, 1.0f / speed, length, from, to, direction, &ranges, true, wrapped)) return;
    for (int r = 0; r < 2; ++r) {
        // A negative first index marks an unused range. Both ends are visited, since the test for
        // the end follows the call: first 4 and last 2 gives 4, 3, 2, and first and last both 3
        // gives one visit.
        if (ranges.first[r] < 0) continue;
        const int32_t step = ranges.first[r] <= ranges.last[r] ? 1 : -1;
        for (int32_t k = ranges.first[r];; k += step) {
            each(store->Keyframes()[size_t(k)]);
            if (k == ranges.last[r]) break;
        }
    }
}

void Broadcast(std::vector<MessageEntry>& list, const char* kind)
{
    // By position: a receiver's event may add entries.
    for (size_t i = 0; i < list.size(); ++i) {
        // Copied, because a push during a handler can reallocate the list and leave a reference
        // dangling.
        const MessageEntry entry = list[i];
        const CTrackKeyBase* key = entry.keyframe ? entry.keyframe->FirstKey() : nullptr;
        if (!key) continue;
        // Also a copy, so the walk does not depend on the key's list staying unchanged while
        // handlers run. Each message gets a map of its own: a keyframe with two messages makes two
        // full broadcasts.
        const std::vector<std::string> messages = static_cast<const CMessageEventKey*>(key)->m_events;
        for (const std::string& message : messages) {
            const int32_t map = CreateDsMap(0);
            DsMapAddStringString(map, "event_type", kind);
            DsMapAddStringReal(map, "element_id", entry.id);
            DsMapAddStringString(map, "message", message.c_str());
            g_eventData = map;
            Sequence_RunEventForAll(Run_Room, EVENT_OTHER, kBroadcastMessage);
            // Instances made by a receiver do not receive this message.
            const int64_t stamp = EventPass_Begin();
            EventPass_ForEach(EVENT_OTHER, kBroadcastMessage, stamp, [](CInstance* instance) {
                Instance_PerformEvent(instance, instance, EVENT_OTHER, kBroadcastMessage);
            });
            // A handler may have destroyed the map already, so it is looked up first.
            if (GetDsMapByIndex(map) != nullptr) DsMapDestroyByIndex(map);
            g_eventData = -1;
        }
    }
}

} // namespace

void SequenceInstance_RunEvent(CSequenceInstance* instance, int32_t type, int32_t subtype)
{
    const int32_t member = MemberOf(type, subtype);
    // Members 6 and 7 are refused here; they are reached through Sequence_RunEventForAll alone.
    if (!instance || member < 0 || (type == EVENT_OTHER)) return;
    RunMember(instance, member);
}

void Sequence_RunEventForAll(CRoom* room, int32_t type, int32_t subtype)
{
    const int32_t member = MemberOf(type, subtype);
    if (!room || member < 0 || type == kEventCreate || type == kEventDestroy || type == kEventCleanUp) return;
    // The ids are walked from a copy: an event may add or remove elements.
    const std::vector<int32_t> elements = room->SequenceElements();
    for (int32_t id : elements) {
        // Looked up afresh for each id, since an earlier handler may have removed the element; one
        // that is gone is passed over.
        CLayerElement* element = Room_FindElement(room, id);
        if (!element || element->kind != kLayerElementSequence) continue;
        CSequenceInstance* instance = SequenceInstance_Get(element->sequence.sequenceInstance);
        if (!instance || instance->m_paused || instance->m_finished) continue;
        RunMember(instance, member);
    }
}

void SequenceInstance_QueueEvents(CSequenceInstance* instance, CSequence* sequence, int32_t elementId, float gameSpeed)
{
    if (!instance || !sequence) return;
    float speed = sequence->m_playbackSpeed;
    // Type 0 is divided by the game speed: 30 at a game speed of 60 becomes 0.5. Any other type is
    // taken as it is. A scale of -2 then makes -1, which goes on as speed 1 with the direction
    // negated. A scale of 0 leaves the speed unscaled.
    if (sequence->m_playbackSpeedType == 0) speed = gameSpeed != 0.0f ? speed / gameSpeed : 0.0f;
    if (instance->m_speedScale != 0.0f) speed *= instance->m_speedScale;
    float direction = instance->m_headDirection;
    if (speed < 0.0f) {
        speed = -speed;
        direction = -direction;
    }
    // Both stores are searched with the same span, speed and direction, so messages and moments
    // agree on what was crossed; a missing or empty store adds nothing.
    const auto queue = [&](const CKeyframeStore* store, auto&& add) {
        Crossed(store, sequence->m_loopMode, speed, sequence->m_length, instance->m_previousHeadPosition,
                instance->m_headPosition, direction, instance->m_wrapped, add);
    };
    queue(sequence->m_messageEvents, [&](CKeyframe* k) { g_messages.push_back({k, elementId}); });
    queue(sequence->m_momentEvents, [&](CKeyframe* k) { g_moments.push_back({k, instance}); });
}

void SequenceEvents_ClearQueues()
{
    g_messages.clear();
    g_moments.clear();
}

void SequenceEvents_Deliver()
{
    Broadcast(g_messages, "sequence event");
    // Moments come after all messages, including those added while broadcasting. An entry whose
    // keyframe has no key is passed over.
    for (size_t i = 0; i < g_moments.size(); ++i) {
        const MomentEntry entry = g_moments[i];
        CTrackKeyBase* key = entry.keyframe && entry.instance ? entry.keyframe->FirstKey() : nullptr;
        if (key) CallMember(key, "event", entry.instance);
    }
}

void Sequence_CollectCrossedEvents(const CSequence* sequence, int32_t id, float fps, float scale, float direction,
                                   float from, float to)
{
    if (!sequence) return;
    float speed = sequence->m_playbackSpeed;
    if (sequence->m_playbackSpeedType == 0) speed = fps != 0.0f ? speed / fps : 0.0f;
    if (scale != 0.0f) speed *= scale;
    if (speed < 0.0f) {
        speed = -speed;
        direction = -direction;
    }
    Crossed(sequence->m_messageEvents, sequence->m_loopMode, speed, sequence->m_length, from, to, direction, false,
            [&](CKeyframe* k) {
                g_spriteEvents.push_back({k, id});
            });
}

void SequenceEvents_CollectInstanceSprite(CInstance* instance, int32_t sprite, float from, float to)
{
    RoomLayers* layers = Room_LayersIfAny(Run_Room);
    const CLayerElement* element = layers && instance ? layers->instances.Find(instance->m_id) : nullptr;
    if (!element) return;
    // Image speed times sequence speed serves as the scale, with direction 1: a negative product
    // can thus turn the direction to -1 inside the call, and a product of 0 leaves the sequence's
    // own speed.
    Sequence_CollectCrossedEvents(SpriteSequence_Get(sprite), element->id, float(g_GameSpeed.GetFPS()),
                                  instance->m_imageSpeed * instance->m_sequenceSpeed, 1.0f, from, to);
}

void Sequence_BroadcastSpriteEvents()
{
    Broadcast(g_spriteEvents, "sprite event");
    // Emptied after the walk, so sprite events that a handler adds meanwhile are still broadcast
    // in this pass.
    Sequence_ClearPendingEvents();
}

void Sequence_ClearPendingEvents()
{
    g_spriteEvents.clear();
}

std::vector<std::pair<float, int32_t>> SequenceEvents_QueuedMessages()
{
    std::vector<std::pair<float, int32_t>> out;
    for (const MessageEntry& entry : g_messages) out.emplace_back(entry.keyframe->m_frame, entry.id);
    for (const MessageEntry& entry : g_spriteEvents) out.emplace_back(entry.keyframe->m_frame, entry.id);
    return out;
}

int32_t Sequence_EventData()
{
    return g_eventData;
}
