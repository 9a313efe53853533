/*
 * Turns script calls about motion into calls on the instance that runs the script. A built-in sets
 * its result to undefined, asks Me for self as a CInstance, reads its arguments by position and
 * hands them to a CInstance method or a Command_ function, which does the moving. The table near
 * the end ties script names to these functions, and registration adds it before the planning
 * built-ins.
 */
#include "runner/builtins/MotionBuiltins.h"

#include "core/ArgumentGetters.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "runner/builtins/MotionPlanningBuiltins.h"
#include "runner/world/Instance.h"
#include "runner/world/MotionCommands.h"

namespace {

// Self as an instance; the motion built-ins that need one raise the error otherwise.
CInstance* Me(PTObjectBase* self, bool required)
{
    CInstance* instance = Instance_Of(self);
    // The flag decides just whether an error is raised as well. Null can come back in both modes,
    // so callers test the pointer before using it.
    if (instance == nullptr && required) PTError("current self is not an instance");
    return instance;
}

TWL_BUILTIN(F_MotionSet)
{
    RValue_MakeUndefined(result);
    if (CInstance* me = Me(self, false)) {
        me->SetDirection(PTGetFloat(args, 0));
        me->SetSpeed(PTGetFloat(args, 1));
    }
}

TWL_BUILTIN(F_MotionAdd)
{
    RValue_MakeUndefined(result);
    if (CInstance* me = Me(self, false)) me->AddMotion(PTGetFloat(args, 0), PTGetFloat(args, 1));
}

TWL_BUILTIN(F_MoveTowardsPoint)
{
    RValue_MakeUndefined(result);
    if (CInstance* me = Me(self, false))
        Command_MoveTowardsPoint(me, PTGetFloat(args, 0), PTGetFloat(args, 1), PTGetFloat(args, 2));
}

TWL_BUILTIN(F_MoveSnap)
{
    RValue_MakeUndefined(result);
    // Snapping, contact, outside and bounce ask for an instance strictly and raise without one;
    // the other built-ins here quietly do nothing.
    if (CInstance* me = Me(self, true)) Command_MoveSnap(me, PTGetFloat(args, 0), PTGetFloat(args, 1));
}

TWL_BUILTIN(F_MoveWrap)
{
    RValue_MakeUndefined(result);
    if (CInstance* me = Me(self, false))
        Command_MoveWrap(me, PTGetBool(args, 0), PTGetBool(args, 1), PTGetFloat(args, 2));
}

TWL_BUILTIN(F_MoveRandom)
{
    RValue_MakeUndefined(result);
    if (CInstance* me = Me(self, false)) Command_MoveRandom(me, PTGetInt32(args, 0), PTGetInt32(args, 1));
}

// All is fixed by the wrappers below, true for the _all name and false for the _solid one, and
// travels on as the command's last argument.
template <bool All>
void MoveContact(RValue* result, PTObjectBase* self, RValue* args)
{
    RValue_MakeUndefined(result);
    if (CInstance* me = Me(self, true)) Command_MoveContact(me, PTGetFloat(args, 0), PTGetFloat(args, 1), All);
}

template <bool All>
void MoveOutside(RValue* result, PTObjectBase* self, RValue* args)
{
    RValue_MakeUndefined(result);
    if (CInstance* me = Me(self, true)) Command_MoveOutside(me, PTGetFloat(args, 0), PTGetFloat(args, 1), All);
}

template <bool All>
void MoveBounce(RValue* result, PTObjectBase* self, RValue* args)
{
    RValue_MakeUndefined(result);
    if (CInstance* me = Me(self, true)) Command_MoveBounce(me, PTGetBool(args, 0), All);
}

TWL_BUILTIN(F_MoveContactAll)
{
    MoveContact<true>(result, self, args);
}
TWL_BUILTIN(F_MoveContactSolid)
{
    MoveContact<false>(result, self, args);
}
TWL_BUILTIN(F_MoveOutsideAll)
{
    MoveOutside<true>(result, self, args);
}
TWL_BUILTIN(F_MoveOutsideSolid)
{
    MoveOutside<false>(result, self, args);
}
TWL_BUILTIN(F_MoveBounceAll)
{
    MoveBounce<true>(result, self, args);
}
TWL_BUILTIN(F_MoveBounceSolid)
{
    MoveBounce<false>(result, self, args);
}

TWL_BUILTIN(F_PathStart)
{
    RValue_MakeUndefined(result);
    // The arguments change order on the way, and the fourth is negated: 2, 4, 1, true becomes
    // StartPath(2, 4.0, 1.0, 0.0, false, 1).
    if (CInstance* me = Me(self, false))
        me->StartPath(PTGetInt32(args, 0), PTGetFloat(args, 1), 1.0f, 0.0f, !PTGetBool(args, 3), PTGetInt32(args, 2));
}

TWL_BUILTIN(F_PathEnd)
{
    RValue_MakeUndefined(result);
    // Ending a path is a start with path index -1 and speed 0.
    if (CInstance* me = Me(self, false)) me->StartPath(-1, 0.0f, 1.0f, 0.0f, false, 0);
}

// The third column is the argument count and must cover the indices a function reads: path_start
// reads 0 to 3, hence 4.
constexpr BuiltinFunctionRow kMotionFunctions[] = {
    {"motion_set", F_MotionSet, 2, 0},
    {"motion_add", F_MotionAdd, 2, 0},
    {"move_towards_point", F_MoveTowardsPoint, 3, 0},
    {"move_snap", F_MoveSnap, 2, 0},
    {"move_wrap", F_MoveWrap, 3, 0},
    {"move_random", F_MoveRandom, 2, 0},
    {"move_contact_all", F_MoveContactAll, 2, 0},
    {"move_contact_solid", F_MoveContactSolid, 2, 0},
    {"move_outside_all", F_MoveOutsideAll, 2, 0},
    {"move_outside_solid", F_MoveOutsideSolid, 2, 0},
    {"move_bounce_all", F_MoveBounceAll, 1, 0},
    {"move_bounce_solid", F_MoveBounceSolid, 1, 0},
    {"path_start", F_PathStart, 4, 0},
    {"path_end", F_PathEnd, 0, 0},
};

} // namespace

void RegisterMotionFunctions()
{
    Function_AddTable(kMotionFunctions);
    RegisterMotionPlanningFunctions();
}
