/*
 * Exposes the garbage collector's controls to scripts: a built-in body reads its argument, calls
 * the matching GC function and writes any answer into result. The statistics built-in goes further
 * and copies a snapshot of the counters into a new struct. The rows reach the function table
 * through the registration routine at the end.
 */
#include "runner/builtins/CollectorBuiltins.h"

#include "core/Array.h"
#include "core/ArgumentGetters.h"
#include "core/FunctionTable.h"
#include "core/GC.h"
#include "core/ObjectBase.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"

namespace {

// Honoured at the next step even while collection is switched off.
TWL_BUILTIN(F_GcCollect)
{
    GC_RequestCollect();
}

TWL_BUILTIN(F_GcEnable)
{
    GC_SetEnabled(PTGetBool(args, 0));
}

TWL_BUILTIN(F_GcIsEnabled)
{
    RValue_MakeReal(result, GC_Enabled() ? 1.0 : 0.0);
}

// A negative target is stored as 0.
TWL_BUILTIN(F_GcTargetFrameTime)
{
    GC_SetTargetFrameTime(PTGetInt64(args, 0));
}

// Registered with one argument, which it does not read.
TWL_BUILTIN(F_GcGetTargetFrameTime)
{
    RValue_MakeInt64(result, GC_TargetFrameTime());
}

TWL_BUILTIN(F_GcGetStats)
{
    // The figures are copied before the struct and array are allocated, so those allocations
    // cannot show in them.
    const GCStats stats = GC_GetStats();
    PTObjectBase* object = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    PTObjectBase_MakePlainObject(object);
    RValue_MakeObject(result, object);
    object->AddReal("objects_touched", stats.objectsTouched, 0);
    object->AddReal("objects_collected", stats.objectsCollected, 0);
    object->AddReal("traversal_time", double(stats.traversalTime), 0);
    object->AddReal("collection_time", stats.collectionTime, 0);
    object->AddReal("gc_frame", stats.gcFrame, 0);
    object->AddReal("generation_collected", stats.generationCollected, 0);
    object->AddReal("num_generations", stats.numGenerations, 0);
    RValue counts;
    RValue_MakeArray(&counts, Array_Create());
    // Elements follow the order of objectsInGeneration, so the index in the script's array is the
    // generation's index.
    for (int32_t count : stats.objectsInGeneration) {
        RValue element;
        RValue_MakeReal(&element, count);
        ArrayObject_Push(counts.AsArray(), &element);
    }
    object->AddValue("num_objects_in_generation", &counts, 0);
    // The local array value is released only after the struct member has been made from it.
    RValue_Free(&counts);
}

const BuiltinFunctionRow kCollectorFunctions[] = {
    {"gc_collect", F_GcCollect, 0, 0},
    {"gc_enable", F_GcEnable, 1, 0},
    {"gc_is_enabled", F_GcIsEnabled, 0, 0},
    {"gc_get_stats", F_GcGetStats, 0, 0},
    {"gc_target_frame_time", F_GcTargetFrameTime, 1, 0},
    {"gc_get_target_frame_time", F_GcGetTargetFrameTime, 1, 0},
};

} // namespace

void RegisterCollectorFunctions()
{
    Function_AddTable(kCollectorFunctions);
}
