/*
 * Moves the heads of a room's sequence elements by one step, evaluates their tracks there and
 * hands on the events they crossed. The queues are cleared first, then the elements are updated
 * one after another, and the queue is delivered last, so queued events meet elements that have
 * already moved. Within one element the order is start, move, wrap, evaluate, queue events, then
 * clean up after a finish. The instance carries head, direction and flags from step to step.
 */
#include "sequence/SequenceUpdate.h"

#include <cmath>

#include "audio/AudioVoice.h"
#include "layer/Layer.h"
#include "runner/world/FrameClock.h"
#include "runner/world/Room.h"
#include "sequence/EvalPath.h"
#include "sequence/Sequence.h"
#include "sequence/SequenceInstance.h"
#include "sequence/SequenceManager.h"
#include "sequence/SpriteFrames.h"

namespace {

Matrix Translation(float x, float y)
{
    Matrix m = Matrix_Identity();
    m.m[12] = x;
    m.m[13] = y;
    return m;
}

Matrix Scaling(float x, float y)
{
    Matrix m = Matrix_Identity();
    m.m[0] = x;
    m.m[5] = y;
    return m;
}

// out = out x next.
void Then(Matrix* out, const Matrix& next)
{
    // Matrix_Multiply gets out as both result and left operand, so it has to cope with that
    // overlap.
    Matrix_Multiply(out, out, &next);
}

void UpdateElement(CRoom* room, int32_t elementId, float gameSpeed)
{
    CLayer* layer = nullptr;
    CLayerElement* element = Room_FindElement(room, elementId, &layer);
    if (!element || element->kind != kLayerElementSequence) return;
    LayerSequenceData& data = element->sequence;
    CSequenceInstance* instance = SequenceInstance_Get(data.sequenceInstance);
    if (!instance) return;
    // A paused instance is still updated once, to start it; a finished one only when its
    // element changed.
    if (data.transformFlags == 0 && (instance->m_finished || (instance->m_paused && instance->m_started))) return;
    // Cleared before the early return below, so that a wrap from the last step is not still
    // reported.
    instance->m_wrapped = false;
    const SequenceUpdateStages& stages = SequenceUpdate_Stages();
    if (!instance->m_started) {
        if (CSequence* sequence = Sequence_Get(instance->m_sequence)) {
            EvalPath_Push(sequence);
            stages.startInstance(instance, sequence, layer ? layer->id : -1);
            EvalPath_Pop();
        }
        // Set even when no sequence was found, so the start is not tried again at the next update.
        instance->m_started = true;
    }
    CSequence* sequence = Sequence_Get(instance->m_sequence);
    if (!sequence) return;
    EvalPath_Push(sequence);
    // Taken before the wrap can finish the instance: the step that reaches the end still queues
    // its events. A paused or finished instance whose element changed is evaluated again without
    // moving.
    const bool wasPlaying = !instance->m_paused && !instance->m_finished;
    instance->m_previousHeadPosition = instance->m_headPosition;
    if (wasPlaying) {
        // Frames per second become frames per step; a game without a speed moves nothing.
        float speed = sequence->m_playbackSpeed;
        // Type 0 counts frames per second: 30 at a game speed of 60 moves the head 0.5 a step.
        // Other types are taken as frames per step.
        if (sequence->m_playbackSpeedType == 0)
            speed = gameSpeed != 0.0 ? float(double(sequence->m_playbackSpeed) / gameSpeed) : 0.0f;
        instance->m_headPosition += instance->m_speedScale * instance->m_headDirection * speed;
    }
    // A head a script or a speed made infinite or NaN would pick arbitrary keys and reach integer
    // conversions: it starts again from 0.
    if (!std::isfinite(instance->m_headPosition)) {
        instance->m_headPosition = 0.0f;
        instance->m_previousHeadPosition = 0.0f;
    }
    bool finished = false;
    bool wrapped = false;
    Sequence_WrapHead(sequence, &instance->m_headPosition, &instance->m_headDirection, &finished, &wrapped);
    instance->m_wrapped = wrapped;

    SequenceEvaluation evaluation;
    evaluation.element = element;
    evaluation.sequence = sequence;
    evaluation.instance = instance;
    evaluation.nodeSlot = &instance->m_firstNode;
    evaluation.parent = instance;
    evaluation.transform = Sequence_ElementTransform(sequence, element, layer);
    evaluation.firstTrack = sequence->m_firstTrack;
    evaluation.head = instance->m_headPosition;
    evaluation.previousHead = instance->m_previousHeadPosition;
    evaluation.direction = instance->m_headDirection;
    stages.evaluateTracks(evaluation);

    if (wasPlaying) stages.queueEvents(instance, sequence, elementId, float(gameSpeed));
    if (finished) {
        stages.detachControlledInstances(instance);
        instance->ForEachSound([](SequenceSoundEntry& entry) {
            if (entry.voice >= 0) Audio_StopSound(entry.voice);
            entry.voice = -1;
        });
    }
    // Worked out afresh here, so a play-once head that was turned round or moved off its end
    // counts as playing again.
    instance->m_finished = finished;
    data.transformFlags = 0;
    EvalPath_Pop();
}

} // namespace

SequenceUpdateStages& SequenceUpdate_Stages()
{
    static SequenceUpdateStages stages;
    return stages;
}

Matrix Sequence_ElementTransform(const CSequence* sequence, const CLayerElement* element, const CLayer* layer)
{
    const LayerSequenceData& d = element->sequence;
    const float layerX = layer ? layer->x : 0.0f;
    const float layerY = layer ? layer->y : 0.0f;
    Matrix m = Matrix_Identity();
    if (sequence->m_xorigin == 0.0f && sequence->m_yorigin == 0.0f && d.x == 0.0f && d.y == 0.0f && d.angle == 0.0f &&
        d.xscale == 1.0f && d.yscale == 1.0f && layerX == 0.0f && layerY == 0.0f)
        return m;
    // The origin goes first so that scale and angle act around it. With origin (16, 16), scale 2,
    // no angle, element at (100, 50) and layer offset (10, 0), the point (20, 16) becomes (4, 0),
    // then (8, 0), then (118, 50).
    m = Translation(-sequence->m_xorigin, -sequence->m_yorigin);
    Then(&m, Scaling(d.xscale, d.yscale));
    // Elements mostly stand unturned: the turn by 0 is the same matrix every time.
    static const Matrix kUnturned = Matrix_RotationZ(0.0f);
    Then(&m, d.angle == 0.0f ? kUnturned : Matrix_RotationZ(d.angle));
    Then(&m, Translation(layerX + d.x, layerY + d.y));
    return m;
}

void Sequence_UpdateAll(CRoom* room)
{
    if (!room) return;
    const SequenceUpdateStages& stages = SequenceUpdate_Stages();
    stages.clearQueuedEvents();
    const double gameSpeed = g_GameSpeed.GetFPS();
    // An element's events may add or remove elements: the ids are walked from a copy.
    const std::vector<int32_t> elements = room->SequenceElements();
    // An id whose element has gone by now finds nothing and is skipped.
    for (int32_t id : elements) UpdateElement(room, id, gameSpeed);
    stages.deliverQueuedEvents();
}
