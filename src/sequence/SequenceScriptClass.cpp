/*
 * Gives an object its script class: the name, the accessor rows and a prototype shared by all
 * objects of that class. The enum value is the index into both the class table and the prototype
 * array. A prototype is made on first use, held from then on and handed to each later object.
 * Keyframe stores take another path and become plain objects with a member added.
 */
#include "sequence/SequenceScriptClass.h"

#include <iterator>

#include "core/ObjectBase.h"
#include "core/ObjectContainer.h"
#include "sequence/KeyProperties.h"
#include "sequence/SequenceProperties.h"

namespace {

// Rows are found by position and which is not read, so a row out of step with the enum would give
// objects the wrong names.
struct ClassRow {
    SequenceScriptClass which;
    const char* name;
    const char* prototypeName;
};

// In the order of the enum.
const ClassRow kClasses[] = {
    {SequenceScriptClass::Sequence, "Sequence", "SequencePrototype"},
    {SequenceScriptClass::Track, "SequenceTrack", "SequenceTrackPrototype"},
    {SequenceScriptClass::ClipMaskTrack, "SequenceClipMaskTrack", "SequenceClipMaskTrackPrototype"},
    {SequenceScriptClass::ColourTrack, "SequenceColourTrack", "SequenceColourPrototype"},
    {SequenceScriptClass::RealTrack, "SequenceRealTrack", "SequenceRealTrackPrototype"},
    {SequenceScriptClass::Keyframe, "SequenceKeyframe", "SequenceKeyframePrototype"},
    {SequenceScriptClass::KeyData, "SequenceKeyframeData", "SequenceKeyframeDataPrototype"},
    {SequenceScriptClass::AudioKeyData, "SequenceAudioKeyframeData", "SequenceAudioKeyframeDataPrototype"},
    {SequenceScriptClass::BoolKeyData, "SequenceBoolKeyframeData", "SequenceBoolKeyframeDataPrototype"},
    {SequenceScriptClass::ColourKeyData, "SequenceColourKeyframeData", "SequenceColourKeyframeDataPrototype"},
    {SequenceScriptClass::GraphicKeyData, "SequenceGraphicKeyframeData", "SequenceGraphicKeyframeDataPrototype"},
    {SequenceScriptClass::InstanceKeyData, "SequenceInstanceKeyframeData", "SequenceInstanceKeyframeDataPrototype"},
    {SequenceScriptClass::MessageEventKeyData, "SequenceMessageEventKeyframeData",
     "SequenceMessageEventKeyframeDataPrototype"},
    {SequenceScriptClass::RealKeyData, "SequenceRealKeyframeData", "SequenceRealKeyframeDataPrototype"},
    {SequenceScriptClass::SequenceKeyData, "SequenceSequenceKeyframeData", "SequenceSequenceKeyframeDataPrototype"},
    {SequenceScriptClass::SpriteFramesKeyData, "SequenceSpriteFramesKeyframeData",
     "SequenceSpriteFramesKeyframeDataPrototype"},
    {SequenceScriptClass::StringKeyData, "SequenceStringKeyframeData", "SequenceStringKeyframeDataPrototype"},
    {SequenceScriptClass::TextKeyData, "SequenceTextKeyframeData", "SequenceTextKeyframeDataPrototype"},
    {SequenceScriptClass::Instance, "SequenceInstance", "SequenceInstancePrototype"},
    {SequenceScriptClass::EvalNode, "SequenceEvalNode", "SequenceEvalNodePrototype"},
};

} // namespace

void SequenceScriptClass_Apply(PTObjectBase* object, SequenceScriptClass which)
{
    // One holder per class, kept between calls, so prototypes survive even while no object of the
    // class exists.
    static RootHeldObject s_prototypes[std::size(kClasses)];
    const size_t i = size_t(which);
    const ClassRow& row = kClasses[i];
    PTObjectBase* prototype = s_prototypes[i].Get();
    // Noted before the call below, which receives the pointer's address and fills it in when it is
    // null.
    const bool made = prototype == nullptr;
    int rowCount = 0;
    const AccessorClassRow* rows = SequenceProperties_Rows(which, &rowCount);
    object->InitAccessorClass(&prototype, row.name, row.prototypeName, rows, rowCount);
    // Held only the first time; later calls pass the held prototype in and have nothing new to
    // store.
    if (made) s_prototypes[i].Hold(prototype);
}

// Stores have no entry in the class table and share no prototype, so the member is added to each
// one separately.
void SequenceScriptClass_ApplyStore(PTObjectBase* store)
{
    PTObjectBase_MakePlainObject(store);
    store->m_className = "SequenceKeyframeStore";
    KeyProperties_AddStoreMember(store);
}
