#include "lib/FileServices.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "lib/IniFile.h"
#include "lib/LoadSave.h"
#include "lib/SaveAreaFs.h"
#include "lib/SavePath.h"
#include "platform/Clock.h"
#include "platform/Env.h"

namespace {

FileServicesHooks s_hooks;
std::string s_tempDirectory;

std::string Variable(const char* name)
{
    const std::unique_ptr<char, decltype(&std::free)> value(Env_GetVariableUTF8(name), &std::free);
    return value ? std::string(value.get()) : std::string();
}

// A whole decimal number, else false.
bool ParseWhole(const char* text, long* value)
{
    char* end = nullptr;
    errno = 0;
    *value = std::strtol(text, &end, 10);
    while (end != nullptr && (*end == ' ' || *end == '\t')) ++end;
    return end != text && end != nullptr && *end == '\0' && errno == 0;
}

} // namespace

FileServicesHooks& FileServices_Hooks()
{
    return s_hooks;
}

int32_t ParameterCount()
{
    return s_hooks.parameterCount();
}

bool ParameterString(int32_t index, std::string* text)
{
    if (index < 0 || index >= ParameterCount()) return false;
    const char* entry = s_hooks.parameterString(index);
    if (entry == nullptr) return false;
    *text = entry;
    return true;
}

void ReadWindowsOptions(const IniFile* ini, bool sleepMarginGiven)
{
    if (ini == nullptr) return;
    const auto& sections = ini->Sections();
    for (auto section = sections.rbegin(); section != sections.rend(); ++section) {
        const char* file = ini->Read(section->name.c_str(), "PreGraphicsInitFile");
        if (file == nullptr) continue;
        const char* argument = ini->Read(section->name.c_str(), "PreGraphicsInitArg");
        s_hooks.preGraphicsInit(file, argument != nullptr ? argument : "");
    }
    long margin = 0;
    const char* text = ini->Read("Windows", "SleepMargin");
    if (!sleepMarginGiven && text != nullptr && ParseWhole(text, &margin))
        Clock_SetSleepMargin(int(margin < 0 ? 0 : margin > INT_MAX ? INT_MAX : margin));
}

bool ChooseGameFileDialog(std::string* path)
{
    std::string chosen;
    if (!s_hooks.openFileDialog("All Files (*.*)|*.*", &chosen) || chosen.empty()) return false;
    *path = chosen;
    return true;
}

void InitTempDirectory()
{
    for (const char* name : {"TMPDIR", "temp", "tmp"}) {
        s_tempDirectory = Variable(name);
        if (!s_tempDirectory.empty()) return;
    }
    std::error_code error;
    s_tempDirectory = std::filesystem::temp_directory_path(error).string();
    if (s_tempDirectory.empty()) s_tempDirectory = "/tmp";
}

std::string GetTempDirectory()
{
    if (s_tempDirectory.empty()) InitTempDirectory();
    return s_tempDirectory;
}

std::string GetCurrentDirectoryUTF8()
{
    return SavePath_ProcessDirectory();
}

bool DeleteDirectoryRecursive(const char* path)
{
    return path != nullptr && *path != '\0' && SaveFs_RemoveTree(LoadSave_SaveDirectory(), path);
}

int FileRename(const char* from, const char* to)
{
    if (from == nullptr || to == nullptr || *from == '\0' || *to == '\0') return -1;
    return SaveFs_Rename(LoadSave_SaveDirectory(), from, to) ? 0 : -1;
}
