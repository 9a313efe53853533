#include "asset/Extension.h"

// Preparation binds every function of every native library file to its id in the id tables,
// which are dense arrays over the ids 0 to the highest (the reader refuses ids above 100,000, so
// they stay small); game start and end run each file's initialisation and finalisation function,
// as a compiled script when one of that name exists, else as the package's library function.

#include <string>
#include <vector>

#include "asset/Dll.h"
#include "asset/ExtensionInternal.h"
#include "asset/ExtensionPackage.h"
#include "asset/RunnerInterfaceTable.h"
#include "core/Console.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/OwnedValue.h"
#include "core/RValue.h"
#include "runner/world/Instance.h"
#include "runner/world/Object.h"
#include "runner/world/Script.h"

namespace {

struct IdEntry {
    int32_t dllIndex = -1;
    int32_t kind = -1;
    CExtensionFunction* function = nullptr;
};

struct IdTables {
    int32_t highest = -1;
    std::vector<IdEntry> entries;
};

IdTables& Ids()
{
    static IdTables tables;
    return tables;
}

// The initialiser's names: the C name, then g++'s name of
// void PTExtensionInitialise(const PTRunnerInterface*, unsigned long).
constexpr const char* kInitialiserNames[] = {"PTExtensionInitialise",
                                             "_Z21PTExtensionInitialisePK17PTRunnerInterfacem"};

template <class Visit>
void ForEachPreparedFile(Visit&& visit)
{
    for (int32_t p = 0; p < Extension_PackageCount(); ++p) {
        CExtensionPackage* package = Extension_GetPackage(p);
        if (package == nullptr || package->IsRunnerMakers()) continue;
        for (int32_t f = 0; f < package->GetFileCount(); ++f) visit(*package, *package->GetFile(f));
    }
}

void DefineFunction(CExtensionPackage& package, const CExtensionFile& file, CExtensionFunction& function)
{
    function.m_package = &package;
    if (function.m_id < 0) {
        g_DebugConsole->Output("Extension function %s of %s has the id %d: it is not defined\n",
                               function.m_name.Get() != nullptr ? function.m_name.Get() : "",
                               file.m_fileName.Get() != nullptr ? file.m_fileName.Get() : "", function.m_id);
        return;
    }
    IdEntry& entry = Ids().entries[size_t(function.m_id)];
    entry.function = &function;
    int32_t isString[DLL_MAX_ARGUMENTS + 1] = {};
    for (int32_t i = 0; i < DLL_MAX_ARGUMENTS; ++i)
        isString[i] = function.GetArgumentKind(i) == EXTENSION_VALUE_STRING ? 1 : 0;
    const int32_t callType = function.m_kind == EXTENSION_FUNCTION_KIND_CALL_TYPE_0 ? 0 : 1;
    entry.dllIndex = DLL_Define(file.m_fileName.Get(), function.m_externalName.Get(), callType,
                                function.m_argumentCount, isString, function.m_returnKind == EXTENSION_VALUE_STRING);
    entry.kind = EXTENSION_KIND_DLL;
}

// A library's initialiser gets the runner interface table, filled anew for every file.
void GiveRunnerInterface(const CExtensionFile& file)
{
    const DllFunctionInfo* initialiser = nullptr;
    for (const char* name : kInitialiserNames) {
        initialiser = DLL_GetFunction(DLL_Define(file.m_fileName.Get(), name, 0, 0, nullptr, false));
        if (initialiser != nullptr) break;
    }
    if (initialiser == nullptr || initialiser->lookupKind != DLL_LOOKUP_PLAIN || initialiser->module == nullptr) return;
    PTRunnerInterface table{};
    Extension_Services().fillRunnerInterface(&table);
    using Initialise = void (*)(const PTRunnerInterface*, size_t);
    reinterpret_cast<Initialise>(initialiser->address)(&table, sizeof table);
}

// Runs one file's initialisation or finalisation function on a fresh instance of the internal
// object, which belongs to no room: once the function has run nothing holds it but what the
// function stored, so the collector decides its end.
bool RunFileFunction(const CExtensionPackage& package, const char* name, bool initialise)
{
    auto* instance = new CInstance(0.0f, 0.0f, 0, Object_InternalIndex(), false);
    const int32_t script = Script_FindByName(("twl_Script_" + std::string(name)).c_str());
    if (script >= 0) {
        OwnedValue result;
        if (Script_Perform(script, instance, instance, 0, result.get(), nullptr)) return true;
        PTError("Could not run %s function %s", initialise ? "initialization" : "finalization", name);
        return false;
    }
    const CExtensionFunction* function = package.FindFunction(name);
    if (function == nullptr) {
        if (initialise)
            PTError("Could not locate initialization function %s", name);
        else
            PTError("Could not locate finalization function %s", name);
        return false;
    }
    if (Extension_IdKind(function->m_id) == EXTENSION_KIND_DLL) {
        OwnedValue result;
        DLL_Call(instance, instance, Extension_IdDllIndex(function->m_id), 0, nullptr, result.get());
    }
    return true;
}

bool RunFileFunctions(bool initialise)
{
    for (int32_t p = 0; p < Extension_PackageCount(); ++p) {
        const CExtensionPackage* package = Extension_GetPackage(p);
        if (package == nullptr) continue;
        for (int32_t f = 0; f < package->GetFileCount(); ++f) {
            const CExtensionFile& file = *package->GetFile(f);
            const ExtensionText& name = initialise ? file.m_initFunction : file.m_finalFunction;
            if (name.IsEmpty()) continue;
            if (!RunFileFunction(*package, name.Get(), initialise)) return false;
        }
    }
    return true;
}

const IdEntry* EntryOf(int32_t id)
{
    const IdTables& ids = Ids();
    return id >= 0 && size_t(id) < ids.entries.size() && id <= ids.highest ? &ids.entries[size_t(id)] : nullptr;
}

} // namespace

ExtensionServices& Extension_Services()
{
    static ExtensionServices services;
    return services;
}

bool Extension_Prepare()
{
    ExtensionIds_Reset();
    int32_t highest = 0;
    ForEachPreparedFile([&](CExtensionPackage&, CExtensionFile& file) {
        for (int32_t i = 0; i < file.GetFunctionCount(); ++i)
            if (file.GetFunction(i)->m_id > highest) highest = file.GetFunction(i)->m_id;
    });
    IdTables& ids = Ids();
    ids.highest = highest;
    ids.entries.assign(size_t(highest) + 1, IdEntry{});
    ForEachPreparedFile([](CExtensionPackage& package, CExtensionFile& file) {
        if (file.IsScriptFile()) return;
        for (int32_t i = 0; i < file.GetFunctionCount(); ++i) DefineFunction(package, file, *file.GetFunction(i));
        GiveRunnerInterface(file);
    });
    return true;
}

bool Extension_Initialise()
{
    return RunFileFunctions(true);
}

bool Extension_Finalise()
{
    return RunFileFunctions(false);
}

int32_t Extension_GetHighestFunctionIndex()
{
    return Ids().highest;
}

void Extension_SetHighestFunctionIndex(int32_t index)
{
    Ids().highest = index < -1 ? -1 : index;
}

int32_t Extension_GetFunctionKind(int32_t index)
{
    const ExtensionTableHooks& hooks = Function_ExtensionHooks();
    return hooks.kind ? hooks.kind(index) : -1;
}

int32_t Extension_IdKind(int32_t id)
{
    const IdEntry* entry = EntryOf(id);
    return entry != nullptr ? entry->kind : -1;
}

int32_t Extension_IdDllIndex(int32_t id)
{
    const IdEntry* entry = EntryOf(id);
    return entry != nullptr ? entry->dllIndex : -1;
}

void Extension_CallById(PTObjectBase* self, PTObjectBase* other, int32_t id, int argc, RValue* args, RValue* result)
{
    if (Extension_IdKind(id) != EXTENSION_KIND_DLL) {
        RValue_Free(result);
        result->SetReal(0.0);
        return;
    }
    DLL_Call(self, other, Extension_IdDllIndex(id), argc, args, result);
}

void ExtensionIds_Reset()
{
    Ids() = IdTables{};
}
