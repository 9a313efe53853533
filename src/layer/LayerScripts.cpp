#include "layer/LayerScripts.h"

#include "core/Members.h"
#include "core/ObjectContainer.h"
#include "core/OwnedValue.h"
#include "runner/world/Instance.h"
#include "runner/world/Object.h"
#include "runner/world/Script.h"
#include "runner/world/ScriptContext.h"

namespace {

CInstance* s_instance = nullptr;

CInstance* ScriptInstance()
{
    if (s_instance == nullptr) {
        s_instance = new CInstance(0.0f, 0.0f, 0, Object_InternalIndex(), false);
        ObjectContainer_Add(s_instance);
        ScriptContext_Set(SCRIPT_CONTEXT_LAYER, s_instance);
    }
    return s_instance;
}

} // namespace

void Layer_RunScript(int32_t layerId, int32_t script, const RValue& method)
{
    if (method.Kind() == VALUE_OBJECT && Object_IsMethod(method.AsObject())) {
        // The method may replace the layer's script and so release the value: it runs a copy.
        const OwnedValue called(&method);
        OwnedValue result;
        CallMethodIfFunction(GlobalObject, result.get(), called.get(), 0, nullptr);
        return;
    }
    if (script < 0) return;
    CInstance* instance = ScriptInstance();
    instance->SetFlag(INSTANCE_ON_LAYER, true);
    instance->m_layer = layerId;
    OwnedValue result;
    Script_Perform(script, instance, instance, 0, result.get(), nullptr);
    // The script may have let the instance go (a new room, a new run): it is looked up again.
    if (s_instance == instance) {
        instance->SetFlag(INSTANCE_ON_LAYER, false);
        instance->m_layer = -1;
    }
}

void LayerScripts_Release()
{
    if (s_instance == nullptr) return;
    if (ScriptContext_Get(SCRIPT_CONTEXT_LAYER) == s_instance) ScriptContext_Set(SCRIPT_CONTEXT_LAYER, nullptr);
    ObjectContainer_Remove(s_instance);
    s_instance = nullptr;
}
