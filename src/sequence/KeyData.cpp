/*
 * Creates key data objects and marks the curves and sequences they refer to. KeyData_Create picks
 * the C++ class for a kind, and that class passes its kind down to the base constructor, which
 * applies the matching script class. Table curves and sequences are stored as indexes and looked
 * up again at each mark, so changing an index changes what the key keeps alive.
 */
#include "sequence/KeyData.h"

#include "core/GC.h"
#include "core/GCMark.h"
#include "lib/AnimCurve.h"
#include "sequence/Sequence.h"
#include "sequence/SequenceManager.h"
#include "sequence/SequenceScriptClass.h"

namespace {

SequenceScriptClass ClassOf(KeyDataKind kind)
{
    switch (kind) {
    case KeyDataKind::Audio:
        return SequenceScriptClass::AudioKeyData;
    case KeyDataKind::Bool:
        return SequenceScriptClass::BoolKeyData;
    case KeyDataKind::Colour:
        return SequenceScriptClass::ColourKeyData;
    case KeyDataKind::Graphic:
        return SequenceScriptClass::GraphicKeyData;
    case KeyDataKind::Instance:
        return SequenceScriptClass::InstanceKeyData;
    case KeyDataKind::MessageEvent:
        return SequenceScriptClass::MessageEventKeyData;
    case KeyDataKind::MomentEvent:
        // Moment event keys use the plain key data script class; their extra "event" member is
        // added to the object by their constructor.
        return SequenceScriptClass::KeyData;
    case KeyDataKind::Real:
        return SequenceScriptClass::RealKeyData;
    case KeyDataKind::Sequence:
        return SequenceScriptClass::SequenceKeyData;
    case KeyDataKind::SpriteFrames:
        return SequenceScriptClass::SpriteFramesKeyData;
    case KeyDataKind::String:
        return SequenceScriptClass::StringKeyData;
    case KeyDataKind::Text:
        return SequenceScriptClass::TextKeyData;
    }
    return SequenceScriptClass::KeyData;
}

} // namespace

CTrackKeyBase::CTrackKeyBase(KeyDataKind kind) : CSequenceBaseClass(OBJECT_KIND_KEY_DATA), m_keyKind(kind)
{
    // The derived part does not exist yet at this point, so the kind has to arrive as an argument;
    // a virtual call could not supply it.
    SequenceScriptClass_Apply(this, ClassOf(kind));
}

bool CCurveTrackKey::Mark(uint32_t* bitmap, int32_t capacity)
{
    if (!CTrackKeyBase::Mark(bitmap, capacity)) return false;
    // The table curve and the embedded one are each marked when present, whatever m_curveEmbedded
    // says.
    if (CAnimCurve* curve = AnimCurve_Get(m_curveIndex)) GC_MarkObject(curve, false, this);
    if (m_embeddedCurve) GC_MarkObject(m_embeddedCurve, false, this);
    return true;
}

CAnimCurve* CCurveTrackKey::Curve() const
{
    return m_curveEmbedded ? m_embeddedCurve : AnimCurve_Get(m_curveIndex);
}

void CCurveTrackKey::SetEmbeddedCurve(CAnimCurve* curve)
{
    m_embeddedCurve = curve;
    // The barrier follows the store and is skipped for null, which adds no child.
    if (curve) GCWriteBarrier(this, curve);
}

CMomentEventKey::CMomentEventKey() : CTrackKeyBase(KeyDataKind::MomentEvent)
{
    AddReal("event", -1.0, 0);
}

bool CSequenceTrackKey::Mark(uint32_t* bitmap, int32_t capacity)
{
    if (!CTrackKeyBase::Mark(bitmap, capacity)) return false;
    if (CSequence* sequence = Sequence_Get(m_sequenceIndex)) GC_MarkObject(sequence, false, this);
    return true;
}

CTrackKeyBase* KeyData_Create(KeyDataKind kind)
{
    switch (kind) {
    case KeyDataKind::Audio:
        return new CAudioTrackKey();
    case KeyDataKind::Bool:
        return new CBoolTrackKey();
    case KeyDataKind::Colour:
        return new CColorTrackKey();
    case KeyDataKind::Graphic:
        return new CGraphicTrackKey();
    case KeyDataKind::Instance:
        return new CInstanceTrackKey();
    case KeyDataKind::MessageEvent:
        return new CMessageEventKey();
    case KeyDataKind::MomentEvent:
        return new CMomentEventKey();
    case KeyDataKind::Real:
        return new CRealTrackKey();
    case KeyDataKind::Sequence:
        return new CSequenceTrackKey();
    case KeyDataKind::SpriteFrames:
        return new CSpriteFramesTrackKey();
    case KeyDataKind::String:
        return new CStringTrackKey();
    case KeyDataKind::Text:
        return new CTextTrackKey();
    }
    // Reached only by a value outside the enumeration. With no default case, a compiler can warn
    // when a new kind is not handled above.
    return nullptr;
}
