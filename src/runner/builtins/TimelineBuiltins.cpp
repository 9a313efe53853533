// The timeline built-ins: scripts make, inspect, edit and delete timelines. An index without a
// timeline reads as -1, 0 or "<undefined>" and edits nothing; only timeline_delete raises.

#include "core/ArgumentGetters.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "core/ScriptConversions.h"
#include "lib/TypeBuiltins.h"
#include "runner/world/Timeline.h"

namespace {

TWL_BUILTIN(F_TimelineAdd)
{
    RValue_MakeReal(result, TimeLine_Add());
}

TWL_BUILTIN(F_TimelineExists)
{
    RValue_MakeReal(result, TimeLine_Exists(PTGetInt32(args, 0)) ? 1 : 0);
}

TWL_BUILTIN(F_TimelineGetName)
{
    RValue_MakeString(result, TimeLine_GetName(PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_TimelineDelete)
{
    RValue_MakeReal(result, 0);
    const int32_t index = PTGetInt32(args, 0);
    if (!TimeLine_Exists(index)) {
        PTError("Trying to delete non-existing timeline.");
        return;
    }
    RValue_MakeReal(result, TimeLine_Delete(index) ? 1 : 0);
}

TWL_BUILTIN(F_TimelineClear)
{
    if (CTimeLine* timeline = TimeLine_GetByIndex(PTGetInt32(args, 0))) timeline->Clear();
}

TWL_BUILTIN(F_TimelineSize)
{
    const CTimeLine* timeline = TimeLine_GetByIndex(PTGetInt32(args, 0));
    RValue_MakeReal(result, timeline != nullptr ? timeline->GetMomentCount() : -1);
}

TWL_BUILTIN(F_TimelineMaxMoment)
{
    const CTimeLine* timeline = TimeLine_GetByIndex(PTGetInt32(args, 0));
    if (timeline == nullptr) return RValue_MakeReal(result, -1);
    RValue_MakeReal(result, timeline->GetMomentTime(timeline->GetMomentCount() - 1));
}

TWL_BUILTIN(F_TimelineMomentClear)
{
    CTimeLine* timeline = TimeLine_GetByIndex(PTGetInt32(args, 0));
    if (timeline == nullptr) return;
    timeline->DeleteMoment(PTGetInt32(args, 1));
}

// The script is a method's script function (its id, script index + 100000) or a script index.
// A moment runs scripts only, so a method of a built-in (or of no function) is refused rather
// than stored as a number that would run an unrelated script.
TWL_BUILTIN(F_TimelineMomentAddScript)
{
    CTimeLine* timeline = TimeLine_GetByIndex(PTGetInt32(args, 0));
    if (timeline == nullptr) return;
    const int32_t step = PTGetInt32(args, 1);
    int32_t script = 0;
    if (JS_IsCallable(&args[2])) {
        script = Method_GetFunctionIndex(&args[2]);
        if (script < FUNCTION_ID_FIRST_SCRIPT)
            return PTError("timeline_moment_add_script: argument 3 is not a script function");
    } else {
        script = PTGetInt32(args, 2);
    }
    if (timeline->FindMoment(step) < 0) {
        timeline->AddMoment(step, script);
    } else {
        timeline->SetMomentScript(step, script);
    }
}

TWL_BUILTIN(F_TimelineMomentAdd)
{
    g_DebugConsole->Output("timeline_moment_add :: deprecated function\n");
}

const BuiltinFunctionRow kTimelineFunctions[] = {
    {"timeline_add", F_TimelineAdd, 0, 0},
    {"timeline_exists", F_TimelineExists, 1, 0},
    {"timeline_get_name", F_TimelineGetName, 1, 0},
    {"timeline_delete", F_TimelineDelete, 1, 0},
    {"timeline_clear", F_TimelineClear, 1, 0},
    {"timeline_size", F_TimelineSize, 1, 0},
    {"timeline_max_moment", F_TimelineMaxMoment, 1, 0},
    {"timeline_moment_clear", F_TimelineMomentClear, 2, 0},
    {"timeline_moment_add_script", F_TimelineMomentAddScript, 3, 0},
    {"timeline_moment_add", F_TimelineMomentAdd, 3, 0},
};

} // namespace

void RegisterTimelineFunctions()
{
    Function_AddTable(kTimelineFunctions);
}
