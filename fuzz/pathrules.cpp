// Fuzz target: the read and write path rules over fixed roots. The first byte chooses the
// sandbox switch and which allow-list entries the second part of the input adds (split from the
// path at the first zero byte). A resolved path is always in the rules' form, and it leaves the
// save area (write) or the game directory (read) only when the sandbox is off or an allow-list
// lets the very path through.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "lib/AllowedPaths.h"
#include "lib/LoadSave.h"
#include "lib/SavePath.h"

namespace {

// Made-up roots that the path rules resolve against.
const char kCurrent[] = "/fuzz/current";
const char kGame[] = "/fuzz/game/";
const char kWorking[] = "/fuzz/working/";
const char kSave[] = "/fuzz/save/";

bool Covered(const char* directory, const std::string& path)
{
    std::string rest;
    return SavePath_Covers(directory, path, &rest);
}

void Check(const std::string& resolved, const char* area, bool sandboxOff, int list)
{
    if (resolved.empty()) return;
    if (SavePath_Full(resolved, "/") != resolved) std::abort(); // absolute, normalised, no ".."
    if (!Covered(area, resolved) && !sandboxOff && !AllowedPaths_Match(list, resolved.c_str())) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_QuietConsoles();
    LoadSave_SetCurrentDirectory(kCurrent);
    LoadSave_SetDirectories(kGame, kSave);
    LoadSave_SetWorkingDirectory(kWorking);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size == 0) return 0;
    const uint8_t choice = input[0];
    const std::string rest(reinterpret_cast<const char*>(input + 1), size - 1);
    const size_t split = rest.find('\0');
    const std::string path = rest.substr(0, split);
    const std::string entry = split == std::string::npos ? std::string() : rest.substr(split + 1);
    const bool sandboxOff = (choice & 1) != 0;
    LoadSave_SetSandboxDisabled(sandboxOff);
    AllowedPaths_Clear();
    if (!entry.empty()) {
        if (choice & 2) AllowedPaths_Add(ALLOWED_PATHS_WRITE, entry.c_str(), (choice & 4) != 0);
        if (choice & 8) AllowedPaths_Add(ALLOWED_PATHS_READ, entry.c_str(), (choice & 16) != 0);
    }
    Check(LoadSave_ResolveWritePath(path.c_str()), kSave, sandboxOff, ALLOWED_PATHS_WRITE);
    Check(LoadSave_ResolveReadPath(path.c_str()), kGame, sandboxOff, ALLOWED_PATHS_READ);
    return 0;
}
