#include "asset/Dll.h"

// Loading libraries. A library is opened by the absolute path the file rules give its name, with
// every symbol bound at once (a missing dependency fails the load here rather than at a call) and
// kept local to it. The process's current directory is never changed: other threads resolve
// relative paths against it at any time, and a library finds its own dependencies through its
// run path ($ORIGIN), not through the current directory.

#include <dlfcn.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "asset/DllInternal.h"
#include "core/Console.h"
#include "lib/LoadSave.h"
#include "runner/data/format/ExtensionFormat.h"

namespace {

struct LastFailure {
    std::string path;
    std::string inspection;
};

LastFailure& TheLastFailure()
{
    static LastFailure failure;
    return failure;
}

// The save area's file, else the game's, else the name under the game-file rule; empty when the
// rules refuse the name.
std::string ResolveLibraryPath(const char* library)
{
    if (LoadSave_SaveFileExists(library)) return LoadSave_ResolveWritePath(library);
    if (LoadSave_BundleFileExists(library)) return LoadSave_ResolveReadPath(library);
    return LoadSave_ResolveReadPath(library);
}

struct OpenError {
    int code = 0;
    std::string text;
};

void* Open(const std::string& path, OpenError* error)
{
    errno = 0;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr && error != nullptr) {
        error->code = errno;
        const char* text = dlerror();
        error->text = text != nullptr ? text : "?";
        while (!error->text.empty() && (error->text.back() == '\n' || error->text.back() == '\r'))
            error->text.pop_back();
    }
    return module;
}

void ReportFailure(const std::string& path, const char* function, const OpenError& error)
{
    LastFailure& last = TheLastFailure();
    if (last.path != path) {
        last.path = path;
        last.inspection = DLL_InspectFile(path.c_str());
    }
    g_DebugConsole->Output("dlopen(\"%s\") for function \"%s\" failed with error code %d (\"%s\")%s%s\n", path.c_str(),
                           function, error.code, error.text.c_str(), last.inspection.empty() ? "" : ". ",
                           last.inspection.c_str());
}

} // namespace

void* DLL_Load(const char* library, const char* function, bool reuse, std::string* path)
{
    if (function == nullptr) function = "";
    const std::string resolved = library != nullptr ? ResolveLibraryPath(library) : std::string();
    if (path != nullptr) *path = resolved;
    if (resolved.empty()) {
        g_DebugConsole->Output("dlopen(\"%s\") for function \"%s\" failed with error code %d (\"%s\")\n",
                               library != nullptr ? library : "", function, EACCES,
                               "the path is outside the game's folders");
        return nullptr;
    }
    if (reuse) {
        if (void* module = DllTable_ModuleOf(resolved)) return module;
    }
    OpenError error;
    if (void* module = Open(resolved, &error)) return module;
    for (const std::string& variant : Extension_LibraryNameVariants(resolved))
        if (void* module = Open(variant, nullptr)) return module;
    ReportFailure(resolved, function, error);
    return nullptr;
}

void DLL_ForgetLastFailure()
{
    TheLastFailure() = LastFailure{};
}

int32_t DLL_CallNamedFunction(const char* library, const char* function, const char* argument)
{
    if (function == nullptr) return -1;
    std::string path;
    void* module = DLL_Load(library, function, false, &path);
    if (module == nullptr) return -1;
    static constexpr int32_t kOneString[] = {1};
    uint32_t lookupKind = DLL_LOOKUP_PLAIN;
    void* address = DLL_FindExport(module, path, function, &lookupKind, 1, kOneString);
    // Only a function of one text argument can take the argument: one of the built-in shape
    // would read the text as its result value.
    if (address == nullptr || lookupKind != DLL_LOOKUP_PLAIN) {
        dlclose(module);
        return -1;
    }
    // The library stays loaded: what it set up before the graphics exist is meant to last.
    reinterpret_cast<void (*)(const char*)>(address)(argument != nullptr ? argument : "");
    return 0;
}

void Extension_RunPreGraphicsInit(const char* fileList, const char* function, const char* argument)
{
    const std::string list = fileList != nullptr ? fileList : "";
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find('|', start);
        if (end == std::string::npos) end = list.size();
        const std::string piece = list.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        if (LoadSave_SaveFileExists(piece.c_str()) || LoadSave_BundleFileExists(piece.c_str())) {
            DLL_CallNamedFunction(piece.c_str(), function, argument);
            return;
        }
    }
    g_DebugConsole->Output("Failed to initialized extension, tried files: %s.\n", list.c_str());
}
