/*
 * Builds a sequence as a garbage-collected script object and keeps its children visible to the
 * collector. The constructor and AddTrack report each child through the write barrier, and Mark
 * later queues those same children.
 */
#include "sequence/Sequence.h"

#include "core/GC.h"
#include "core/GCMark.h"
#include "sequence/KeyframeStore.h"
#include "sequence/SequenceScriptClass.h"
#include "sequence/SequenceTrack.h"

const char* const kSequenceEventMembers[8] = {
    "event_create",     "event_destroy",  "event_clean_up",     "event_step",
    "event_step_begin", "event_step_end", "event_async_system", "event_broadcast_message",
};

CSequence::CSequence() : CSequenceBaseClass(OBJECT_KIND_SEQUENCE)
{
    SequenceScriptClass_Apply(this, SequenceScriptClass::Sequence);
    // Each event member starts as -1, so scripts can read it before an event is assigned.
    for (const char* member : kSequenceEventMembers) AddReal(member, -1.0, 0);
    m_messageEvents = new CKeyframeStore(KeyDataKind::MessageEvent);
    GCWriteBarrier(this, m_messageEvents);
    m_momentEvents = new CKeyframeStore(KeyDataKind::MomentEvent);
    GCWriteBarrier(this, m_momentEvents);
}

bool CSequence::Mark(uint32_t* bitmap, int32_t capacity)
{
    // When the base class returns false the children are not queued by this call.
    if (!CSequenceBaseClass::Mark(bitmap, capacity)) return false;
    GC_MarkObject(m_messageEvents, false, this);
    GC_MarkObject(m_momentEvents, false, this);
    for (CSequenceBaseTrack* track = m_firstTrack; track; track = track->m_next) GC_MarkObject(track, false, this);
    return true;
}

void CSequence::AddTrack(CSequenceBaseTrack* track)
{
    // Adding A and then B gives the order B, A.
    TrackList_AddFront(&m_firstTrack, &m_lastTrack, track);
    GCWriteBarrier(this, track);
}
