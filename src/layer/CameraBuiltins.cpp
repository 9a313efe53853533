/*
 * Gives scripts their camera_* functions over the one camera table. Calls that name a camera
 * mostly go through Prepare, which presets the result, checks the count and looks the camera up;
 * the function then reads or changes that camera. Changes of position, size and angle only mark
 * the camera dirty, and the matrices catch up when something needs them: the matrix getters and
 * setters here, or the camera's own Apply and Update. The rows at the end tie names to functions,
 * and a flag keeps them from being registered twice before a reset.
 */
#include "layer/CameraBuiltins.h"

#include "core/Array.h"
#include "core/ArgumentGetters.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "layer/Camera.h"
#include "layer/CameraManager.h"
#include "layer/ViewBuiltins.h"

// Every camera built-in that takes a camera id answers -1 and does nothing when the id names no
// camera; the count checks come first, so a wrong count raises whatever the id.

namespace {

// The low 32 bits are clear, so an id can be OR-ed in without disturbing the tag: id 5 gives
// 0x7FF8000000000005.
constexpr uint64_t kInstanceRefTag = 0x7FF8000000000000ull;
constexpr int kMatrixEntries = 16;

bool s_registered = false;

bool CountIs(int argc, int expected)
{
    if (argc == expected) return true;
    PTError("%s() - wrong number of arguments", Function_CurrentName());
    return false;
}

// The result preset to -1, the count checked, the camera looked up: null means return.
CCamera* Prepare(RValue* result, int argc, const RValue* args, int expected)
{
    // Preset before any check, so each early return leaves a number behind. The setters built on
    // Prepare never overwrite it, so they answer -1 on success too.
    RValue_MakeReal(result, -1.0);
    if (!CountIs(argc, expected)) return nullptr;
    // args[0] is read only once the count is known to be right.
    return CameraManager_Get().GetCamera(PTGetInt32(args, 0));
}

// Entries go out in storage order, row * 4 + column, so P[2][3] is entry 11 of the array.
void ArrayOfMatrix(RValue* result, const Matrix& m)
{
    RefDynamicArrayOfRValue* array = Array_Create();
    // If the growth is refused, the fill is skipped and the array goes back as it was created.
    if (Array_Grow(array, kMatrixEntries))
        for (int32_t i = 0; i < kMatrixEntries; ++i) RValue_MakeReal(Array_Element(array, i), m.m[i]);
    RValue_MakeArray(result, array);
}

// The 16 entries of the second argument; false (after the raise) when it is no array of 16.
bool MatrixArgument(const RValue* args, Matrix* out)
{
    const RValue& value = args[1];
    // The kind is tested first, because the payload of another kind is no array pointer.
    RefDynamicArrayOfRValue* array = value.Kind() == VALUE_ARRAY ? value.AsArray() : nullptr;
    if (array == nullptr) {
        PTError("%s() - array invalid (has it been created properly?)", Function_CurrentName());
        return false;
    }
    // An exact length keeps the reading loop below inside the items, which it treats like an
    // argument list.
    if (Array_Length(array) != kMatrixEntries) {
        PTError("%s() - must be 16 entries in array", Function_CurrentName());
        return false;
    }
    // Every entry read before the camera changes: a raise half-way leaves it as it was.
    for (int32_t i = 0; i < kMatrixEntries; ++i) out->m[i] = PTGetFloat(array->m_items, i);
    return true;
}

TWL_BUILTIN(F_CameraCreate)
{
    if (argc != 0) {
        Error_RaiseMessage("camera_create() - doesn't take any arguments");
        return;
    }
    RValue_MakeReal(result, CameraManager_Get().CreateCamera()->GetID());
}

TWL_BUILTIN(F_CameraCreateView)
{
    RValue_MakeReal(result, -1.0);
    if (argc < 4) {
        Error_RaiseMessage("camera_create_view() - must have at least 4 arguments");
        return;
    }
    // All arguments are converted before the camera is created, so a raise over a bad value leaves
    // no half-filled camera in the table.
    const float x = PTGetFloat(args, 0);
    const float y = PTGetFloat(args, 1);
    const float width = PTGetFloat(args, 2);
    const float height = PTGetFloat(args, 3);
    // Optional arguments are positional. A call with 6 sets the angle and target, while both
    // speeds fall back to -1 and both borders to 0.
    const float angle = argc > 4 ? PTGetFloat(args, 4) : 0.0f;
    const int32_t target = argc > 5 ? PTGetInt32(args, 5) : -1;
    const float speedX = argc > 6 ? PTGetFloat(args, 6) : -1.0f;
    const float speedY = argc > 7 ? PTGetFloat(args, 7) : -1.0f;
    const float borderX = argc > 8 ? PTGetFloat(args, 8) : 0.0f;
    const float borderY = argc > 9 ? PTGetFloat(args, 9) : 0.0f;
    CCamera* camera = CameraManager_Get().CreateCamera();
    camera->SetViewX(x);
    camera->SetViewY(y);
    camera->SetViewWidth(width);
    camera->SetViewHeight(height);
    camera->SetAngle(angle);
    camera->SetTarget(target);
    camera->SetSpeed(speedX, speedY);
    camera->SetBorder(borderX, borderY);
    // The field setters do not mark the camera dirty, so without this call the matrices would not
    // reflect the rectangle and angle just stored.
    camera->RebuildMatrices();
    RValue_MakeReal(result, camera->GetID());
}

TWL_BUILTIN(F_CameraDestroy)
{
    CCamera* camera = Prepare(result, argc, args, 1);
    // Deletion goes through the table, which also drops its cached pointers to the camera.
    if (camera != nullptr) CameraManager_Get().DestroyCamera(camera->GetID());
}

TWL_BUILTIN(F_CameraApply)
{
    if (CCamera* camera = Prepare(result, argc, args, 1)) camera->Apply();
}

TWL_BUILTIN(F_CameraGetActive)
{
    const CCamera* camera = CameraManager_Get().GetActiveCamera();
    RValue_MakeReal(result, camera != nullptr ? camera->GetID() : -1);
}

TWL_BUILTIN(F_CameraGetDefault)
{
    CCameraManager& cameras = CameraManager_Get();
    const int32_t id = cameras.DefaultCameraId();
    // The default id can outlive its camera, so it is looked up before it is reported; one that
    // names nothing reads as -1.
    RValue_MakeReal(result, cameras.GetCamera(id) != nullptr ? id : -1);
}

TWL_BUILTIN(F_CameraSetDefault)
{
    // An id that names no camera leaves the previous default in place, and the refusal is not
    // reported to the script.
    CameraManager_Get().SetDefaultCameraId(PTGetInt32(args, 0));
}

// The setter is a template argument, so view and projection share one set of checks. After
// camera_set_view_pos the camera is dirty; if the flag still stood when camera_set_view_mat stored
// its matrix, the next Apply would rebuild and replace it. Rebuilding first also brings the other
// matrix up to date.
template <void (CCamera::*Set)(const Matrix&)>
void SetMatrix(RValue* result, int argc, RValue* args)
{
    CCamera* camera = Prepare(result, argc, args, 2);
    Matrix m;
    if (camera == nullptr || !MatrixArgument(args, &m)) return;
    // A pending rebuild must not overwrite the matrix being set.
    if (camera->IsDirty()) camera->RebuildMatrices();
    (camera->*Set)(m);
}

TWL_BUILTIN(F_CameraSetViewMat)
{
    SetMatrix<&CCamera::SetViewMat>(result, argc, args);
}

TWL_BUILTIN(F_CameraSetProjMat)
{
    SetMatrix<&CCamera::SetProjMat>(result, argc, args);
}

// The running function's name is passed on so that a message from the script check names the
// function the script called.
template <void (CCamera::*Set)(const RValue&, const char*)>
void SetScript(RValue* result, int argc, RValue* args)
{
    if (CCamera* camera = Prepare(result, argc, args, 2)) (camera->*Set)(args[1], Function_CurrentName());
}

TWL_BUILTIN(F_CameraSetUpdateScript)
{
    SetScript<&CCamera::SetUpdateScript>(result, argc, args);
}

TWL_BUILTIN(F_CameraSetBeginScript)
{
    SetScript<&CCamera::SetBeginScript>(result, argc, args);
}

TWL_BUILTIN(F_CameraSetEndScript)
{
    SetScript<&CCamera::SetEndScript>(result, argc, args);
}

TWL_BUILTIN(F_CameraSetViewPos)
{
    CCamera* camera = Prepare(result, argc, args, 3);
    if (camera == nullptr) return;
    camera->SetViewX(PTGetFloat(args, 1));
    camera->SetViewY(PTGetFloat(args, 2));
    // Only flagged, so a position, size and angle set in a row cost one rebuild.
    camera->SetDirty(true);
}

TWL_BUILTIN(F_CameraSetViewSize)
{
    CCamera* camera = Prepare(result, argc, args, 3);
    if (camera == nullptr) return;
    camera->SetViewWidth(PTGetFloat(args, 1));
    camera->SetViewHeight(PTGetFloat(args, 2));
    camera->SetDirty(true);
}

TWL_BUILTIN(F_CameraSetViewSpeed)
{
    CCamera* camera = Prepare(result, argc, args, 3);
    if (camera == nullptr) return;
    // Converted into a local because C++ does not fix the order in which a call's arguments are
    // evaluated. Speed plays no part in the matrices, so the camera is not marked dirty.
    const float x = PTGetFloat(args, 1);
    camera->SetSpeed(x, PTGetFloat(args, 2));
}

TWL_BUILTIN(F_CameraSetViewBorder)
{
    CCamera* camera = Prepare(result, argc, args, 3);
    if (camera == nullptr) return;
    const float x = PTGetFloat(args, 1);
    camera->SetBorder(x, PTGetFloat(args, 2));
}

TWL_BUILTIN(F_CameraSetViewAngle)
{
    CCamera* camera = Prepare(result, argc, args, 2);
    if (camera == nullptr) return;
    camera->SetAngle(PTGetFloat(args, 1));
    camera->SetDirty(true);
}

TWL_BUILTIN(F_CameraSetViewTarget)
{
    if (CCamera* camera = Prepare(result, argc, args, 2)) camera->SetTarget(PTGetInt32(args, 1));
}

TWL_BUILTIN(F_CameraGetViewMat)
{
    CCamera* camera = Prepare(result, argc, args, 1);
    if (camera == nullptr) return;
    // Without this a script that moved the camera would read back the matrix of the old position.
    if (camera->IsDirty()) camera->RebuildMatrices();
    ArrayOfMatrix(result, camera->GetViewMat());
}

TWL_BUILTIN(F_CameraGetProjMat)
{
    CCamera* camera = Prepare(result, argc, args, 1);
    if (camera == nullptr) return;
    if (camera->IsDirty()) camera->RebuildMatrices();
    // This is the device form, not the stored P that camera_set_proj_mat writes, so a matrix that
    // was set can read back with its y terms negated.
    ArrayOfMatrix(result, camera->DeviceProjection());
}

// A camera with no script also gives -1, the same answer as an unknown id.
template <const RValue& (CCamera::*Get)() const>
void GetScript(RValue* result, int argc, RValue* args)
{
    if (const CCamera* camera = Prepare(result, argc, args, 1)) RValue_Copy(result, &(camera->*Get)());
}

TWL_BUILTIN(F_CameraGetUpdateScript)
{
    GetScript<&CCamera::GetUpdateScript>(result, argc, args);
}

TWL_BUILTIN(F_CameraGetBeginScript)
{
    GetScript<&CCamera::GetBeginScript>(result, argc, args);
}

TWL_BUILTIN(F_CameraGetEndScript)
{
    GetScript<&CCamera::GetEndScript>(result, argc, args);
}

// Fields are current even while the camera is dirty, so no rebuild is needed. Values are stored as
// float: 0.1 reads back as about 0.1000000015.
template <float (CCamera::*Get)() const>
TWL_BUILTIN(F_CameraGetField)
{
    if (const CCamera* camera = Prepare(result, argc, args, 1)) RValue_MakeReal(result, double((camera->*Get)()));
}

TWL_BUILTIN(F_CameraGetViewTarget)
{
    const CCamera* camera = Prepare(result, argc, args, 1);
    if (camera == nullptr) return;
    const int32_t target = camera->GetTarget();
    // A negative target, such as -1 for none, stays a plain number; only ids from 0 up become
    // references.
    if (target < 0) {
        RValue_MakeReal(result, target);
        return;
    }
    // An instance id or object index as the runtime's instance reference.
    result->flags = 0;
    // The result still holds the preset number, so there is nothing to release before its kind
    // changes.
    result->kind = VALUE_REF;
    result->SetRawPayload(int64_t(kInstanceRefTag | uint32_t(target)));
}

// The third column is the argument count. For camera_create_view it is the minimum, as that
// function reads up to ten.
const BuiltinFunctionRow kCameraFunctions[] = {
    {"camera_create", F_CameraCreate, 0, 1},
    {"camera_create_view", F_CameraCreateView, 4, 1},
    {"camera_destroy", F_CameraDestroy, 1, 1},
    {"camera_apply", F_CameraApply, 1, 1},
    {"camera_get_active", F_CameraGetActive, 0, 1},
    {"camera_get_default", F_CameraGetDefault, 0, 1},
    {"camera_set_default", F_CameraSetDefault, 1, 1},
    {"camera_set_view_mat", F_CameraSetViewMat, 2, 1},
    {"camera_set_proj_mat", F_CameraSetProjMat, 2, 1},
    {"camera_set_update_script", F_CameraSetUpdateScript, 2, 1},
    {"camera_set_begin_script", F_CameraSetBeginScript, 2, 1},
    {"camera_set_end_script", F_CameraSetEndScript, 2, 1},
    {"camera_set_view_pos", F_CameraSetViewPos, 3, 1},
    {"camera_set_view_size", F_CameraSetViewSize, 3, 1},
    {"camera_set_view_speed", F_CameraSetViewSpeed, 3, 1},
    {"camera_set_view_border", F_CameraSetViewBorder, 3, 1},
    {"camera_set_view_angle", F_CameraSetViewAngle, 2, 1},
    {"camera_set_view_target", F_CameraSetViewTarget, 2, 1},
    {"camera_get_view_mat", F_CameraGetViewMat, 1, 1},
    {"camera_get_proj_mat", F_CameraGetProjMat, 1, 1},
    {"camera_get_update_script", F_CameraGetUpdateScript, 1, 1},
    {"camera_get_begin_script", F_CameraGetBeginScript, 1, 1},
    {"camera_get_end_script", F_CameraGetEndScript, 1, 1},
    {"camera_get_view_x", F_CameraGetField<&CCamera::GetViewX>, 1, 1},
    {"camera_get_view_y", F_CameraGetField<&CCamera::GetViewY>, 1, 1},
    {"camera_get_view_width", F_CameraGetField<&CCamera::GetViewWidth>, 1, 1},
    {"camera_get_view_height", F_CameraGetField<&CCamera::GetViewHeight>, 1, 1},
    {"camera_get_view_speed_x", F_CameraGetField<&CCamera::GetSpeedX>, 1, 1},
    {"camera_get_view_speed_y", F_CameraGetField<&CCamera::GetSpeedY>, 1, 1},
    {"camera_get_view_border_x", F_CameraGetField<&CCamera::GetBorderX>, 1, 1},
    {"camera_get_view_border_y", F_CameraGetField<&CCamera::GetBorderY>, 1, 1},
    {"camera_get_view_angle", F_CameraGetField<&CCamera::GetAngle>, 1, 1},
    {"camera_get_view_target", F_CameraGetViewTarget, 1, 1},
};

} // namespace

void RegisterCameraFunctions()
{
    if (s_registered) return;
    s_registered = true;
    Function_AddTable(kCameraFunctions);
    // Registered after the camera rows, and under the same flag, so the view functions follow them
    // in the table.
    RegisterViewFunctions();
}

void Cameras_Reset()
{
    CameraManager_Get().Reset();
    // If the flag stayed set, the next RegisterCameraFunctions would return early and a fresh
    // function table would lack both groups.
    s_registered = false;
}
