/*
 * Works out the game's data and save directories on first use and keeps them in static strings
 * until the matching forget call empties them. The getters return references to those strings, so
 * a caller that needs a value across a forget must copy it.
 */
#include "runner/data/Session.h"

#include <cstdlib>
#include <memory>

#include "core/Console.h"
#include "lib/LoadSave.h"
#include "platform/Env.h"
#include "runner/data/CommandLine.h"
#include "runner/data/GeneralInfo.h"

int32_t g_ExitCode = 0;

namespace {

std::string s_dataFileDirectory;
std::string s_savePrefix;

} // namespace

const std::string& GetDataFileDirectory()
{
    if (s_dataFileDirectory.empty()) {
        const std::string& path = g_Switches.gamePath;
        const size_t slash = path.find_last_of("/\\");
        // The separator is cut off and added back, which also covers the root: "/data.win" gives
        // "" and then "/".
        s_dataFileDirectory = (slash == std::string::npos ? path : path.substr(0, slash)) + "/";
    }
    return s_dataFileDirectory;
}

const std::string& GetSaveDirectory()
{
    // Without a game name, or without HOME where it is needed below, the empty prefix is returned
    // and the next call tries again.
    if (!s_savePrefix.empty() || g_GeneralInfo.gameName == nullptr || g_GeneralInfo.gameName[0] == '\0')
        return s_savePrefix;
    const bool roaming = (g_GeneralInfo.flags & GENERAL_FLAG_ROAMING_SAVE_AREA) != 0;
    std::unique_ptr<char, decltype(&std::free)> base(Env_GetVariableUTF8(roaming ? "XDG_CONFIG_HOME" : "XDG_DATA_HOME"),
                                                     &std::free);
    std::string folder;
    // A variable that is set but empty counts as unset.
    if (base && base.get()[0] != '\0') {
        folder = base.get();
    } else {
        std::unique_ptr<char, decltype(&std::free)> home(Env_GetVariableUTF8("HOME"), &std::free);
        if (!home) return s_savePrefix;
        folder = std::string(home.get()) + (roaming ? "/.config" : "/.local/share");
    }
    // The name is the game's, not the user's to trust: it must name one folder inside the data folder.
    s_savePrefix = folder + "/" + LoadSave_SaveFolderName(g_GeneralInfo.gameName) + "/";
    g_RunnerLogConsole->Output("SavePrePend = %s\n", s_savePrefix.c_str());
    return s_savePrefix;
}

void Session_ForgetDataFileDirectory()
{
    s_dataFileDirectory.clear();
}

void Session_ForgetSaveDirectory()
{
    s_savePrefix.clear();
}
