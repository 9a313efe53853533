// The script built-ins: scripts test and name scripts, and call a built-in or a script through
// its function id, with arguments given in place or taken from an array.
#include "asset/ScriptBuiltins.h"

#include <vector>

#include "asset/AssetLookup.h"
#include "core/ArgumentGetters.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/ObjectBase.h"
#include "core/OwnedValue.h"
#include "core/RValue.h"
#include "core/ScriptRef.h"
#include "runner/world/Script.h"

namespace {

constexpr int32_t kHighestBuiltinId = FUNCTION_ID_FIRST_SCRIPT - 1;

// Referenced copies of call arguments, side by side, released however the call ends.
class ArgumentCopies {
public:
    ArgumentCopies(const RValue* values, int32_t count) : m_values(size_t(count))
    {
        for (int32_t i = 0; i < count; ++i) RValue_CopyWithRef(&m_values[size_t(i)], &values[i]);
    }
    ~ArgumentCopies()
    {
        for (RValue& value : m_values) RValue_Free(&value);
    }
    ArgumentCopies(const ArgumentCopies&) = delete;
    ArgumentCopies& operator=(const ArgumentCopies&) = delete;

    RValue* data() { return m_values.data(); }
    int32_t count() const { return int32_t(m_values.size()); }

private:
    std::vector<RValue> m_values;
};

// Calls built-in or script `id` with count arguments side by side; raises "Trying to execute
// non-existing script." for any other id.
void CallById(RValue* result, PTObjectBase* self, PTObjectBase* other, int32_t id, int32_t count, RValue* values)
{
    if (id >= 0 && id <= kHighestBuiltinId && id < Function_Count()) {
        std::vector<RValue*> pointers(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) pointers[size_t(i)] = &values[i];
        CallBuiltinByIndex(self, other, result, count, id, pointers.data());
        return;
    }
    if (id >= FUNCTION_ID_FIRST_SCRIPT && Asset_ScriptExists(id)) {
        OwnedValue called;
        RValue_MakeReal(called.get(), 0);
        Script_Perform(id, self, other, count, called.get(), values);
        RValue_Free(result);
        called.MoveTo(result);
        return;
    }
    PTError("Trying to execute non-existing script.");
}

// A method's name, found through its compiled function when it has none yet; none: undefined.
void MethodName(RValue* result, CScriptRef* method)
{
    if (method->m_functionName == nullptr && method->m_callCompiled != nullptr) {
        const int32_t index = Script_IndexOf(method->m_callCompiled);
        if (index >= 0) method->m_functionName = Script_GetName(index);
    }
    if (method->m_functionName != nullptr) RValue_MakeString(result, method->m_functionName);
}

TWL_BUILTIN(F_ScriptExists)
{
    RValue_MakeReal(result, Asset_ScriptExists(PTGetInt32(args, 0)) ? 1 : 0);
}

TWL_BUILTIN(F_ScriptGetName)
{
    const RValue& value = args[0];
    if (value.Kind() == VALUE_OBJECT) {
        PTObjectBase* object = value.AsObject();
        if (object == nullptr) return;
        if (object->m_kind == OBJECT_KIND_SCRIPTREF) return MethodName(result, static_cast<CScriptRef*>(object));
    }
    const int32_t id = PTGetInt32(args, 0);
    if (id < 0) return RValue_MakeString(result, "<undefined>");
    if (id >= FUNCTION_ID_FIRST_SCRIPT) return RValue_MakeString(result, Script_GetName(id));
    FunctionEntry* entry = nullptr;
    if (Code_Function_GetEntry(id, &entry)) return RValue_MakeString(result, Function_EntryName(entry));
    RValue_MakeString(result, "<unknown>");
}

TWL_BUILTIN(F_ScriptExecute)
{
    const int32_t id = PTGetInt32(Function_ArgumentOrUnset(argc, args, 0), 0);
    CallById(result, self, other, id, argc > 0 ? argc - 1 : 0, argc > 0 ? args + 1 : nullptr);
}

constexpr const char* kNotAnArray = "script_execute_ext : argument 2 is not an array";

// A call of fewer than two has no array, nor an offset that would be reported first.
TWL_BUILTIN(F_ScriptExecuteExt)
{
    if (argc < 2) return Error_RaiseMessage(kNotAnArray);
    const RefDynamicArrayOfRValue* array = nullptr;
    if (args[1].Kind() == VALUE_ARRAY) array = args[1].AsArray();
    const bool hasArray = array != nullptr;
    const int32_t length = hasArray && array->m_items != nullptr ? array->m_length : 0;
    int32_t offset = 0;
    int32_t count = length;
    if (argc >= 3) {
        offset = PTGetInt32(args, 2);
        if (offset < 0 || offset > length) {
            PTError("array base offset %d is out of range 0..%d", offset, length);
            return;
        }
        count = length - offset;
    }
    if (argc >= 4) {
        const int32_t wanted = PTGetInt32(args, 3);
        count = wanted < count ? wanted : count;
        if (count < 0) count = 0;
    }
    if (!hasArray) {
        Error_RaiseMessage(kNotAnArray);
        return;
    }
    const int32_t id = PTGetInt32(args, 0);
    // Copies: the called code may change the array it came from.
    ArgumentCopies copies(count > 0 ? array->m_items + offset : nullptr, count);
    CallById(result, self, other, id, copies.count(), copies.data());
}

const BuiltinFunctionRow kScriptFunctions[] = {
    {"script_exists", F_ScriptExists, 1, 0},
    {"script_get_name", F_ScriptGetName, 1, 0},
    {"script_execute", F_ScriptExecute, -1, 0},
    {"script_execute_ext", F_ScriptExecuteExt, -1, 0},
};

} // namespace

void RegisterScriptFunctions()
{
    Function_AddTable(kScriptFunctions);
}
