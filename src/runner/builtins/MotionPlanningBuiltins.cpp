/*
 * Puts the motion grids and the path planners within reach of scripts. The grid built-ins unpack
 * their arguments and pass them to MPGrid_ functions, naming the grid by the number that creation
 * returned. The planners come in pairs, one taking an all flag and one taking an object; a
 * template for each planner serves both, with ReadTarget settling the difference before the
 * Motion_ call. Planner answers go back through Answer, and a table ties the script names to the
 * functions.
 */
#include "runner/builtins/MotionPlanningBuiltins.h"

#include <iterator>

#include "core/ArgumentGetters.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIterator.h"
#include "runner/world/PathTable.h"
#include "sim/MotionGrid.h"
#include "sim/MotionPlanning.h"

namespace {

// Stands in as the target object when a planner is called in its flag form; see ReadTarget.
constexpr int32_t kAllInstances = -3;
// Destroyed, deactivated or about to be destroyed: mp_grid_add_instances passes such instances
// over.
constexpr uint32_t kNotMarked = INSTANCE_DESTROYED | INSTANCE_DEACTIVATED | INSTANCE_DESTROY_PENDING;

// Scripts get success as a real, 1 or 0, rather than as a boolean value.
void Answer(RValue* result, bool value)
{
    RValue_MakeReal(result, value ? 1.0 : 0.0);
}

// The path argument's path; raises for one that does not exist.
CPath* PathArgument(RValue* args, int index)
{
    const int32_t path = PTGetInt32(args, index);
    if (!Path_Exists(path)) PTError("Trying to assign to a non-existing path.");
    return Path_Get(path);
}

TWL_BUILTIN(F_MpGridCreate)
{
    const int32_t left = PTGetInt32(args, 0), top = PTGetInt32(args, 1);
    const int32_t horizontal = PTGetInt32(args, 2), vertical = PTGetInt32(args, 3);
    const int32_t cellWidth = PTGetInt32(args, 4), cellHeight = PTGetInt32(args, 5);
    // Stored before the size check so that a refused grid leaves -1 as the result, which a script
    // can tell from a grid number.
    RValue_MakeReal(result, -1);
    // Both the cell counts and the cell sizes are checked before anything is created. For 0, 0,
    // 20, 15, 32, 32 the check sees 20 by 15 cells of 32 by 32; the position plays no part in it.
    if (!MPGrid_ValidSize(horizontal, vertical, cellWidth, cellHeight)) {
        PTError("mp_grid_create() - invalid grid size");
        return;
    }
    RValue_MakeReal(result, MPGrid_Create(left, top, horizontal, vertical, cellWidth, cellHeight));
}

TWL_BUILTIN(F_MpGridDestroy)
{
    RValue_MakeUndefined(result);
    MPGrid_Destroy(PTGetInt32(args, 0));
}

TWL_BUILTIN(F_MpGridClearAll)
{
    RValue_MakeUndefined(result);
    MPGrid_ClearAll(PTGetInt32(args, 0));
}

TWL_BUILTIN(F_MpGridClearCell)
{
    RValue_MakeUndefined(result);
    MPGrid_ClearCell(PTGetInt32(args, 0), PTGetInt32(args, 1), PTGetInt32(args, 2));
}

TWL_BUILTIN(F_MpGridAddCell)
{
    RValue_MakeUndefined(result);
    MPGrid_AddCell(PTGetInt32(args, 0), PTGetInt32(args, 1), PTGetInt32(args, 2));
}

TWL_BUILTIN(F_MpGridClearRectangle)
{
    RValue_MakeUndefined(result);
    MPGrid_ClearRectangle(PTGetInt32(args, 0), PTGetInt32(args, 1), PTGetInt32(args, 2), PTGetInt32(args, 3),
                          PTGetInt32(args, 4));
}

TWL_BUILTIN(F_MpGridAddRectangle)
{
    RValue_MakeUndefined(result);
    MPGrid_AddRectangle(PTGetInt32(args, 0), PTGetInt32(args, 1), PTGetInt32(args, 2), PTGetInt32(args, 3),
                        PTGetInt32(args, 4));
}

TWL_BUILTIN(F_MpGridGetCell)
{
    // The cell's value is passed back as the grid reports it, not squeezed to 1 or 0 by Answer.
    RValue_MakeReal(result, MPGrid_GetCell(PTGetInt32(args, 0), PTGetInt32(args, 1), PTGetInt32(args, 2)));
}

TWL_BUILTIN(F_MpGridAddInstances)
{
    RValue_MakeUndefined(result);
    const int32_t grid = PTGetInt32(args, 0);
    const int32_t target = PTGetInt32(args, 1);
    const bool precise = PTGetBool(args, 2);
    InstanceIterator it;
    // The iterator receives self and other besides the target, so the target is resolved in the
    // context of the calling script. A target with no matches ends the loop at once and leaves the
    // grid as it was.
    for (it.Init(target, self, other, false); it.Get() != nullptr; it.Next()) {
        CInstance* instance = Instance_Of(it.Get());
        // One of the three bits is enough to skip an instance. The null test has to come first,
        // since the flags are read through the pointer.
        if (instance != nullptr && (instance->m_instanceFlags & kNotMarked) == 0)
            MPGrid_AddInstance(grid, instance, precise);
    }
}

TWL_BUILTIN(F_MpGridPath)
{
    const int32_t grid = PTGetInt32(args, 0);
    // The path is looked up before the search runs, because the search is given the CPath itself
    // and not its number.
    CPath* path = PathArgument(args, 1);
    Answer(result, MPGrid_Path(grid, path, PTGetInt32(args, 2), PTGetInt32(args, 3), PTGetInt32(args, 4),
                               PTGetInt32(args, 5), PTGetBool(args, 6)));
}

TWL_BUILTIN(F_MpGridDraw)
{
    RValue_MakeUndefined(result);
    MPGrid_Draw(PTGetInt32(args, 0));
}

TWL_BUILTIN(F_MpGridToDsGrid)
{
    RValue_MakeUndefined(result);
    MPGrid_ToDSGrid(PTGetInt32(args, 0), PTGetInt32(args, 1));
}

// The planners' common front: path (when taken), goal and step, then the object or the all flag.
template <bool Object>
void ReadTarget(RValue* args, int index, int32_t* object, bool* all)
{
    // Both forms read the same argument slot, so a pair shares one argument count. With index 3, a
    // flag form given false yields object -3 and all false, while an object form given 7 yields
    // object 7 and all true; in the object form the script has no say over the flag.
    if (Object) {
        *object = PTGetInt32(args, index);
        *all = true;
    } else {
        *object = kAllInstances;
        *all = PTGetBool(args, index);
    }
}

template <bool Object>
void LinearPath(RValue* result, PTObjectBase* self, RValue* args)
{
    // The path is checked before self is looked at, so a path that does not exist raises even when
    // the caller is not an instance.
    CPath* path = PathArgument(args, 0);
    const float x = PTGetFloat(args, 1), y = PTGetFloat(args, 2), step = PTGetFloat(args, 3);
    int32_t object;
    bool all;
    ReadTarget<Object>(args, 4, &object, &all);
    CInstance* me = Instance_Of(self);
    // A caller that is not an instance gets 0 and no error. The test must stay on the left of the
    // && so that the planner is not entered with a null instance.
    Answer(result, me != nullptr && Motion_LinearPath(me, path, x, y, step, object, all));
}

template <bool Object>
void LinearStep(RValue* result, PTObjectBase* self, RValue* args)
{
    // Without a path in front, the other arguments sit one place lower than in LinearPath, and the
    // target is read from index 3 instead of 4.
    const float x = PTGetFloat(args, 0), y = PTGetFloat(args, 1), step = PTGetFloat(args, 2);
    int32_t object;
    bool all;
    ReadTarget<Object>(args, 3, &object, &all);
    CInstance* me = Instance_Of(self);
    Answer(result, me != nullptr && Motion_LinearStep(me, x, y, step, object, all));
}

template <bool Object>
void PotentialPath(RValue* result, PTObjectBase* self, RValue* args)
{
    CPath* path = PathArgument(args, 0);
    const float x = PTGetFloat(args, 1), y = PTGetFloat(args, 2), step = PTGetFloat(args, 3);
    // The extra factor stands between the step and the target, which moves the target to index 5
    // and makes this the planner with six arguments.
    const float factor = PTGetFloat(args, 4);
    int32_t object;
    bool all;
    ReadTarget<Object>(args, 5, &object, &all);
    CInstance* me = Instance_Of(self);
    Answer(result, me != nullptr && Motion_PotentialPath(me, path, x, y, step, factor, object, all));
}

template <bool Object>
void PotentialStep(RValue* result, PTObjectBase* self, RValue* args)
{
    // The step form takes no factor, so its layout is that of LinearStep and the two share an
    // argument count of 4.
    const float x = PTGetFloat(args, 0), y = PTGetFloat(args, 1), step = PTGetFloat(args, 2);
    int32_t object;
    bool all;
    ReadTarget<Object>(args, 3, &object, &all);
    CInstance* me = Instance_Of(self);
    Answer(result, me != nullptr && Motion_PotentialStep(me, x, y, step, object, all));
}

// These thin wrappers give each template instance the signature the function table expects: false
// selects the flag form, true the object form.
TWL_BUILTIN(F_MpLinearPath)
{
    LinearPath<false>(result, self, args);
}

TWL_BUILTIN(F_MpLinearPathObject)
{
    LinearPath<true>(result, self, args);
}

TWL_BUILTIN(F_MpLinearStep)
{
    LinearStep<false>(result, self, args);
}

TWL_BUILTIN(F_MpLinearStepObject)
{
    LinearStep<true>(result, self, args);
}

TWL_BUILTIN(F_MpPotentialPath)
{
    PotentialPath<false>(result, self, args);
}

TWL_BUILTIN(F_MpPotentialPathObject)
{
    PotentialPath<true>(result, self, args);
}

TWL_BUILTIN(F_MpPotentialStep)
{
    PotentialStep<false>(result, self, args);
}

TWL_BUILTIN(F_MpPotentialStepObject)
{
    PotentialStep<true>(result, self, args);
}

TWL_BUILTIN(F_MpPotentialSettings)
{
    RValue_MakeUndefined(result);
    // No instance is passed along, so the settings are not tied to the caller, and the call works
    // from a self that is not an instance.
    Motion_SetPotentialSettings(PTGetFloat(args, 0), PTGetFloat(args, 1), PTGetFloat(args, 2), PTGetBool(args, 3));
}

// The counts must agree with the argument indices used above; for example, mp_grid_path reads 0 to
// 6 and so has 7.
constexpr BuiltinFunctionRow kMotionPlanningFunctions[] = {
    {"mp_grid_create", F_MpGridCreate, 6, 0},
    {"mp_grid_destroy", F_MpGridDestroy, 1, 0},
    {"mp_grid_clear_all", F_MpGridClearAll, 1, 0},
    {"mp_grid_clear_cell", F_MpGridClearCell, 3, 0},
    {"mp_grid_add_cell", F_MpGridAddCell, 3, 0},
    {"mp_grid_clear_rectangle", F_MpGridClearRectangle, 5, 0},
    {"mp_grid_add_rectangle", F_MpGridAddRectangle, 5, 0},
    {"mp_grid_get_cell", F_MpGridGetCell, 3, 0},
    {"mp_grid_add_instances", F_MpGridAddInstances, 3, 0},
    {"mp_grid_path", F_MpGridPath, 7, 0},
    {"mp_grid_draw", F_MpGridDraw, 1, 0},
    {"mp_grid_to_ds_grid", F_MpGridToDsGrid, 2, 0},
    {"mp_linear_path", F_MpLinearPath, 5, 0},
    {"mp_linear_path_object", F_MpLinearPathObject, 5, 0},
    {"mp_linear_step", F_MpLinearStep, 4, 0},
    {"mp_linear_step_object", F_MpLinearStepObject, 4, 0},
    {"mp_potential_path", F_MpPotentialPath, 6, 0},
    {"mp_potential_path_object", F_MpPotentialPathObject, 6, 0},
    {"mp_potential_step", F_MpPotentialStep, 4, 0},
    {"mp_potential_step_object", F_MpPotentialStepObject, 4, 0},
    {"mp_potential_settings", F_MpPotentialSettings, 4, 0},
};
// Stops the build when a row is added or dropped without this number being changed too.
static_assert(std::size(kMotionPlanningFunctions) == 21);

} // namespace

void RegisterMotionPlanningFunctions()
{
    Function_AddTable(kMotionPlanningFunctions);
}
