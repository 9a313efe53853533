#pragma once
// Loader test support: data images built with the packer and loaded through both passes, with
// the command line's switches reset around every test (the runtime is reset before each).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CodeWriters.h"
#include "DataFileWriter.h"
#include "GeneralInfoWriter.h"
#include "OptionsWriter.h"
#include "core/Console.h"
#include "core/GC.h"
#include "core/ObjectBase.h"
#include "platform/Clock.h"
#include "runner/data/Code.h"
#include "runner/data/CommandLine.h"
#include "runner/data/GameData.h"
#include "runner/shell/GameLoad.h"
#include "runner/data/GeneralInfo.h"
#include "runner/data/Options.h"
#include "runner/world/RoomRequest.h"

// The general information every test file starts with.
inline PackGeneral TestGeneral()
{
    PackGeneral general;
    general.name = "lanes";
    general.displayName = "Lane Defence";
    general.gameId = 4242;
    general.roomOrder = {2, 0, 1};
    return general;
}

inline std::vector<uint8_t> ImageWithGeneral(const PackGeneral& general = TestGeneral())
{
    DataFileWriter file;
    Pack_WriteGeneralInfo(file, general);
    return file.Finish();
}

class LoaderTest : public testing::Test {
protected:
    // The runtime is reset and wired before every test; what is left here is the process's own
    // (the switches and settings of the command line and the options file, the clock's sleep
    // margin), which a test may change.
    void SetUp() override
    {
        g_Switches = RunnerSwitches{};
        g_IniSettings = IniSettings{};
    }

    void TearDown() override
    {
        g_Switches = RunnerSwitches{};
        Clock_SetSleepMargin(10);
    }

    // Both passes over an image held as if read from the file; false when either refused it.
    bool Load(const std::vector<uint8_t>& image)
    {
        Code_FillLink();
        GameData_SetImage(image.data(), image.size());
        const DataImage& loaded = GameData_Image();
        return ReadChunkHeaders(loaded.base, loaded.size) && LoadGameData();
    }

    // Forgets the load and the global object, so the next load binds as the first of a pass.
    void StartAnotherPass()
    {
        FreeGameData();
        if (GlobalObject != nullptr) GC_ReleaseRoots();
    }

    std::string Errors() const { return m_errors.GetText(); }
    std::string Debug() const { return m_debug.GetText(); }

private:
    TErrStreamConsole m_errors;
    TErrStreamConsole m_debug;
    TErrStreamConsole m_log;
    ConsoleRedirect m_errorRedirect{g_ErrorConsole, &m_errors};
    ConsoleRedirect m_debugRedirect{g_DebugConsole, &m_debug};
    ConsoleRedirect m_logRedirect{g_RunnerLogConsole, &m_log};
};
