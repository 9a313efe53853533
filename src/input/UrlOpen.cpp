#include "input/UrlOpen.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <thread>

#include "core/Console.h"
#include "core/Error.h"
#include "core/RValue.h"
#include "lib/LoadSave.h"

extern char** environ;

namespace {

// A saved file first, then one of the game's: "file://" and its full path; empty for neither.
std::string FileUrl(const char* name)
{
    std::string path;
    if (LoadSave_SaveFileExists(name))
        path = LoadSave_ResolveWritePath(name);
    else if (LoadSave_BundleFileExists(name))
        path = LoadSave_ResolveReadPath(name);
    if (path.empty()) return {};
    char* full = realpath(path.c_str(), nullptr);
    if (full != nullptr) {
        path = full;
        std::free(full);
    }
    return "file://" + path;
}

} // namespace

std::string Url_CleanSlashes(const std::string& url)
{
    std::string out;
    out.reserve(url.size());
    for (size_t i = 0; i < url.size(); ++i) {
        const char c = url[i] == '\\' ? '/' : url[i];
        // Of a run of slashes one stays, or two directly after a ':'.
        const bool afterColon = out.size() >= 2 && out[out.size() - 2] == ':';
        if (c == '/' && !out.empty() && out.back() == '/' && !afterColon) continue;
        out.push_back(c);
    }
    return out;
}

namespace {

// The URL is one argument of the spawned opener, never part of a command line.
double SpawnOpener(const std::string& clean)
{
    char program[] = "xdg-open";
    char* const argv[] = {program, const_cast<char*>(clean.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0) {
        g_DebugConsole->Output("OpenURL: ShellExecute failed.\n");
        return 1.0;
    }
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
    return 0.0;
}

} // namespace

double OpenURL(const char* url)
{
    return SpawnOpener(Url_CleanSlashes(url));
}

TWL_BUILTIN(F_UrlOpen)
{
    if (argc != 1) {
        PTError("Illegal argument count");
        return;
    }
    if (args[0].Kind() != VALUE_STRING) {
        PTError("Illegal argument type");
        return;
    }
    RValue_MakeReal(result, 0.0);
    const char* text = args[0].AsString();
    const char* colon = std::strchr(text, ':');
    if (colon == nullptr || colon - text == 1) {
        const std::string fileUrl = FileUrl(text);
        if (fileUrl.empty()) {
            PTError("Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or "
                    "included file.");
            return;
        }
        // Our own absolute path needs no cleaning, and cleaning would take the third slash of
        // "file:///" and make the first folder a host name.
        RValue_MakeReal(result, SpawnOpener(fileUrl));
        return;
    }
    if (strncasecmp(text, "file:/", 6) == 0) {
        PTError("file URI protocol not support.");
        return;
    }
    RValue_MakeReal(result, OpenURL(text));
}

// The target and options are ignored.
TWL_BUILTIN(F_UrlOpenExt)
{
    F_UrlOpen(result, self, other, argc > 1 ? 1 : argc, args);
}

TWL_BUILTIN(F_UrlGetDomain)
{
    RValue_MakeString(result, "localhost");
}
