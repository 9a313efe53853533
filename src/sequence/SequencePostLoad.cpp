/*
 * Goes over the stored sequences and turns the script functions they refer to into method values,
 * by function id for events and by name for moments. Apart from that, it gives a room a layer
 * whose elements refer to sequences by index.
 */
#include "sequence/SequencePostLoad.h"

#include <iterator>

#include "core/FunctionTable.h"
#include "core/GC.h"
#include "core/RValue.h"
#include "layer/Layer.h"
#include "sequence/KeyframeStore.h"
#include "sequence/Sequence.h"
#include "sequence/SequenceManager.h"

namespace {

constexpr int32_t kBoundEvents = 7; // event_create .. event_async_system

// A method of the function, unbound; false (out left unset) when the id names none.
bool MethodOf(int32_t function, RValue* out)
{
    // A real goes in first, so the kind check below sees an object only when a method was really
    // made.
    RValue_MakeReal(out, -1.0);
    Method_FromFunctionId(out, nullptr, function);
    return out->Kind() == VALUE_OBJECT;
}

void BindEvents(CSequence* sequence)
{
    for (const auto& [id, function] : sequence->m_eventFunctions) {
        if (id < 0 || id >= kBoundEvents) continue;
        RValue method;
        if (MethodOf(function, &method)) sequence->AddValue(kSequenceEventMembers[id], &method, 0);
        RValue_Free(&method);
    }
}

void BindMoments(CSequence* sequence)
{
    for (CKeyframe* keyframe : sequence->m_momentEvents->Keyframes()) {
        auto* key = static_cast<CMomentEventKey*>(keyframe->FirstKey());
        if (!key || !key->m_hasFunction) continue;
        int32_t function = -1;
        if (Code_Function_Find(key->m_function.c_str(), &function)) {
            RValue method;
            if (MethodOf(function, &method)) key->AddValue("event", &method, 0);
            RValue_Free(&method);
        }
        key->m_function.clear();
        // With the flag down, a second pass skips this key instead of looking up the cleared name.
        key->m_hasFunction = false;
    }
}

} // namespace

bool Sequence_PostLoad()
{
    // Runs to the capacity, not the count, because freed slots leave gaps below the last used one.
    for (int32_t i = 0; i < Sequence_Capacity(); ++i) {
        CSequence* sequence = Sequence_Get(i);
        if (!sequence) continue;
        BindEvents(sequence);
        BindMoments(sequence);
    }
    return true;
}

void Sequence_AddRoomSequenceLayer(CRoom* room, const std::vector<int32_t>& sequences)
{
    if (!room || sequences.empty()) return;
    CLayer* layer = Room_CreateLayer(room, 0, "Sequence");
    if (layer->id > Layer_MinimumId()) Layer_SetMinimumId(layer->id);
    for (int32_t index : sequences) {
        // An index with no sequence is skipped, but the layer stays even when all of them are
        // skipped.
        if (!Sequence_Exists(index)) continue;
        std::unique_ptr<CLayerElement> element = LayerElement_Make(kLayerElementSequence);
        element->sequence.sequence = index;
        element->sequence.sequenceInstance = -1;
        element->sequence.x = 0.0f;
        element->sequence.y = 0.0f;
        Room_AddElementToLayer(room, layer, element.release(), false);
    }
}
