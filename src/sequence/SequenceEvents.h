#pragma once
// Sequence events: the overridable events of a playing instance ("event_create" ... "event_step"
// ... "event_broadcast_message", methods in the sequence's members), the message and moment
// keyframes a head crossed, queued in the update and delivered at its end, and the messages of
// sprites whose frames sequences drive, collected during the step and broadcast after the Step
// events. A broadcast publishes a map ("event_type", "element_id", "message") as event_data
// while it runs. Main thread only.

#include <cstdint>
#include <utility>
#include <vector>

class CInstance;
class CRoom;
class CSequence;
class CSequenceInstance;

// The event of one instance: 0 create, 1 destroy, 12 clean-up (subtype ignored), 3 with 0 step,
// 1 begin step, 2 end step; anything else does nothing. The member is called only when it holds
// a method, with the instance as self.
void SequenceInstance_RunEvent(CSequenceInstance* instance, int32_t type, int32_t subtype);
// The event (3/0, 3/1, 3/2, 7/75, 7/76) of every playing instance of the room's sequence
// elements, in list order.
void Sequence_RunEventForAll(CRoom* room, int32_t type, int32_t subtype);

// The message and moment keyframes the instance's head crossed in this update, queued.
void SequenceInstance_QueueEvents(CSequenceInstance* instance, CSequence* sequence, int32_t elementId, float gameSpeed);
// The update's queues emptied (at its start), and delivered (at its end): the messages
// broadcast, then the moment functions called.
void SequenceEvents_ClearQueues();
void SequenceEvents_Deliver();

// The message keyframes of a sprite's sequence crossed between two of its positions, queued for
// the sprite-event broadcast under id.
void Sequence_CollectCrossedEvents(const CSequence* sequence, int32_t id, float fps, float scale, float direction,
                                   float from, float to);
// An instance's sprite sequence's crossed messages, queued under the id of the instance's layer
// element (nothing for an instance on no element).
void SequenceEvents_CollectInstanceSprite(CInstance* instance, int32_t sprite, float from, float to);
// The sprite events broadcast ("sprite event"), then the list emptied.
void Sequence_BroadcastSpriteEvents();
void Sequence_ClearPendingEvents();

// The frames and ids of the queued messages, then the sprite events, in delivery order.
std::vector<std::pair<float, int32_t>> SequenceEvents_QueuedMessages();

// The map of the broadcast being delivered; -1 otherwise.
int32_t Sequence_EventData();
