#include "layer/ViewBuiltins.h"

#include "core/ArgumentGetters.h"
#include "core/BuiltinVariables.h"
#include "core/FunctionTable.h"
#include "gfx/MatrixStore.h"

// The view variables belong to the runner's global group, registered after these functions:
// each call finds its variable by name. They take the index as their array index (one outside
// 0..7 addresses view 0), answer for a missing room and round what they store; these built-ins
// add no checks of their own.

namespace {

enum class Cull { Keep, Invalidate };

void ReadView(const char* variable, RValue* result, const RValue* args)
{
    RValue_MakeReal(result, -1.0);
    const int32_t id = FindBuiltinVariable(variable);
    if (id >= 0) GetBuiltinVariable(nullptr, id, PTGetInt32(args, 0), result);
}

void WriteView(const char* variable, const RValue* args, Cull cull)
{
    const int32_t index = PTGetInt32(args, 0);
    RValue value;
    RValue_MakeReal(&value, PTGetReal(args, 1));
    const int32_t id = FindBuiltinVariable(variable);
    if (id >= 0) SetBuiltinVariable(nullptr, id, index, &value);
    // The port moved (or would have): culling follows it, room or not.
    if (cull == Cull::Invalidate) GR_CullRect_Invalidate();
}

template <const char* Variable>
TWL_BUILTIN(F_ViewGet)
{
    ReadView(Variable, result, args);
}

template <const char* Variable, Cull Culling>
TWL_BUILTIN(F_ViewSet)
{
    WriteView(Variable, args, Culling);
}

constexpr char kCamera[] = "view_camera";
constexpr char kVisible[] = "view_visible";
constexpr char kXPort[] = "view_xport";
constexpr char kYPort[] = "view_yport";
constexpr char kWPort[] = "view_wport";
constexpr char kHPort[] = "view_hport";
constexpr char kSurface[] = "view_surface_id";

const BuiltinFunctionRow kViewFunctions[] = {
    {"view_get_camera", F_ViewGet<kCamera>, 1, 1},
    {"view_get_visible", F_ViewGet<kVisible>, 1, 1},
    {"view_get_xport", F_ViewGet<kXPort>, 1, 1},
    {"view_get_yport", F_ViewGet<kYPort>, 1, 1},
    {"view_get_wport", F_ViewGet<kWPort>, 1, 1},
    {"view_get_hport", F_ViewGet<kHPort>, 1, 1},
    {"view_get_surface_id", F_ViewGet<kSurface>, 1, 1},
    {"view_set_camera", F_ViewSet<kCamera, Cull::Keep>, 2, 1},
    {"view_set_visible", F_ViewSet<kVisible, Cull::Keep>, 2, 1},
    {"view_set_xport", F_ViewSet<kXPort, Cull::Invalidate>, 2, 1},
    {"view_set_yport", F_ViewSet<kYPort, Cull::Invalidate>, 2, 1},
    {"view_set_wport", F_ViewSet<kWPort, Cull::Invalidate>, 2, 1},
    {"view_set_hport", F_ViewSet<kHPort, Cull::Invalidate>, 2, 1},
    {"view_set_surface_id", F_ViewSet<kSurface, Cull::Keep>, 2, 1},
};

} // namespace

void RegisterViewFunctions()
{
    Function_AddTable(kViewFunctions);
}
