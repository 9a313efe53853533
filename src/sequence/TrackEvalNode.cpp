/*
 * Gives a new eval node its script class and, when the collector marks it, passes the mark on to
 * its track, its nested sequence and its neighbours in the node tree.
 */
#include "sequence/TrackEvalNode.h"

#include "core/GCMark.h"
#include "sequence/Sequence.h"
#include "sequence/SequenceScriptClass.h"
#include "sequence/SequenceTrack.h"

TrackEvalNode::TrackEvalNode() : CSequenceBaseClass(OBJECT_KIND_EVAL_NODE)
{
    SequenceScriptClass_Apply(this, SequenceScriptClass::EvalNode);
}

bool TrackEvalNode::Mark(uint32_t* bitmap, int32_t capacity)
{
    if (!CSequenceBaseClass::Mark(bitmap, capacity)) return false;
    if (m_track) {
        GC_MarkObject(m_track, false, this);
        // The sequence pointer is followed only while the node stands for a nested-sequence track.
        if (m_track->m_type == TRACK_SEQUENCE && m_kind.sequence) GC_MarkObject(m_kind.sequence, false, this);
    }
    if (m_next) GC_MarkObject(m_next, false, this);
    if (m_parent) GC_MarkObject(m_parent, false, this);
    if (m_firstChild) GC_MarkObject(m_firstChild, false, this);
    return true;
}
