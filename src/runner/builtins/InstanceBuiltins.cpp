#include "runner/builtins/InstanceBuiltins.h"

#include "core/ArgumentGetters.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/ObjectBase.h"
#include "layer/Layer.h"
#include "runner/builtins/InstanceRef.h"
#include "runner/world/Event.h"
#include "runner/world/EventDispatch.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceCommands.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"

namespace {

constexpr int32_t kNoone = -4;

void MakeFound(RValue* result, const CInstance* instance)
{
    if (instance != nullptr)
        InstanceRef_Make(result, instance->m_id);
    else
        RValue_MakeReal(result, kNoone);
}

// The optional creation struct: kind 6 or the error.
PTObjectBase* CreationStruct(int argc, RValue* args)
{
    if (argc <= 4) return nullptr;
    if (args[4].Kind() != VALUE_OBJECT) {
        PTError("argument 5 needs to be a struct");
        return nullptr;
    }
    return args[4].AsObject();
}

// x, y, depth or layer, object: a shorter call has nothing to make an instance from.
bool HasPlacement(RValue* result, int argc, const char* message, int32_t none)
{
    if (argc >= 4) return true;
    InstanceRef_Make(result, none);
    Error_RaiseMessage(message);
    return false;
}

TWL_BUILTIN(F_InstanceCreateDepth)
{
    if (!HasPlacement(result, argc, "instance_create_depth() - wrong number of arguments", -1)) return;
    PTObjectBase* from = CreationStruct(argc, args);
    CInstance* made = Command_InstanceCreateDepth(PTGetInt32(args, 3), PTGetFloat(args, 0), PTGetFloat(args, 1),
                                                  PTGetInt32(args, 2), from);
    InstanceRef_Make(result, made != nullptr ? made->m_id : -1);
}

// A name that finds no layer is the script's error; an id only a note, as ids go stale.
TWL_BUILTIN(F_InstanceCreateLayer)
{
    if (!HasPlacement(result, argc, "instance_create_layer() - wrong number of arguments", kNoone)) return;
    PTObjectBase* from = CreationStruct(argc, args);
    const int32_t object = PTGetInt32(args, 3);
    InstanceRef_Make(result, kNoone);
    if (!Object_Exists(object)) {
        PTError("Creating instance for non-existing object: %d", object);
        return;
    }
    CLayer* layer = nullptr;
    if (args[2].Kind() == VALUE_STRING) {
        const char* name = PTGetString(args, 2);
        layer = Room_FindLayerByName(Run_Room, name);
        if (layer == nullptr) {
            PTError("instance_create_layer :: specified layer \"%s\" does not exist", name);
            return;
        }
    } else {
        layer = Room_FindLayerById(Run_Room, PTGetInt32(args, 2));
        if (layer == nullptr) {
            g_DebugConsole->Output("Specified layer does not exist\n");
            return;
        }
    }
    CInstance* made = Command_InstanceCreateLayer(object, PTGetFloat(args, 0), PTGetFloat(args, 1), layer, layer->depth,
                                                  from);
    if (made != nullptr) InstanceRef_Make(result, made->m_id);
}

TWL_BUILTIN(F_InstanceCopy)
{
    CInstance* source = Instance_Of(self);
    if (Run_Room == nullptr || source == nullptr) {
        if (source == nullptr && Run_Room != nullptr) PTError("current self is not an instance");
        RValue_MakeReal(result, -1);
        return;
    }
    auto* copy = new CInstance(source->m_x, source->m_y, int32_t(++g_InstanceIdCounter), source->m_objectIndex, false);
    const int32_t id = copy->m_id;
    copy->CopyFrom(*source, true);
    copy->m_id = id;
    copy->m_instanceFlags &= ~(INSTANCE_ON_LAYER | INSTANCE_IN_SPATIAL_INDEX);
    Run_Room->AddInstance(copy);
    if (PTGetBool(args, 0)) {
        Instance_PerformEvent(copy, copy, EVENT_PRECREATE, 0);
        Instance_PerformEvent(copy, copy, EVENT_CREATE, 0);
        copy->m_instanceFlags |= INSTANCE_CREATE_DONE;
    }
    InstanceRef_Make(result, id);
}

TWL_BUILTIN(F_InstanceChange)
{
    RValue_MakeUndefined(result);
    CInstance* instance = Instance_Of(self);
    if (instance == nullptr) {
        PTError("current self is not an instance");
        return;
    }
    if (Instance_ManagedLocked(instance)) PTError("Unable to change managed object: %s", Instance_ManagedLockReason());
    Command_InstanceChange(instance, PTGetInt32(args, 0), PTGetBool(args, 1));
}

TWL_BUILTIN(F_InstanceDestroy)
{
    RValue_MakeUndefined(result);
    if (argc == 0) {
        Instance_Destroy(self, other, -1, true);
        return;
    }
    Instance_Destroy(self, other, PTGetInt32(args, 0), argc > 1 ? PTGetBool(args, 1) : true);
}

TWL_BUILTIN(F_InstanceExists)
{
    const bool exists = args[0].Kind() != VALUE_UNDEFINED && Instance_Exists(self, other, PTGetInt32(args, 0));
    RValue_MakeReal(result, exists ? 1 : 0);
}

TWL_BUILTIN(F_InstanceFind)
{
    MakeFound(result, Command_InstanceFind(self, other, PTGetInt32(args, 0), PTGetInt32(args, 1)));
}

TWL_BUILTIN(F_InstanceNumber)
{
    RValue_MakeReal(result, Command_InstanceNumber(self, other, PTGetInt32(args, 0)));
}

TWL_BUILTIN(F_InstanceNearest)
{
    MakeFound(result, Command_InstanceNearest(PTGetFloat(args, 0), PTGetFloat(args, 1), PTGetInt32(args, 2), false));
}

TWL_BUILTIN(F_InstanceFurthest)
{
    MakeFound(result, Command_InstanceNearest(PTGetFloat(args, 0), PTGetFloat(args, 1), PTGetInt32(args, 2), true));
}

TWL_BUILTIN(F_InstanceIdGet)
{
    const int32_t index = PTGetInt32(args, 0);
    RValue_MakeReal(result, kNoone);
    if (Run_Room == nullptr || index < 0 || index >= Run_Room->m_activeCount) return;
    CInstance* instance = Run_Room->m_activeFirst;
    for (int32_t i = 0; i < index && instance != nullptr; ++i) instance = instance->m_roomNext;
    if (instance != nullptr) RValue_MakeReal(result, instance->m_id);
}

TWL_BUILTIN(F_InstanceActivateAll)
{
    RValue_MakeUndefined(result);
    Command_ActivateAll();
}

TWL_BUILTIN(F_InstanceActivateObject)
{
    RValue_MakeUndefined(result);
    Command_ActivateObject(self, other, PTGetInt32(args, 0));
}

TWL_BUILTIN(F_InstanceActivateRegion)
{
    RValue_MakeUndefined(result);
    Command_ActivateRegion(PTGetFloat(args, 0), PTGetFloat(args, 1), PTGetFloat(args, 2), PTGetFloat(args, 3),
                           PTGetBool(args, 4));
}

TWL_BUILTIN(F_InstanceDeactivateAll)
{
    RValue_MakeUndefined(result);
    Command_DeactivateAll(self, PTGetBool(args, 0));
}

TWL_BUILTIN(F_InstanceDeactivateObject)
{
    RValue_MakeUndefined(result);
    Command_DeactivateObject(self, other, PTGetInt32(args, 0));
}

TWL_BUILTIN(F_InstanceDeactivateRegion)
{
    RValue_MakeUndefined(result);
    Command_DeactivateRegion(self, PTGetFloat(args, 0), PTGetFloat(args, 1), PTGetFloat(args, 2), PTGetFloat(args, 3),
                             PTGetBool(args, 4), PTGetBool(args, 5));
}

constexpr BuiltinFunctionRow kInstanceFunctions[] = {
    {"instance_create_depth", F_InstanceCreateDepth, -1, 0},
    {"instance_create_layer", F_InstanceCreateLayer, -1, 0},
    {"instance_copy", F_InstanceCopy, 1, 0},
    {"instance_change", F_InstanceChange, 2, 0},
    {"instance_destroy", F_InstanceDestroy, -1, 0},
    {"instance_exists", F_InstanceExists, 1, 0},
    {"instance_find", F_InstanceFind, 2, 0},
    {"instance_number", F_InstanceNumber, 1, 0},
    {"instance_nearest", F_InstanceNearest, 3, 0},
    {"instance_furthest", F_InstanceFurthest, 3, 0},
    {"instance_id_get", F_InstanceIdGet, 1, 0},
    {"instance_activate_all", F_InstanceActivateAll, 0, 0},
    {"instance_activate_object", F_InstanceActivateObject, 1, 0},
    {"instance_activate_region", F_InstanceActivateRegion, 5, 0},
    {"instance_deactivate_all", F_InstanceDeactivateAll, 1, 0},
    {"instance_deactivate_object", F_InstanceDeactivateObject, 1, 0},
    {"instance_deactivate_region", F_InstanceDeactivateRegion, 6, 0},
};

} // namespace

void RegisterInstanceFunctions()
{
    Function_AddTable(kInstanceFunctions);
}
