/*
 * Ties a sequence instance's life to its layer element. Init builds the instance, copies the
 * element's settings into it, links the two and only then runs the create event, so a handler
 * finds everything in place; Cleanup takes this apart again.
 */
#include "sequence/SequenceElement.h"

#include "layer/Layer.h"
#include "runner/world/Room.h"
#include "sequence/SequenceInstance.h"
#include "sequence/SequenceManager.h"
#include "sequence/SequenceUpdate.h"

namespace {

constexpr int32_t kEventCreate = 0;
constexpr int32_t kEventCleanUp = 12;

} // namespace

bool SequenceElement_Init(CRoom* room, CLayerElement* element)
{
    CSequenceInstance* instance = SequenceInstance_Create();
    LayerSequenceData& data = element->sequence;
    instance->m_sequence = data.sequence;
    instance->m_headPosition = data.headPosition;
    if (Sequence_Get(data.sequence)) instance->m_speedScale = data.speedScale;
    instance->m_elementId = element->id;
    room->AddSequenceElement(element->id);
    data.sequenceInstance = instance->m_index;
    SequenceUpdate_Stages().runEvent(instance, kEventCreate);
    return true;
}

void SequenceElement_Cleanup(CRoom* room, CLayerElement* element)
{
    if (room) room->RemoveSequenceElement(element->id);
    LayerSequenceData& data = element->sequence;
    CSequenceInstance* instance = SequenceInstance_Get(data.sequenceInstance);
    // The link is cut before the clean-up event runs, so a lookup through the element finds no
    // instance during it; the local pointer carries the instance on to the destroy.
    data.sequenceInstance = -1;
    if (!instance) return;
    SequenceUpdate_Stages().runEvent(instance, kEventCleanUp);
    SequenceInstance_ReleaseAudio(instance);
    SequenceInstance_Destroy(instance);
}
