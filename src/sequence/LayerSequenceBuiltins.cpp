/*
 * Implements the script functions that create, destroy, query and steer sequence elements on room
 * layers. Apart from creation and the two existence tests, the first argument is an element id,
 * which ElementArgument resolves. From there the work splits in two: placement (x, y, angle,
 * scales) lives in the element's own LayerSequenceData and goes through Transform or
 * ElementGetter, while playback (head, direction, speed, paused, finished) lives in the
 * CSequenceInstance and goes through OnInstance. An element without an instance therefore still
 * answers placement calls but leaves playback calls at their preset.
 * RegisterLayerSequenceFunctions hands the whole table to the function registry.
 */
#include "sequence/LayerSequenceBuiltins.h"

#include <cmath>
#include <memory>
#include <string>

#include "core/ArgumentGetters.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "layer/Layer.h"
#include "layer/LayerBuiltins.h"
#include "layer/LayerElementLookup.h"
#include "runner/world/Event.h"
#include "runner/world/Room.h"
#include "sequence/Sequence.h"
#include "sequence/SequenceArgument.h"
#include "sequence/SequenceEvents.h"
#include "sequence/SequenceInstance.h"
#include "sequence/SequenceManager.h"

// Every built-in sets its preset first (-1; get_headdir 1; exists 0; sequence_instance_exists
// false), which a failure returns; the count is checked before anything is looked up.

namespace {

// x and y share one flag, and so do the two scales: transformFlags records that the position or
// scale was set, not which axis.
constexpr uint32_t kFlagAngle = 0x100, kFlagPosition = 0x4000, kFlagScale = 0x8000;

// The caller must return on false, because the arguments it is about to read may not be there.
bool CountIs(int argc, int expected, const char* name)
{
    if (argc == expected) return true;
    Error_RaiseMessage((std::string(name) + "() - wrong number of arguments").c_str());
    return false;
}

// The lookup asks for the sequence kind, which is what entitles callers to read the element's
// sequence member. They must handle null first.
CLayerElement* ElementArgument(const RValue* args)
{
    return LayerElement_FindOfKind(PTGetInt32(args, 0), kLayerElementSequence);
}

// Goes from id to element to the instance handle it stores. Null means either no such element or
// an element with no instance; callers cannot tell the two apart.
CSequenceInstance* InstanceArgument(const RValue* args)
{
    CLayerElement* element = ElementArgument(args);
    return element != nullptr ? SequenceInstance_Get(element->sequence.sequenceInstance) : nullptr;
}

// The five transform setters: a missing element is told on the debug console.
template <typename Set>
void Transform(RValue* result, int argc, const RValue* args, const char* name, uint32_t flag, Set set)
{
    // Nothing below writes the result again, so a setter returns -1 on success as well as on
    // failure.
    RValue_MakeReal(result, -1.0);
    if (!CountIs(argc, 2, name)) return;
    CLayerElement* element = ElementArgument(args);
    if (element == nullptr) {
        g_DebugConsole->Output("%s() - invalid sequence element specified\n", name);
        return;
    }
    set(element->sequence, PTGetFloat(args, 1));
    // Added with |= so that flags from earlier setters survive: starting from 0, setting x and
    // then the angle gives 0x4000 | 0x100 = 0x4100.
    element->sequence.transformFlags |= flag;
}

// A missing element is silent here, unlike in Transform. The script just gets -1, which looks the
// same as a stored value of -1.
template <typename Get>
void ElementGetter(RValue* result, int argc, const RValue* args, const char* name, Get get)
{
    RValue_MakeReal(result, -1.0);
    if (!CountIs(argc, 1, name)) return;
    if (const CLayerElement* element = ElementArgument(args)) RValue_MakeReal(result, get(element->sequence));
}

// An instance built-in of count arguments; act sees the instance when there is one.
template <typename Act>
void OnInstance(RValue* result, int argc, const RValue* args, const char* name, int count, double preset, Act act)
{
    // Written before act runs, so act may overwrite it with an answer or leave it, as the playback
    // setters do. A missing instance also leaves it, without a message.
    RValue_MakeReal(result, preset);
    if (!CountIs(argc, count, name)) return;
    if (CSequenceInstance* instance = InstanceArgument(args)) act(*instance);
}

// Takes layer, x, y and sequence. Layer and sequence are both resolved before an element is made,
// so a failed lookup leaves the room unchanged. No target room gives a quiet -1, while an unknown
// layer or sequence raises an error.
TWL_BUILTIN(F_LayerSequenceCreate)
{
    RValue_MakeReal(result, -1.0);
    if (!CountIs(argc, 4, "layer_sequence_create")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    CLayer* layer = Layer_FindLayerArgument(room, args, 0);
    if (layer == nullptr) {
        Error_RaiseMessage("layer_sequence_create() - could not find specified layer in current room");
        return;
    }
    CSequence* sequence = Sequence_FromArgument(args[3]);
    if (sequence == nullptr) {
        Error_RaiseMessage("layer_sequence_create() - couldn't find specified sequence\n");
        return;
    }
    // The unique_ptr owns the element until release() hands it to the room in the last statement;
    // the element must not be used through it after that.
    std::unique_ptr<CLayerElement> element = LayerElement_Make(kLayerElementSequence);
    element->sequence.x = float(PTGetReal(args, 1));
    element->sequence.y = float(PTGetReal(args, 2));
    // The element keeps the sequence's index, not a pointer; sequence_instance_exists compares
    // against this same field.
    element->sequence.sequence = sequence->m_index;
    // The target room need not be the running one, so the last argument tells the room code which
    // case it has.
    RValue_MakeReal(result, Room_AddElementToLayer(room, layer, element.release(), room == Run_Room));
}

TWL_BUILTIN(F_LayerSequenceDestroy)
{
    RValue_MakeReal(result, -1.0);
    if (!CountIs(argc, 1, "layer_sequence_destroy")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    // The destroy event runs while the element is still in the room. The deletion then goes by id,
    // so neither the element nor the instance pointer is used after the event. An element with no
    // instance skips the event and is still deleted.
    if (CSequenceInstance* instance = InstanceArgument(args)) SequenceInstance_RunEvent(instance, EVENT_DESTROY, 0);
    Room_DeleteElement(room, PTGetInt32(args, 0), true, false);
}

TWL_BUILTIN(F_LayerSequenceExists)
{
    RValue_MakeReal(result, 0.0);
    if (!CountIs(argc, 2, "layer_sequence_exists")) return;
    CRoom* room = Layer_GetTargetRoom();
    // A missing room and a missing layer both fold into null and leave 0 without an error, whereas
    // layer_sequence_create raises one for an unknown layer.
    if (const CLayer* layer = room != nullptr ? Layer_FindLayerArgument(room, args, 0) : nullptr)
        RValue_MakeReal(result, LayerElement_InLayer(*layer, PTGetInt32(args, 1), kLayerElementSequence) ? 1.0 : 0.0);
}

TWL_BUILTIN(F_LayerSequenceX)
{
    Transform(result, argc, args, "layer_sequence_x", kFlagPosition, [](LayerSequenceData& d, float v) { d.x = v; });
}

TWL_BUILTIN(F_LayerSequenceY)
{
    Transform(result, argc, args, "layer_sequence_y", kFlagPosition, [](LayerSequenceData& d, float v) { d.y = v; });
}

TWL_BUILTIN(F_LayerSequenceAngle)
{
    Transform(result, argc, args, "layer_sequence_angle", kFlagAngle,
              [](LayerSequenceData& d, float v) { d.angle = v; });
}

TWL_BUILTIN(F_LayerSequenceXscale)
{
    Transform(result, argc, args, "layer_sequence_xscale", kFlagScale,
              [](LayerSequenceData& d, float v) { d.xscale = v; });
}

TWL_BUILTIN(F_LayerSequenceYscale)
{
    Transform(result, argc, args, "layer_sequence_yscale", kFlagScale,
              [](LayerSequenceData& d, float v) { d.yscale = v; });
}

TWL_BUILTIN(F_LayerSequenceHeadpos)
{
    OnInstance(result, argc, args, "layer_sequence_headpos", 2, -1.0, [&](CSequenceInstance& instance) {
        float position = PTGetFloat(args, 1);
        // Not greater than 0 covers NaN too.
        if (!(position > 0.0f)) position = 0.0f;
        // Holds the head to the sequence's length, the length itself included: with a length of
        // 60, a request for 75 gives 60 and a request for 59.5 stays. If the sequence cannot be
        // found, only the lower bound applies.
        if (const CSequence* sequence = Sequence_Get(instance.m_sequence); sequence && !(sequence->m_length > position))
            position = sequence->m_length;
        // Both positions get the same value, so the jump leaves no distance between the previous
        // and the current head.
        instance.m_headPosition = position;
        instance.m_previousHeadPosition = position;
    });
}

TWL_BUILTIN(F_LayerSequenceHeaddir)
{
    OnInstance(result, argc, args, "layer_sequence_headdir", 2, -1.0, [&](CSequenceInstance& instance) {
        const float direction = PTGetFloat(args, 1);
        // Only the sign counts: 2.5 becomes 1 and -0.2 becomes -1. Zero and NaN fail both tests
        // and leave the direction as it was.
        if (direction > 0.0f) instance.m_headDirection = 1.0f;
        if (direction < 0.0f) instance.m_headDirection = -1.0f;
    });
}

TWL_BUILTIN(F_LayerSequencePause)
{
    OnInstance(result, argc, args, "layer_sequence_pause", 1, -1.0,
               [](CSequenceInstance& instance) { SequenceInstance_Pause(&instance); });
}

TWL_BUILTIN(F_LayerSequencePlay)
{
    OnInstance(result, argc, args, "layer_sequence_play", 1, -1.0, [](CSequenceInstance& instance) {
        SequenceInstance_Play(&instance);
        // An instance that has not finished resumes where its head stands; only a finished one is
        // rewound.
        if (!instance.m_finished) return;
        const CSequence* sequence = Sequence_Get(instance.m_sequence);
        // Rewinds to the end that playback starts from. Backwards with a length of 60 that is 59,
        // the last whole frame; forwards it is 0.
        if (instance.m_headDirection < 0.0f) {
            if (sequence) instance.m_headPosition = instance.m_previousHeadPosition = sequence->m_length - 1.0f;
        } else {
            instance.m_headPosition = instance.m_previousHeadPosition = 0.0f;
        }
        // Cleared in both directions, even when the sequence was not found and the head stayed
        // put. Otherwise the next play call would rewind again.
        instance.m_finished = false;
    });
}

// The factor is stored as given; zero and negative values are not filtered here.
TWL_BUILTIN(F_LayerSequenceSpeedscale)
{
    OnInstance(result, argc, args, "layer_sequence_speedscale", 2, -1.0,
               [&](CSequenceInstance& instance) { instance.m_speedScale = PTGetFloat(args, 1); });
}

TWL_BUILTIN(F_LayerSequenceGetX)
{
    ElementGetter(result, argc, args, "layer_sequence_get_x", [](const LayerSequenceData& d) { return d.x; });
}

TWL_BUILTIN(F_LayerSequenceGetY)
{
    ElementGetter(result, argc, args, "layer_sequence_get_y", [](const LayerSequenceData& d) { return d.y; });
}

TWL_BUILTIN(F_LayerSequenceGetAngle)
{
    ElementGetter(result, argc, args, "layer_sequence_get_angle", [](const LayerSequenceData& d) { return d.angle; });
}

TWL_BUILTIN(F_LayerSequenceGetXscale)
{
    ElementGetter(result, argc, args, "layer_sequence_get_xscale", [](const LayerSequenceData& d) { return d.xscale; });
}

TWL_BUILTIN(F_LayerSequenceGetYscale)
{
    ElementGetter(result, argc, args, "layer_sequence_get_yscale", [](const LayerSequenceData& d) { return d.yscale; });
}

TWL_BUILTIN(F_LayerSequenceGetHeadpos)
{
    OnInstance(result, argc, args, "layer_sequence_get_headpos", 1, -1.0,
               [&](CSequenceInstance& instance) { RValue_MakeReal(result, instance.m_headPosition); });
}

// The preset is 1, so a missing instance reads as playing forwards.
TWL_BUILTIN(F_LayerSequenceGetHeaddir)
{
    OnInstance(result, argc, args, "layer_sequence_get_headdir", 1, 1.0,
               [&](CSequenceInstance& instance) { RValue_MakeReal(result, instance.m_headDirection); });
}

// Success yields an object and failure the number -1, so scripts must be ready for both. An
// instance whose sequence can no longer be found counts as failure.
TWL_BUILTIN(F_LayerSequenceGetSequence)
{
    OnInstance(result, argc, args, "layer_sequence_get_sequence", 1, -1.0, [&](CSequenceInstance& instance) {
        if (CSequence* sequence = Sequence_Get(instance.m_sequence)) RValue_MakeObject(result, sequence);
    });
}

TWL_BUILTIN(F_LayerSequenceGetInstance)
{
    OnInstance(result, argc, args, "layer_sequence_get_instance", 1, -1.0,
               [&](CSequenceInstance& instance) { RValue_MakeObject(result, &instance); });
}

// Has three outcomes: 1 paused, 0 not paused, -1 no instance. layer_sequence_is_finished answers
// in the same way.
TWL_BUILTIN(F_LayerSequenceIsPaused)
{
    OnInstance(result, argc, args, "layer_sequence_is_paused", 1, -1.0,
               [&](CSequenceInstance& instance) { RValue_MakeReal(result, instance.m_paused ? 1.0 : 0.0); });
}

TWL_BUILTIN(F_LayerSequenceIsFinished)
{
    OnInstance(result, argc, args, "layer_sequence_is_finished", 1, -1.0,
               [&](CSequenceInstance& instance) { RValue_MakeReal(result, instance.m_finished ? 1.0 : 0.0); });
}

TWL_BUILTIN(F_LayerSequenceGetSpeedscale)
{
    OnInstance(result, argc, args, "layer_sequence_get_speedscale", 1, -1.0,
               [&](CSequenceInstance& instance) { RValue_MakeReal(result, instance.m_speedScale); });
}

// The length belongs to the sequence, not the instance, so a second lookup is needed; if it fails,
// the result stays -1.
TWL_BUILTIN(F_LayerSequenceGetLength)
{
    OnInstance(result, argc, args, "layer_sequence_get_length", 1, -1.0, [&](CSequenceInstance& instance) {
        if (const CSequence* sequence = Sequence_Get(instance.m_sequence)) RValue_MakeReal(result, sequence->m_length);
    });
}

// Scans the target room's sequence elements and stops at the first whose stored sequence index
// equals the argument. The number is thus a sequence index, not an element id as in the
// layer_sequence_* getters.
TWL_BUILTIN(F_SequenceInstanceExists)
{
    RValue_MakeBool(result, false);
    if (!CountIs(argc, 1, "sequence_instance_exists")) return;
    const int32_t index = PTGetInt32(args, 0);
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    for (int32_t id : room->SequenceElements()) {
        const CLayerElement* element = Room_FindElement(room, id);
        // An id in the list may yield no element, so null is skipped and the scan goes on.
        if (element != nullptr && element->sequence.sequence == index) {
            RValue_MakeBool(result, true);
            return;
        }
    }
}

// The first number in a row equals the count that the function itself passes to CountIs; change
// both together.
const BuiltinFunctionRow kLayerSequenceFunctions[] = {
    {"layer_sequence_create", F_LayerSequenceCreate, 4, 1},
    {"layer_sequence_destroy", F_LayerSequenceDestroy, 1, 1},
    {"layer_sequence_exists", F_LayerSequenceExists, 2, 1},
    {"layer_sequence_x", F_LayerSequenceX, 2, 1},
    {"layer_sequence_y", F_LayerSequenceY, 2, 1},
    {"layer_sequence_angle", F_LayerSequenceAngle, 2, 1},
    {"layer_sequence_xscale", F_LayerSequenceXscale, 2, 1},
    {"layer_sequence_yscale", F_LayerSequenceYscale, 2, 1},
    {"layer_sequence_headpos", F_LayerSequenceHeadpos, 2, 1},
    {"layer_sequence_headdir", F_LayerSequenceHeaddir, 2, 1},
    {"layer_sequence_pause", F_LayerSequencePause, 1, 1},
    {"layer_sequence_play", F_LayerSequencePlay, 1, 1},
    {"layer_sequence_speedscale", F_LayerSequenceSpeedscale, 2, 1},
    {"layer_sequence_get_x", F_LayerSequenceGetX, 1, 1},
    {"layer_sequence_get_y", F_LayerSequenceGetY, 1, 1},
    {"layer_sequence_get_angle", F_LayerSequenceGetAngle, 1, 1},
    {"layer_sequence_get_xscale", F_LayerSequenceGetXscale, 1, 1},
    {"layer_sequence_get_yscale", F_LayerSequenceGetYscale, 1, 1},
    {"layer_sequence_get_headpos", F_LayerSequenceGetHeadpos, 1, 1},
    {"layer_sequence_get_headdir", F_LayerSequenceGetHeaddir, 1, 1},
    {"layer_sequence_get_sequence", F_LayerSequenceGetSequence, 1, 1},
    {"layer_sequence_get_instance", F_LayerSequenceGetInstance, 1, 1},
    {"layer_sequence_is_paused", F_LayerSequenceIsPaused, 1, 1},
    {"layer_sequence_is_finished", F_LayerSequenceIsFinished, 1, 1},
    {"layer_sequence_get_speedscale", F_LayerSequenceGetSpeedscale, 1, 1},
    {"layer_sequence_get_length", F_LayerSequenceGetLength, 1, 1},
    {"sequence_instance_exists", F_SequenceInstanceExists, 1, 1},
};

} // namespace

// Only the table is passed, so a new built-in needs a row there and no change here.
void RegisterLayerSequenceFunctions()
{
    Function_AddTable(kLayerSequenceFunctions);
}
