// The time_source_* built-ins, call_later and call_cancel, and the BPM conversions.
//
// Misuse by index (a source that does not exist, a root where only user sources make sense) is
// written to the debug console and otherwise ignored; bad configuration values raise. Getters
// whose source has no such value answer undefined.

#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "core/ArgumentGetters.h"
#include "core/Array.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "runner/world/TimeSource.h"
#include "runner/world/TimeSourceConfigurable.h"

namespace {

// The id is narrowed to int because the format is %d. Returning void lets a built-in report and
// leave in a single return statement.
void ReportMissing(int64_t id)
{
    g_DebugConsole->Output("Error: Index %d does not correspond to an existing time source\n", int(id));
}

// The source the built-ins name by their first argument, or null after the index error.
CTimeSource* FindOrReport(const RValue* args, bool callLater = false)
{
    // callLater is handed on to the lookup; call_cancel is the one built-in here that sets it.
    const int64_t id = PTGetInt64(args, 0);
    CTimeSource* source = TimeSource_Find(id, callLater);
    if (!source) ReportMissing(id);
    return source;
}

// The argument count of a built-in that takes from `least` to `most`; raises otherwise.
bool HasArgumentCount(const char* name, int argc, int least, int most)
{
    // On false the error has already been raised, so the caller only has to return. Callers set
    // their result beforehand, which leaves it defined on this path.
    if (argc >= least && argc <= most) return true;
    PTError("%s: %d-%d arguments are required", name, least, most);
    return false;
}

// Arguments 1 to 6 of time_source_create and time_source_reconfigure: period, units, callback,
// [argument array], [repetitions], [expiry type].
struct Configuration {
    // In the script's units, seconds or frames, as the units field says.
    double period;
    int32_t units;
    // Both pointers point into the call's arguments or are null, so a Configuration must not
    // outlive the built-in that made it.
    const RValue* callback;
    const RValue* arguments;
    // 1 when the script leaves it out; call_later passes -1 for a timer that loops.
    int64_t repetitions;
    int32_t expiryType;
};

// The caller must have made sure of at least 4 arguments, as args[1] to args[3] are read without a
// check. With 5 arguments the array is taken from args[4], while repetitions and expiry type both
// become 1.
Configuration ReadConfiguration(int argc, const RValue* args)
{
    return Configuration{PTGetReal(args, 1),
                         PTGetInt32(args, 2),
                         &args[3],
                         argc > 4 ? &args[4] : nullptr,
                         argc > 5 ? PTGetInt64(args, 5) : 1,
                         argc > 6 ? PTGetInt32(args, 6) : 1};
}

// A new source of that class under parent, configured; its id, or -1.
template <class Source>
double CreateSource(CTimeSource* parent, const Configuration& c, bool startNow)
{
    // Owns the source until the parent takes it, so a failed configuration destroys it on return
    // and the parent never sees it.
    std::unique_ptr<Source> source;
    try {
        source = std::make_unique<Source>(parent);
    } catch (const std::bad_alloc&) {
        g_DebugConsole->Output("Error: Failed to create the time source\n");
        return -1.0;
    }
    if (!TimeSource_Configure(source.get(), c.period, c.units, c.callback, c.arguments, c.repetitions, c.expiryType))
        return -1.0;
    // Only a source that was configured gets here, and it is started before it joins its parent.
    if (startNow) source->Start();
    // The id has to be read before the move, which leaves source null.
    const double id = double(source->Id());
    parent->AppendChild(std::move(source));
    return id;
}

// Destroys a source now, or at the next update when its callback is running.
void DestroyOrDefer(CConfigurableTimeSource* source)
{
    // Removing the source at once would destroy it while its own callback is still running, for
    // instance when that callback cancels itself. The false marks this source alone; destroying a
    // whole tree passes true.
    if (source->CallbackRunning())
        source->MarkForDestruction(false);
    else
        source->GetParent()->RemoveChild(source);
}

// The configurable source the getters read, or null (the getter then answers undefined).
CConfigurableTimeSource* FindConfigurable(const RValue* args)
{
    return TimeSource_AsConfigurable(TimeSource_Find(PTGetInt64(args, 0)));
}

// A value in the source's units as scripts see them: seconds or frames.
double InScriptUnits(const CConfigurableTimeSource* source, int64_t value)
{
    // Seconds are held as whole microseconds, so 1500000 reads as 1.5, while 30 frames stay 30.
    return source->Units() == TIME_SOURCE_UNITS_SECONDS ? double(value) / 1000000.0 : double(value);
}

// Dividing 60 by the value is its own inverse, so one function serves both directions: 120 beats
// per minute give 0.5 seconds, and 0.5 seconds give 120. Zero, negative numbers and NaN all fail
// the test and give infinity.
double BeatsConversion(double x)
{
    return x > 0.0 ? 60.0 / x : std::numeric_limits<double>::infinity();
}

TWL_BUILTIN(F_TimeSourceCreate)
{
    // Set first so that every early return below, and a raised error, leaves -1 as the answer.
    RValue_MakeReal(result, -1.0);
    if (!HasArgumentCount("time_source_create", argc, 4, 7)) return;
    const int64_t parentId = PTGetInt64(args, 0);
    const Configuration configuration = ReadConfiguration(argc, args);
    CTimeSource* parent = TimeSource_Find(parentId);
    if (!parent) return ReportMissing(parentId);
    RValue_MakeReal(result, CreateSource<CConfigurableTimeSource>(parent, configuration, false));
}

TWL_BUILTIN(F_TimeSourceDestroy)
{
    RValue_MakeUndefined(result);
    if (!HasArgumentCount("time_source_destroy", argc, 1, 2)) return;
    // Without the second argument only the source itself is destroyed, and that is refused while
    // it still has children.
    const bool tree = argc > 1 && PTGetBool(args, 1);
    CTimeSource* source = FindOrReport(args);
    if (!source) return;
    if (tree) {
        // Looks through the whole tree, because a running callback anywhere in it forbids removing
        // the tree now. The tree is then marked as a whole and goes later.
        if (source->FindRunningCallback())
            source->MarkForDestruction(true);
        else
            source->GetParent()->RemoveChild(source);
        return;
    }
    // The built-in roots are not configurable, so they come back as null and are refused here.
    CConfigurableTimeSource* configurable = TimeSource_AsConfigurable(source);
    if (!configurable) return g_DebugConsole->Output("Error: Cannot destroy a built-in time source\n");
    if (configurable->ChildCount() > 0)
        return g_DebugConsole->Output(
            "Error: Cannot destroy the time source (index %d) until its children have been destroyed\n",
            int(configurable->Id()));
    DestroyOrDefer(configurable);
}

// start, pause and resume: every source but root 0 has a state.
template <void (*Change)(CStatefulTimeSource*)>
TWL_BUILTIN(F_ChangeState)
{
    RValue_MakeUndefined(result);
    CTimeSource* source = FindOrReport(args);
    if (!source) return;
    // Must come before the static_cast below, which checks nothing itself.
    if (!source->IsStateful())
        return g_DebugConsole->Output("Error: Cannot change the state of a stateless built-in time source\n");
    Change(static_cast<CStatefulTimeSource*>(source));
}

// These three wrappers give the differing calls one signature, so that each can be the template
// argument of F_ChangeState.
void Start(CStatefulTimeSource* source)
{
    source->Start();
}
void Pause(CStatefulTimeSource* source)
{
    TimeSource_Pause(source);
}
void Resume(CStatefulTimeSource* source)
{
    TimeSource_Resume(source);
}

TWL_BUILTIN(F_TimeSourceStop)
{
    RValue_MakeUndefined(result);
    CTimeSource* source = FindOrReport(args);
    if (!source) return;
    // Stricter than start, pause and resume, which take any source with a state: only configurable
    // sources can be stopped or reset.
    if (!source->IsConfigurable()) return g_DebugConsole->Output("Error: Cannot stop a built-in time source\n");
    TimeSource_Stop(source);
}

TWL_BUILTIN(F_TimeSourceReset)
{
    RValue_MakeUndefined(result);
    CTimeSource* source = FindOrReport(args);
    if (!source) return;
    if (!source->IsConfigurable()) return g_DebugConsole->Output("Error: Cannot reset a built-in time source\n");
    TimeSource_Reset(source);
}

TWL_BUILTIN(F_TimeSourceReconfigure)
{
    RValue_MakeUndefined(result);
    if (!HasArgumentCount("time_source_reconfigure", argc, 4, 7)) return;
    // Argument 0 is the source itself here and the parent in time_source_create; the rest sit at
    // the same positions, so both share ReadConfiguration.
    const Configuration c = ReadConfiguration(argc, args);
    CTimeSource* source = FindOrReport(args);
    if (!source) return;
    CConfigurableTimeSource* configurable = TimeSource_AsConfigurable(source);
    if (!configurable) return g_DebugConsole->Output("Error: Cannot reset a built-in time source\n");
    TimeSource_Configure(configurable, c.period, c.units, c.callback, c.arguments, c.repetitions, c.expiryType);
}

// The getters of configurable sources: undefined for a missing source or a root.
template <double (*Read)(const CConfigurableTimeSource*)>
TWL_BUILTIN(F_ConfigurableGetter)
{
    RValue_MakeUndefined(result);
    const CConfigurableTimeSource* source = FindConfigurable(args);
    if (!source) return;
    const double value = Read(source);
    // A reader signals "no value" with -1, and the result then stays undefined. A source whose
    // Remaining() is -1 therefore reads as undefined and not as a count.
    if (value != -1.0) RValue_MakeReal(result, value);
}

double ReadPeriod(const CConfigurableTimeSource* source)
{
    return InScriptUnits(source, source->Period());
}
double ReadCompleted(const CConfigurableTimeSource* source)
{
    return double(source->Completed());
}
double ReadRemaining(const CConfigurableTimeSource* source)
{
    return double(source->Remaining());
}
double ReadUnits(const CConfigurableTimeSource* source)
{
    return double(source->Units());
}
double ReadTimeRemaining(const CConfigurableTimeSource* source)
{
    // The difference goes negative once the elapsed time passes the period, and the next line
    // turns that into 0. Without this, 11 elapsed frames of a 10 frame period would give -1, which
    // the getter takes for no value. With a period of 2000000 and 500000 elapsed, the script reads
    // 1.5 seconds.
    const int64_t left = source->Period() - source->Elapsed();
    return InScriptUnits(source, left > 0 ? left : 0);
}
double ReadParent(const CConfigurableTimeSource* source)
{
    return double(source->Parent()->Id());
}

TWL_BUILTIN(F_TimeSourceGetState)
{
    RValue_MakeUndefined(result);
    // A missing source is not reported, only answered with undefined. Unlike the configurable
    // getters, this one also answers for a root that has a state.
    CTimeSource* source = TimeSource_Find(PTGetInt64(args, 0));
    if (source && source->IsStateful())
        RValue_MakeReal(result, double(static_cast<CStatefulTimeSource*>(source)->State()));
}

TWL_BUILTIN(F_TimeSourceGetChildren)
{
    RValue_MakeUndefined(result);
    const CTimeSource* source = FindOrReport(args);
    if (!source) return;
    const std::vector<CConfigurableTimeSource*> children = source->ChildList();
    // Created before the loop, so a source without children gives an empty array, while a missing
    // source gives undefined.
    CreateArrayOfReals(result, 0);
    RValue id;
    for (const CConfigurableTimeSource* child : children) {
        RValue_MakeReal(&id, double(child->Id()));
        ArrayValue_Push(result, &id);
    }
}

TWL_BUILTIN(F_TimeSourceExists)
{
    // The one lookup where a missing source is an ordinary answer, so nothing is written to the
    // console.
    RValue_MakeBool(result, TimeSource_Find(PTGetInt64(args, 0)) != nullptr);
}

TWL_BUILTIN(F_TimeBeatsConversion)
{
    RValue_MakeReal(result, BeatsConversion(PTGetReal(args, 0)));
}

TWL_BUILTIN(F_CallLater)
{
    RValue_MakeReal(result, -1.0);
    if (!HasArgumentCount("call_later", argc, 3, 4)) return;
    const double period = PTGetReal(args, 0);
    const int32_t units = PTGetInt32(args, 1);
    // The optional fourth argument chooses between endless and single: true gives -1 repetitions,
    // false or nothing gives 1.
    const bool loop = argc > 3 && PTGetBool(args, 3);
    const Configuration configuration{period, units, &args[2], nullptr, loop ? -1 : 1, 1};
    // The script names no parent: all these sources hang under one root of their own. They start
    // at once, and the id returned is what call_cancel expects.
    CTimeSource* root = TimeSource_Root(TIME_SOURCE_ROOT_CALL_LATER);
    RValue_MakeReal(result, CreateSource<CSelfDestructingTimeSource>(root, configuration, true));
}

TWL_BUILTIN(F_CallCancel)
{
    RValue_MakeUndefined(result);
    // The true makes the lookup cover call_later sources; the other built-ins search without it.
    CTimeSource* source = FindOrReport(args, true);
    if (!source) return;
    CConfigurableTimeSource* configurable = TimeSource_AsConfigurable(source);
    if (!configurable) return g_DebugConsole->Output("Error: Cannot destroy a built-in time source\n");
    DestroyOrDefer(configurable);
}

// An argument count of -1 leaves the check to the function, and those are the rows whose functions
// call HasArgumentCount. The functions with a fixed count of 1 read argument 0 without looking at
// argc.
const BuiltinFunctionRow kTimeSourceFunctions[] = {
    {"time_source_create", F_TimeSourceCreate, -1, 0},
    {"time_source_destroy", F_TimeSourceDestroy, -1, 0},
    {"time_source_start", F_ChangeState<Start>, 1, 0},
    {"time_source_stop", F_TimeSourceStop, 1, 0},
    {"time_source_pause", F_ChangeState<Pause>, 1, 0},
    {"time_source_resume", F_ChangeState<Resume>, 1, 0},
    {"time_source_reset", F_TimeSourceReset, 1, 0},
    {"time_source_reconfigure", F_TimeSourceReconfigure, -1, 0},
    {"time_source_get_period", F_ConfigurableGetter<ReadPeriod>, 1, 0},
    {"time_source_get_reps_completed", F_ConfigurableGetter<ReadCompleted>, 1, 0},
    {"time_source_get_reps_remaining", F_ConfigurableGetter<ReadRemaining>, 1, 0},
    {"time_source_get_units", F_ConfigurableGetter<ReadUnits>, 1, 0},
    {"time_source_get_time_remaining", F_ConfigurableGetter<ReadTimeRemaining>, 1, 0},
    {"time_source_get_state", F_TimeSourceGetState, 1, 0},
    {"time_source_get_parent", F_ConfigurableGetter<ReadParent>, 1, 0},
    {"time_source_get_children", F_TimeSourceGetChildren, 1, 0},
    {"time_source_exists", F_TimeSourceExists, 1, 0},
    {"time_bpm_to_seconds", F_TimeBeatsConversion, 1, 0},
    {"time_seconds_to_bpm", F_TimeBeatsConversion, 1, 0},
    {"call_later", F_CallLater, -1, 0},
    {"call_cancel", F_CallCancel, 1, 0},
};

} // namespace

void RegisterTimeSourceFunctions()
{
    Function_AddTable(kTimeSourceFunctions);
}
