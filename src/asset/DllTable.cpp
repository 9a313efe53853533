#include "asset/Dll.h"

// The table of defined external functions. Entries are never removed, so an index a script holds
// names the same function for the whole run; a freed library leaves its entries in place with a
// null module.

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <vector>

#include "asset/DllInternal.h"
#include "core/Console.h"
#include "lib/DsMap.h"
#include "net/HttpRequestList.h"

namespace {

std::vector<std::unique_ptr<DllFunctionInfo>>& Table()
{
    return DllTable_Entries();
}

// The Itanium name of void name(RValue&, CInstance*, CInstance*, int, RValue*).
std::string BuiltinShapeName(const char* function)
{
    return "_Z" + std::to_string(std::strlen(function)) + function + "R6RValueP9CInstanceS2_iPS_";
}

std::string FlagList(int32_t argumentCount, const int32_t* argumentIsString)
{
    std::string list;
    for (int32_t i = 0; i < argumentCount; ++i) {
        if (i > 0) list += ", ";
        list += std::to_string(argumentIsString[i]);
    }
    return list;
}

void SetSignature(DllFunctionInfo& entry, int32_t argumentCount, const int32_t* argumentIsString, bool resultIsString)
{
    entry.argumentCount = argumentCount;
    for (int32_t i = 0; i < DLL_MAX_ARGUMENTS; ++i)
        entry.argumentIsString[i] = i < argumentCount && argumentIsString != nullptr && argumentIsString[i] != 0;
    entry.resultIsString = resultIsString;
    DLL_ChooseShape(&entry);
}

// A library that wants to raise asynchronous events with maps of its own gets the four services
// it needs when a function whose name says so is defined.
void GiveCallbacks(void* address)
{
    using Register = void (*)(void*, void*, void*, void*);
    reinterpret_cast<Register>(address)(
        reinterpret_cast<void*>(&Async_CreateEventRequest), reinterpret_cast<void*>(&CreateDsMap),
        reinterpret_cast<void*>(&DsMapAddStringReal), reinterpret_cast<void*>(&DsMapAddStringString));
}

} // namespace

void* DLL_FindExport(void* module, const std::string& libraryPath, const char* function, uint32_t* lookupKind,
                     int32_t argumentCount, const int32_t* argumentIsString)
{
    if (void* plain = dlsym(module, function)) {
        *lookupKind = DLL_LOOKUP_PLAIN;
        return plain;
    }
    // The Windows "_%s@%d" decoration of kind 1 is never exported by a shared object.
    if (void* builtin = dlsym(module, BuiltinShapeName(function).c_str())) {
        *lookupKind = DLL_LOOKUP_BUILTIN;
        return builtin;
    }
    if (argumentIsString != nullptr) {
        g_DebugConsole->Output("Could not find function \"%s\" in \"%s\" with argument types [%s].\n", function,
                               libraryPath.c_str(), FlagList(argumentCount, argumentIsString).c_str());
    }
    return nullptr;
}

void* DllTable_ModuleOf(const std::string& libraryPath)
{
    const auto& table = Table();
    for (auto entry = table.rbegin(); entry != table.rend(); ++entry)
        if ((*entry)->libraryPath == libraryPath) return (*entry)->module;
    return nullptr;
}

int32_t DLL_Define(const char* library, const char* function, int32_t /*callType*/, int32_t argumentCount,
                   const int32_t* argumentIsString, bool resultIsString)
{
    if (library == nullptr || function == nullptr) return -1;
    if (argumentCount > DLL_MAX_ARGUMENTS) {
        g_DebugConsole->Output("ERROR :: DLL_Define :: function %s has too many parameters (limit 16) - has %d\n",
                               function, argumentCount);
        return -1;
    }
    if (argumentCount < 0) argumentCount = 0;
    if (argumentCount > DLL_MAX_MIXED_ARGUMENTS && argumentIsString != nullptr) {
        for (int32_t i = 0; i < argumentCount; ++i) {
            if (argumentIsString[i] == 0) continue;
            g_DebugConsole->Output(
                "ERROR :: DLL_Define :: function %s has more than 4 parameters and they are not all numbers\n",
                function);
            return -1;
        }
    }
    std::string path;
    void* module = DLL_Load(library, function, true, &path);
    if (module == nullptr) return -1;

    auto& table = Table();
    int32_t index = -1;
    for (size_t i = table.size(); i-- > 0;) {
        if (table[i]->libraryPath == path && table[i]->functionName == function) {
            index = int32_t(i);
            break;
        }
    }
    if (index >= 0) {
        SetSignature(*table[size_t(index)], argumentCount, argumentIsString, resultIsString);
    } else {
        auto entry = std::make_unique<DllFunctionInfo>();
        entry->module = module;
        entry->libraryPath = path;
        entry->functionName = function;
        entry->address = DLL_FindExport(module, path, function, &entry->lookupKind, argumentCount, argumentIsString);
        if (entry->address != nullptr) {
            SetSignature(*entry, argumentCount, argumentIsString, resultIsString);
            index = int32_t(table.size());
            table.push_back(std::move(entry));
        }
    }
    // A load that no entry keeps (the export was missing, or the entry's library had been
    // freed) is given back, so that loads and unloads stay paired.
    if (DllTable_ModuleOf(path) != module) dlclose(module);
    if (index < 0) return -1;
    if (std::strstr(function, "RegisterCallbacks") != nullptr && table[size_t(index)]->module != nullptr)
        GiveCallbacks(table[size_t(index)]->address);
    return index;
}

void DLL_Free(const char* libraryPath)
{
    if (libraryPath == nullptr) return;
    void* unloaded = nullptr;
    for (const std::unique_ptr<DllFunctionInfo>& entry : Table()) {
        if (entry->libraryPath != libraryPath || entry->module == nullptr) continue;
        if (unloaded == nullptr) {
            unloaded = entry->module;
            dlclose(unloaded);
        }
        entry->module = nullptr;
    }
}

const DllFunctionInfo* DLL_GetFunction(int32_t index)
{
    const auto& table = Table();
    return index >= 0 && size_t(index) < table.size() ? table[size_t(index)].get() : nullptr;
}

int32_t DLL_FunctionCount()
{
    return int32_t(Table().size());
}

void DLL_Reset()
{
    auto& table = Table();
    // Each library once: every entry of one path shares one module.
    for (const std::unique_ptr<DllFunctionInfo>& entry : table)
        if (entry->module != nullptr) DLL_Free(entry->libraryPath.c_str());
    table.clear();
    DLL_ForgetLastFailure();
}
