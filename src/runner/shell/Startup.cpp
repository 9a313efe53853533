#include "runner/shell/Startup.h"

// Start-up in the order the rest of the runner relies on: the header pass registers the
// built-ins before the window exists; the window and the graphics device exist before the main
// pass, whose readers make textures; the compiled code is bound by the main pass before the
// game's first room starts in Run_Start. Shutdown frees in the reverse direction, the
// graphics device before the window it draws to.

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "audio/AudioMain.h"
#include "core/CRC32.h"
#include "core/CompiledServices.h"
#include "core/Console.h"
#include "core/DataWatch.h"
#include "core/ErrorReport.h"
#include "core/GC.h"
#include "core/GCThread.h"
#include "core/JobWorker.h"
#include "core/Members.h"
#include "core/MemoryManager.h"
#include "core/ScriptFrame.h"
#include "core/Path.h"
#include "core/Random.h"
#include "gfx/Frame.h"
#include "lib/FileServices.h"
#include "lib/Highscore.h"
#include "lib/LoadSave.h"
#include "net/HttpRequestList.h"
#include "gfx/GraphicsDevice.h"
#include "platform/Clock.h"
#include "platform/CrashHandler.h"
#include "platform/Env.h"
#include "platform/MessageBox.h"
#include "platform/QuitSignals.h"
#include "platform/Tls.h"
#include "platform/Window.h"
#include "runner/builtins/Builtins.h"
#include "layer/CameraBuiltins.h"
#include "sim/ParticleDraw.h"
#include "sim/ParticleSystem.h"
#include "sprite/Background.h"
#include "sprite/SpriteTable.h"
#include "runner/data/Code.h"
#include "runner/data/CommandLine.h"
#include "runner/data/Scheduler.h"
#include "runner/data/Options.h"
#include "runner/data/Session.h"
#include "runner/world/EventDispatch.h"
#include "runner/data/GameData.h"
#include "runner/shell/GameLoad.h"
#include "runner/shell/GameWindow.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/Cameras.h"
#include "runner/builtins/GlobalVariables.h"
#include "runner/world/InstanceWorld.h"
#include "runner/shell/MainLoop.h"
#include "runner/world/Object.h"
#include "input/PointerEvents.h"
#include "runner/world/Profiler.h"
#include "runner/builtins/ReleaseMode.h"
#include "runner/world/Room.h"
#include "runner/builtins/RoomBuiltins.h"
#include "runner/world/RoomChange.h"
#include "runner/world/RoomList.h"
#include "runner/world/RoomRequest.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Splash.h"
#include "runner/world/Timeline.h"
#include "runner/shell/WindowServices.h"
#include "runner/shell/Wiring.h"
#include "script/CodeTable.h"
#include "sprite/ImageDecodeJob.h"

namespace {

StartupServices s_services;
std::unique_ptr<JobManager> s_jobs;
bool s_relaunch = false;
std::string s_relaunchCommandLine;
bool s_processPrepared = false;
bool s_gameStarted = false;
uint32_t s_threadSlot = kTlsInvalidSlot;

// "game.dat" in the program's directory, when it can be read.
std::string DefaultGamePath()
{
    const std::string path = GameData_DefaultPath();
    return !path.empty() && access(path.c_str(), R_OK) == 0 ? path : std::string();
}

// The program's name as the user typed it, for the lines it writes about its command line.
std::string ProgramName(int argc, char** argv)
{
    const char* path = argc > 0 && argv[0] != nullptr && *argv[0] != '\0' ? argv[0] : "runner";
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr && slash[1] != '\0' ? slash + 1 : path;
}

// -help and its other spellings, asked before the run touches anything (the flattened files'
// renaming, the window): true when the usage was printed.
bool PrintUsageIfAsked(const std::string& commandLine, const std::string& program)
{
    RunnerSwitches probe;
    std::vector<std::string> tokens;
    std::string error;
    if (!CommandLine_Parse(commandLine.c_str(), &probe, &tokens, &error) || !probe.helpAsked) return false;
    std::fputs(CommandLine_Usage(program.c_str()).c_str(), stdout);
    std::fflush(stdout);
    return true;
}

std::string FullPath(const std::string& path)
{
    char full[PATH_MAX];
    return realpath(path.c_str(), full) ? std::string(full) : path;
}

// The parts a flattened name stands for; empty when a part would leave the directory.
std::vector<std::string> FlattenedParts(const std::string& name)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = name.find('@', start);
        std::string part = name.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (part.empty() || part == "." || part == "..") return {};
        parts.push_back(std::move(part));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

void WriteRaw(int fd, const char* text)
{
    size_t length = 0;
    while (text[length] != '\0') ++length;
    (void)!write(fd, text, length);
}

// The compiled-code frames at the moment of a crash, innermost first. Runs inside the signal
// handler: only reads of the frame chain and write(2).
void WriteScriptFrames(int fd)
{
    constexpr int kMaxFrames = 64;
    int depth = 0;
    for (const ScriptFrame* frame = ScriptFrameHead; frame != nullptr && depth < kMaxFrames;
         frame = frame->previous, ++depth) {
        WriteRaw(fd, frame->name ? frame->name : "?");
        if (frame->line >= 0) {
            char digits[16];
            int at = int(sizeof digits) - 1;
            digits[at] = '\0';
            int32_t line = frame->line;
            do {
                digits[--at] = char('0' + line % 10);
                line /= 10;
            } while (line > 0 && at > 0);
            WriteRaw(fd, " (line ");
            WriteRaw(fd, digits + at);
            WriteRaw(fd, ")");
        }
        WriteRaw(fd, "\n");
    }
    if (ScriptFrameHead != nullptr && ScriptFrameHead->name != nullptr) {
        WriteRaw(fd, "Failing function is\n");
        WriteRaw(fd, ScriptFrameHead->name);
        WriteRaw(fd, "\n");
    }
}

} // namespace

void Runner_PrepareProcess()
{
    if (s_processPrepared) return;
    s_processPrepared = true;
    Clock_Init();
    MemoryManager::Init();
    Wiring_Install(); // before the first object is made
#ifdef RUNNER_TEST_BUILD
    Wiring_ReportMissing();
#endif
}

namespace {

// The main pass, the preparation and the start; false when the game must not start.
bool LoadAndStart()
{
    if (!LoadGameData()) {
        g_DebugConsole->Output("Failed to load the game\n");
        return false;
    }
    GlobalVariables_LogWorkingDirectory(GetDataFileDirectory());
    LoadSave_SetDirectories(GetDataFileDirectory().c_str(), GetSaveDirectory().c_str());
    LoadSave_SetSandboxDisabled(g_Options.fileSandboxOff);
    g_RunnerLogConsole->Output("PrepareGame()\n");
    if (!PrepareGame()) return false;
    g_RunnerLogConsole->Output("Run_Start\n");
    return true;
}

// Window and graphics; headless runs have neither and start the game all the same.
bool StartDisplay()
{
    const int width = int(g_GeneralInfo.windowWidth);
    const int height = int(g_GeneralInfo.windowHeight);
    g_RunnerLogConsole->Output("Create Window\n");
    if (g_Switches.headless) return true;
    if (!CreateGameWindow(width, height, false)) return false;
    g_RunnerLogConsole->Output("Init Graphics\n");
    g_RunnerLogConsole->Output("GR_D3D_Init()\n");
    if (!GR_D3D_Init(GameWindow_Get(), width, height, g_GeneralInfo.flags)) return false;
    g_RunnerLogConsole->Output("Background_InitTextures()\n");
    Background_InitTextures();
    g_RunnerLogConsole->Output("Sprite_InitTextures()\n");
    Sprite_InitTextures();
    Particle_CreateShapeTextures();
    return true;
}

void StartJobs()
{
    s_jobs = std::make_unique<JobManager>();
    s_jobs->Init();
    s_jobs->StartThreads();
    ImageDecodeJob_SetPool(s_jobs.get());
    LoadSave_SetJobPool(s_jobs.get());
    if (s_services.textureLoadManagerInit) s_services.textureLoadManagerInit();
}

void RunMainLoop()
{
    if (g_Switches.headless) return;
    while (g_RunState == 1) {
        PointerEvents_CopyPendingToFrame();
        Script_CatchBoundary([] { RunFrame(); });
        ProcessMessages();
    }
}

} // namespace

StartupServices& Startup_Services()
{
    return s_services;
}

int Runner_Main(int argc, char** argv)
{
    // First of all, so that no quit signal finds the process without its handler.
    QuitSignals_Install();
    g_ExitCode = 0;
    GameWindow_SetMainThread();
    std::string commandLine = CommandLine_FromArguments(argc, argv);
    const std::string program = ProgramName(argc, argv);
    if (PrintUsageIfAsked(commandLine, program)) return 0;
    RenameFlattenedFiles(".");
    do {
        s_relaunch = false;
        // The quit the last run posted at its shutdown is not this run's.
        Window_DiscardQuitMessages();
        g_Switches.gamePath = DefaultGamePath();
        if (!ParseCommandLine(commandLine.c_str())) return 1;
        // Kept for the game's parameter built-ins, as any token that is no option is.
        for (const std::string& option : g_Switches.unknownOptions)
            std::fprintf(stderr,
                         "%s: unknown option %s: it is left to the game as a parameter (%s -help lists "
                         "the options)\n",
                         program.c_str(), option.c_str(), program.c_str());
        if (g_Switches.minidump != 0)
            CrashHandler_Install(g_Switches.minidumpDir.empty() ? nullptr : g_Switches.minidumpDir.c_str(),
                                 WriteScriptFrames);
        if (!g_Switches.gamePath.empty()) g_Switches.gamePath = FullPath(g_Switches.gamePath);
        if (!Runner_EarlyInit()) return 0;
        SetSchedulerResolution(kSchedulerPeriodMin);

        Script_CatchBoundary(Runner_Init);
        if (IWindow* window = GameWindow_Get()) window->TakeInputFocus();
        RunMainLoop();
        Script_CatchBoundary([] {
            if (g_RunState == 0 && s_gameStarted && s_services.gameEnd) s_services.gameEnd();
            s_gameStarted = false;
            Runner_EndSession();
            PostQuitMessageToWindow();
            Runner_Shutdown();
            Runner_Relaunch();
            Runner_FreeGlobals();
        });
        if (s_relaunch) commandLine = s_relaunchCommandLine;
    } while (s_relaunch);
    Scheduler_EndPeriod();
    return g_ExitCode != 0 ? g_ExitCode : GameEnd_ExitCode();
}

bool Runner_EarlyInit()
{
    Runner_PrepareProcess();
    CRC32_InitTable();
    // Until the data file's variable tables exist, a runtime error is reported at once.
    ErrorReport_SetVariableTablesExist(false);
    PointerEvents_ClearPending();
    Graphics_WindowInit();
    Window_ResetGlobals();
    GlobalVariables_Reset();
    Particle_ClearAll();
    Highscore_Init();
    InitTempDirectory();
    // Ahead of every group RegisterAllFunctions adds: these names take the first function ids.
    RegisterCameraFunctions();
    ProcessMessages();
    return true;
}

void Runner_Init()
{
    // One slot for the whole process: the relaunch loop comes through here on every pass.
    if (s_threadSlot == kTlsInvalidSlot) s_threadSlot = Tls_Alloc();
    Tls_SetValue(s_threadSlot, reinterpret_cast<void*>(uintptr_t(1)));
    g_RunnerLogConsole->Output("Create Error Form\n");
    g_RunnerLogConsole->Output(
        "\n***************************************\n*     Pelto Games Runner v%d.%d(%d)[r%d]    *\n"
        "***************************************\t \n",
        2022, 0, 0, 12);
    if (!RunnerLoadGame()) {
        g_ExitCode = 1;
        return;
    }
    g_RunnerLogConsole->Output("Get Resolution\n");
    const DataImage& image = GameData_Image();
    if (!ReadChunkHeaders(image.base, image.size)) {
        g_DebugConsole->Output("Failed to load the game\n");
        g_ExitCode = 1;
        return;
    }
    // The workers start once there is a game for them: a run without one ends here, and starting
    // and ending them cost more than the rest of its work.
    StartJobs();
    // Crash files go to the save directory once the game's name is known.
    if (g_Switches.minidump != 0 && g_Switches.minidumpDir.empty() && !GetSaveDirectory().empty())
        CrashHandler_SetDirectory(GetSaveDirectory().c_str());
    // No window, or no device for it: the run ends as a failed one, not as a game that ended.
    if (!StartDisplay()) {
        g_ExitCode = 1;
        return;
    }
    g_RunnerLogConsole->Output("IO Init\n");
    PointerEvents_ClearFrame();
    if (s_services.inputInit) s_services.inputInit();
    g_RunnerLogConsole->Output("Process Messages\n");
    ProcessMessages();
    g_RunnerLogConsole->Output("Splash!\n");
    if (!g_Switches.headless) Splash_Show();
    g_RunnerLogConsole->Output("Start Frame\n");
    GR_BeginFrame();
    g_RunnerLogConsole->Output("Part Create Textures\n");
    g_RunnerLogConsole->Output("Debug Init Remote Interface\n");
    g_RunnerLogConsole->Output("VM Init\n");
    VM_Init();
    g_RunnerLogConsole->Output("Create Load Form\n");
    g_RunnerLogConsole->Output("Do The Work\n");
    std::srand(unsigned(std::time(nullptr)));
    CRC32_InitTable();
    if (!LoadAndStart()) {
        g_ExitCode = 1;
        return;
    }
    Run_Start();
    // Scripts hear at their first asynchronous pass that sound is there, whatever its state.
    Async_CreateEventRequest(Audio_CreateStatusEventMap(), AUDIO_SYSTEM_EVENT);
}

int Startup_LoadGame()
{
    if (!RunnerLoadGame()) return 1;
    const DataImage& image = GameData_Image();
    if (!ReadChunkHeaders(image.base, image.size)) {
        g_DebugConsole->Output("Failed to load the game\n");
        return 1;
    }
    return LoadAndStart() ? 0 : 1;
}

void Run_Start()
{
    if (g_GeneralInfo.CurrentRuntime()) g_GameSpeed.Set(g_GeneralInfo.hasGameSpeed ? g_GeneralInfo.gameSpeed : 60.0);
    if (g_RunState == 0) {
        g_RunState = 1;
        s_gameStarted = true;
        if (s_services.gameStart) s_services.gameStart();
    }
    // A quit seen while the runner was starting (the window's close, TERM, INT) is not overwritten
    // by the start: the run ends before its first frame, with the game-end events.
    if (g_GameWindowState.quitSeen) g_RunState = 0;
    g_FrameClock.waitingForDebugger = false;
    if (!g_GeneralInfo.debugDisabled)
        Profiler_Get().Start(g_Switches.profileDump ? g_Switches.profileDumpFile.c_str() : nullptr,
                             g_Switches.profileDumpSeconds);
    MainLoop_StartClock();
    ProcessMessages();
    g_ErrorConsole->Output("**********************************.\n");
    g_ErrorConsole->Output("Entering main loop.\n");
    g_ErrorConsole->Output("**********************************.\n");
    if (s_services.debuggerWaitRequested && s_services.debuggerWaitRequested()) {
        g_FrameClock.waitingForDebugger = true;
        g_ErrorConsole->Output("...Waiting for debugger to connect...\n");
    }
}

void Runner_EndSession()
{
    const FrameIntervalStats& stats = g_FrameIntervals;
    if (stats.count > 0)
        g_RunnerLogConsole->Output("Frames: %llu; interval mean %.3f ms, jitter (standard deviation) %.3f ms, "
                                   "shortest %.3f ms, longest %.3f ms; measured fps %d\n",
                                   static_cast<unsigned long long>(g_FrameClock.frameCount), stats.Mean() / 1000.0,
                                   stats.StandardDeviation() / 1000.0, double(stats.shortest) / 1000.0,
                                   double(stats.longest) / 1000.0, g_FrameClock.measuredFps);
    if (s_services.inputShutdown) s_services.inputShutdown();
    Profiler_Get().DumpAtExit();
}

void Runner_Shutdown()
{
    Runtime_FreeRun();
    GR_Shutdown();
    GameWindow_Destroy();
    ImageDecodeJob_SetPool(nullptr);
    LoadSave_SetJobPool(nullptr);
    if (s_jobs) s_jobs->Shutdown();
    s_jobs.reset();
    Runtime_FreeCollected();
}

void Runner_Relaunch()
{
    // A quit signal ends the process, not only this run.
    if (g_Switches.exitGame.empty() || QuitSignals_Pending()) return;
    char line[4096];
    std::snprintf(line, sizeof line, "runner -game \"%s\"", g_Switches.exitGame.c_str());
    s_relaunchCommandLine = line;
    s_relaunch = true;
    g_Switches.exitGame.clear();
    Session_ForgetSaveDirectory();
}

void Runner_FreeGlobals()
{
    Runtime_ResetGlobals();
}

namespace {

// The directory fd of the parts before the last, each made when missing; -1 when one of them
// is not a real directory (a symbolic link there would lead out of the tree).
int OpenFlattenedDirectory(int root, const std::vector<std::string>& parts)
{
    int current = dup(root);
    for (size_t i = 0; current >= 0 && i + 1 < parts.size(); ++i) {
        mkdirat(current, parts[i].c_str(), 0755);
        const int next = openat(current, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(current);
        current = next;
    }
    return current;
}

// Moves without replacing: an existing file of the target name is kept.
bool MoveNoReplace(int fromDirectory, const char* from, int toDirectory, const char* to)
{
    if (renameat2(fromDirectory, from, toDirectory, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a hard link refuses an existing name the same way.
    if (linkat(fromDirectory, from, toDirectory, to, 0) != 0) return false;
    unlinkat(fromDirectory, from, 0);
    return true;
}

} // namespace

int RenameFlattenedFiles(const char* directory)
{
    const int root = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) return 0;
    std::vector<std::string> names;
    if (DIR* dir = fdopendir(dup(root))) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name[0] != '.' && name.find('@') != std::string::npos) names.push_back(name);
        }
        closedir(dir);
    }

    int moved = 0;
    for (const std::string& name : names) {
        struct stat info;
        if (fstatat(root, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
            (info.st_mode & S_IWUSR) == 0)
            continue;
        const std::vector<std::string> parts = FlattenedParts(name);
        if (parts.empty()) continue;
        const int target = OpenFlattenedDirectory(root, parts);
        if (target < 0) continue;
        if (MoveNoReplace(root, name.c_str(), target, parts.back().c_str())) ++moved;
        close(target);
    }
    close(root);
    return moved;
}

void ShowMessageBox(const char* text)
{
    static constexpr MessageBoxButton kOk[] = {{1, "OK"}};
    const char* title = g_GeneralInfo.displayName != nullptr ? g_GeneralInfo.displayName : "";
    MessageBox_Show(MessageBoxKind::Plain, title, text != nullptr ? text : "", kOk, 1);
}

void ConsolePrintf(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::fflush(stdout);
}

uint32_t Runner_ThreadSlot()
{
    return s_threadSlot;
}
