// The runner program: starts the core services, reads the command line, and loads and prepares
// the game data file. There is no main loop yet, so a game that loads ends at once. Without any
// data file it reports what the core services give, as a check that they start.

#include <atomic>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "core/CRC32.h"
#include "core/CompiledServices.h"
#include "core/Console.h"
#include "core/ErrorReport.h"
#include "core/GCThread.h"
#include "core/JobWorker.h"
#include "core/Members.h"
#include "core/MemoryManager.h"
#include "core/Path.h"
#include "core/Random.h"
#include "platform/Clock.h"
#include "runner/Builtins.h"
#include "runner/Code.h"
#include "runner/CommandLine.h"
#include "runner/GameData.h"
#include "runner/GeneralInfo.h"
#include "runner/InstanceWorld.h"
#include "runner/Startup.h"
#include "script/CodeTable.h"

namespace {

std::atomic<int> s_jobsRun{0};

void CountJob(void*)
{
    s_jobsRun.fetch_add(1);
}

int ReportCoreServices()
{
    RegisterAllFunctions();
    JobManager jobs;
    jobs.Init();
    jobs.StartThreads();
    constexpr int kJobs = 64;
    for (int i = 0; i < kJobs; ++i) jobs.Submit(CountJob, nullptr, nullptr);
    while (s_jobsRun.load() < kJobs) Clock_SleepMicroseconds(1000, false);

    std::printf("runner: %d job workers ran %d jobs; random seed %u\n", jobs.WorkerCount(),
                s_jobsRun.load(), Random_GetSeed());
    MemoryManager::DumpMemory(nullptr, nullptr, false);
    jobs.Shutdown();
    std::printf("runner: ran %" PRId64 " microseconds; no game to load\n", Clock_Microseconds());
    return 0;
}

// "game.dat" in the program's directory, when it is there.
std::string DefaultGamePath()
{
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return {};
    self[length] = '\0';
    const std::string path = Path_GetDirectory(self, true) + GAME_DATA_DEFAULT_NAME;
    return access(path.c_str(), R_OK) == 0 ? path : std::string();
}

} // namespace

int main(int argc, char** argv)
{
    Clock_Init();
    MemoryManager::Init();
    CRC32_InitTable();
    Members_InstallHooks(); // before the first object is made
    InstanceWorld_Install();
    Random_SetSeed(uint32_t(Clock_GetStartCopy()));
    // Until the data file's variable tables exist, a runtime error is reported at once.
    ErrorReport_SetVariableTablesExist(false);

    g_Switches.gamePath = DefaultGamePath();
    if (!ParseCommandLine(CommandLine_FromArguments(argc, argv).c_str())) return 1;
    if (g_Switches.gamePath.empty() && !g_Switches.gamePathGiven) {
        // No game to ask for: a headless run has failed, an interactive one shows the core report.
        if (g_Switches.headless) return 1;
        return ReportCoreServices();
    }

    Code_SetLinkFiller(CompiledCode_FillLink);
    int exitCode = 1;
    Script_CatchBoundary([&] { exitCode = Startup_LoadGame(); });
    if (exitCode == 0)
        std::printf("runner: loaded %s\n", g_GeneralInfo.gameName ? g_GeneralInfo.gameName : "the game");
    FreeGameData();
    GCThread_Stop();
    return exitCode;
}
