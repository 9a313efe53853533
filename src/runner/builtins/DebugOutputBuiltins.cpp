/*
 * Gives scripts debug messages, the overlay switch, a command dispatcher and the call stack.
 * debug_event creates one struct as its result, then compares the command with a chain of known
 * names; the branch that matches flips a runtime switch, aborts the process or fills the struct.
 * For the resource report, each table is asked for its figures, which go into the struct and,
 * unless quiet, to the debug console. The memory figure comes from the process's own status file
 * and is also available to other code.
 */
#include "runner/builtins/DebugOutputBuiltins.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/ArgumentGetters.h"
#include "core/Array.h"
#include "core/Console.h"
#include "core/DebuggerHooks.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/GC.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "core/ScriptFrame.h"
#include "core/VariableAccess.h"
#include "input/ErrorDialog.h"
#include "lib/BufferTable.h"
#include "lib/DsGrid.h"
#include "lib/DsList.h"
#include "lib/DsMap.h"
#include "lib/DsPriority.h"
#include "lib/DsQueue.h"
#include "lib/DsStack.h"
#include "runner/data/CommandLine.h"
#include "runner/world/Room.h"
#include "runner/world/RoomList.h"
#include "runner/world/PathTable.h"
#include "runner/world/TimeSource.h"
#include "runner/world/Timeline.h"
#include "script/DebugMessage.h"
#include "sim/MotionGrid.h"
#include "sim/ParticleEmitter.h"
#include "sim/ParticleSystem.h"
#include "sim/ParticleType.h"

namespace {

TWL_BUILTIN(F_ShowDebugMessage)
{
    ShowDebugMessage_Fast(&args[0]);
}

TWL_BUILTIN(F_ShowDebugOverlay)
{
    if (PTGetBool(args, 0)) {
        // Only this bit is set or cleared; the other overlay flags keep their state.
        g_Switches.debugOverlayFlags |= DEBUG_OVERLAY_ON;
    } else {
        g_Switches.debugOverlayFlags &= ~DEBUG_OVERLAY_ON;
    }
}

// The callback given to DumpMemory, which knows the report only as an untyped pointer; the pointer
// passed along with it must therefore be a PTObjectBase.
void AddInt64Member(void* object, const char* key, int64_t value)
{
    static_cast<PTObjectBase*>(object)->AddInt64(key, value, 0);
}

// One kind's members and console line of the resource report.
void ReportKind(PTObjectBase* report, bool quiet, const char* line, const char* prefix, int32_t count,
                const int32_t* maxIndex = nullptr, const int32_t* slots = nullptr)
{
    char name[64];
    // The prefix "list" yields the members listCount, listMaxIndex and listArrayAllocatedSize.
    std::snprintf(name, sizeof(name), "%sCount", prefix);
    report->AddReal(name, count, 0);
    // The two pointers go together: slots is read whenever maxIndex is given, so passing only
    // maxIndex would dereference null.
    if (maxIndex != nullptr) {
        std::snprintf(name, sizeof(name), "%sMaxIndex", prefix);
        report->AddReal(name, *maxIndex, 0);
        std::snprintf(name, sizeof(name), "%sArrayAllocatedSize", prefix);
        report->AddReal(name, *slots, 0);
    }
    // The line serves as the format string and must hold exactly one %d for the count.
    if (!quiet) g_DebugConsole->Output(line, count);
}

// The kinds whose tables the runner has so far, in the report's order (surfaces, audio emitters,
// sprites and fonts join when their tables exist);
// the instances come last and only while a room is current.
void ReportResources(PTObjectBase* report, bool quiet)
{
    if (!quiet) g_DebugConsole->Output("Resource Counts\n");
    struct DsKindRow {
        const char* line;
        const char* prefix;
        int32_t (*stats)(int32_t* highest, int32_t* length);
    };
    static const DsKindRow kDsKinds[] = {
        {"DS Lists: %d\n", "list", DsList_GetStats},
        {"DS Maps: %d\n", "map", DsMap_GetStats},
        {"DS Queues: %d\n", "queue", DsQueue_GetStats},
        {"DS Grids: %d\n", "grid", DsGrid_GetStats},
        {"DS Priority: %d\n", "priority", DsPriority_GetStats},
        {"DS Stacks: %d\n", "stack", DsStack_GetStats},
    };
    for (const DsKindRow& kind : kDsKinds) {
        // Fresh for each kind, so one table's figures cannot carry over into the next.
        int32_t highest = -1, length = 0;
        const int32_t count = kind.stats(&highest, &length);
        ReportKind(report, quiet, kind.line, kind.prefix, count, &highest, &length);
    }
    int32_t lastGrid = -1, gridSlots = 0;
    const int32_t grids = MPGrid_CountInUse(&lastGrid, &gridSlots);
    ReportKind(report, quiet, "MP Grids: %d\n", "mpGrid", grids, &lastGrid, &gridSlots);
    int32_t lastBuffer = -1, bufferSlots = 0;
    const int32_t buffers = BufferTable_CountLive(&lastBuffer, &bufferSlots);
    ReportKind(report, quiet, "Buffers: %d\n", "buffer", buffers, &lastBuffer, &bufferSlots);
    int32_t lastSystem = -1, systemSlots = 0;
    const int32_t systems = ParticleSystem_CountInUse(lastSystem, systemSlots);
    ReportKind(report, quiet, "Particle Systems: %d\n", "partSystem", systems, &lastSystem, &systemSlots);
    // Kinds passed without index figures get only their count member.
    ReportKind(report, quiet, "Particle Emitters: %d\n", "partEmitter", ParticleEmitter_CountInUse());
    int32_t lastType = -1, typeSlots = 0;
    const int32_t types = ParticleType_CountInUse(lastType, typeSlots);
    ReportKind(report, quiet, "Particle Types: %d\n", "partType", types, &lastType, &typeSlots);
    ReportKind(report, quiet, "Time Sources: %d\n", "timeSource", TimeSource_CountInUse());
    ReportKind(report, quiet, "Paths: %d\n", "path", Path_CountInUse());
    ReportKind(report, quiet, "Rooms: %d\n", "room", Room_Count());
    ReportKind(report, quiet, "Timelines: %d\n", "timeline", TimeLine_GetCount());
    if (Run_Room != nullptr)
        ReportKind(report, quiet, "Instances: %d\n", "instance",
                   Run_Room->m_activeCount + Run_Room->m_deactivatedCount);
}

// A command is recognised by its first few characters: the command's length unless given.
bool Is(const char* command, const char* name, size_t compared = 0)
{
    // Longer commands match too: "GetUsedMemNow" is taken as "GetUsedMem". With compared at 6,
    // "DumpMe" is already enough for "DumpMemory".
    return std::strncmp(command, name, compared != 0 ? compared : std::strlen(name)) == 0;
}

// debug_event(command, [quiet]): a struct with what the command reports; an unknown command
// gives an empty one.
TWL_BUILTIN(F_DebugEvent)
{
    if (argc < 1) return Error_RaiseMessage("debug_event() - wrong number of arguments");
    const char* command = PTGetString(args, 0);
    // The comparisons below need a string, and an empty one matches no command.
    if (command == nullptr) command = "";
    // The command goes in as an argument of "%s", so percent signs in a script's text are not read
    // as format directives.
    MemoryManager::TraceEvent("%s", command);
    PTObjectBase* report = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    PTObjectBase_MakePlainObject(report);
    RValue_MakeObject(result, report);
    // The second argument counts only when exactly two were passed.
    const bool quiet = argc == 2 && PTGetBool(args, 1);
    if (Is(command, "DumpMemory", 6)) {
        MemoryManager::DumpMemory(AddInt64Member, report, quiet);
    } else if (Is(command, "CrashNow")) {
        // The crash handler takes over from here.
        std::abort();
    } else if (Is(command, "MultithreadGCOn")) {
        GC_RequestThreadMode(true);
    } else if (Is(command, "MultithreadGCOff", 15)) {
        // Fifteen characters reach the first f of "Off", just enough to tell it from "On".
        GC_RequestThreadMode(false);
    } else if (Is(command, "OutputDebugOn")) {
        Console_SetSystemDebugOutput(true);
    } else if (Is(command, "OutputDebugOff")) {
        Console_SetSystemDebugOutput(false);
    } else if (Is(command, "BreakOnError")) {
        ErrorDialog_SetBreakOnError(true);
    } else if (Is(command, "ResourceCounts")) {
        ReportResources(report, quiet);
    } else if (Is(command, "GetUsedMem")) {
        const int64_t used = DebugOutput_UsedMemory();
        // A negative figure means the memory use could not be read, and the member then holds -1
        // as an int instead of an int64.
        if (used >= 0) {
            report->AddInt64("usedMem", used, 0);
        } else {
            report->AddInt("usedMem", -1, 0);
        }
    } else if (Is(command, "VMBadRefsIgnore")) {
        BadRefsSwitch(true);
    } else if (Is(command, "VMBadRefsCrash")) {
        BadRefsSwitch(false);
    }
    // "gg_callback" and the bytecode tracer's switches have nothing to act on.
    Debugger_QueueOutput(kDebuggerOutputText, "%s", command);
}

// The stack-trace chain, newest first, as "name:line" texts (lines counted from 1; a frame without
// a line, such as a built-in's, by its name alone), up to the depth asked (100 by default), and a
// real 0 after them.
TWL_BUILTIN(F_DebugGetCallstack)
{
    const int32_t limit = argc > 0 ? PTGetInt32(args, 0) : 100;
    int32_t count = 0;
    // The first walk only counts, stopping at the limit, so the array's length is known before it
    // is filled; a limit of 0 or less counts no frames.
    for (const ScriptFrame* frame = ScriptFrameHead; frame != nullptr && count < limit; frame = frame->previous)
        ++count;
    RValue zero;
    RValue_MakeReal(&zero, 0.0);
    // Writes the closing 0 first, at the index just past the texts. With two frames it sits at
    // index 2, and the loop fills 0 and 1.
    RValue_ArraySet(result, &zero, self, count);
    const ScriptFrame* frame = ScriptFrameHead;
    for (int32_t i = 0; i < count; ++i, frame = frame->previous) {
        std::string text = frame->name != nullptr ? frame->name : "";
        // A stored line of 11 appears as ":12". Widening to 64 bits before adding 1 keeps a line
        // at the 32-bit limit from overflowing.
        if (frame->line >= 0) text += ":" + std::to_string(int64_t(frame->line) + 1);
        RValue element;
        RValue_MakeString(&element, text.c_str());
        RValue_ArraySet(result, &element, self, i);
        RValue_Free(&element);
    }
}

const BuiltinFunctionRow kDebugOutputFunctions[] = {
    {"show_debug_message", F_ShowDebugMessage, 1, 0},
    {"show_debug_overlay", F_ShowDebugOverlay, 1, 0},
    {"debug_event", F_DebugEvent, -1, 0},
    {"debug_get_callstack", F_DebugGetCallstack, 0, 0},
};

} // namespace

void RegisterDebugOutputFunctions()
{
    Function_AddTable(kDebugOutputFunctions);
}

// Reads the status file line by line up to the RssAnon entry, the resident anonymous memory, and
// converts it to bytes: 2048 kB gives 2097152. The answer is -1 when the file cannot be opened or
// has no such entry.
int64_t DebugOutput_UsedMemory()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    char line[256];
    int64_t bytes = -1;
    while (std::fgets(line, sizeof(line), status) != nullptr) {
        long long kilobytes = 0;
        // The result is 1 only when the label matched and a number followed; the blank in the
        // format accepts any run of spaces or tabs.
        if (std::sscanf(line, "RssAnon: %lld kB", &kilobytes) == 1) {
            bytes = int64_t(kilobytes) * 1024;
            break;
        }
    }
    std::fclose(status);
    return bytes;
}
