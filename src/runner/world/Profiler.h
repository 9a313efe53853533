#pragma once
// The frame profiler: a tree of timed nodes keyed by (kind, id), filled only while it is active.
//
// Invariants:
// - Node 0 is the root (key 0). Children hang off first child / next sibling, so one (kind, id)
//   reached under two parents is two nodes; the dump adds them up again.
// - Every time the profiler stores is the clock minus the bookkeeping time of the frame: what
//   its own pushes spend is kept out of every figure.
// - The active flag is set only between BeginFrame and EndFrame of a frame in which the
//   profiler is enabled and not paused; instrumented code tests it before calling in.
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

class Buffer_Standard;

// The kinds of marker: the top 4 bits of a node key.
enum ProfilerKind : uint32_t {
    PROFILER_KIND_BUILTIN = 0, // id: the built-in's index in the function table
    PROFILER_KIND_CODE = 1,    // id: a code object's index (scripts and events)
    PROFILER_KIND_RUNNER = 6,  // id: a ProfilerMarker
};

// The runner's own markers (kind 6); the dump names them from ProfilerMarker_Name.
enum ProfilerMarker : uint32_t {
    PROFILER_HandleCollision,
    PROFILER_Collision_Instance,
    PROFILER_Compute_BoundingBox,
    PROFILER_PreciseCollision,
    PROFILER_HandleStep,
    PROFILER_HandleInstanceMovement,
    PROFILER_PhysicsWorldUpdate,
    PROFILER_UpdateActiveLists,
    PROFILER_HandleAlarm,
    PROFILER_HandleMouse,
    PROFILER_HandleOther,
    PROFILER_ParticleSystem_UpdateAll,
    PROFILER_DrawRoom,
    PROFILER_DrawTheRoom,
    PROFILER_GraphicsFlush,
    PROFILER_SpriteDraw,
    PROFILER_SpriteDrawSimple,
    PROFILER_SoundTick,
    PROFILER_ProcessMessages,
    PROFILER_Mainloop_Process,
    PROFILER_RoomSpeedSync,
    PROFILER_DoAStep, // the frame node around the game step
    PROFILER_RoundTrip,
    PROFILER_ProfileCode,
    PROFILER_TickDebugger,
    PROFILER_Start_Frame,
    PROFILER_End_Frame,
    PROFILER_MARKER_COUNT
};

// The marker's name without brackets; null for an id that is no marker.
const char* ProfilerMarker_Name(uint32_t id);

struct ProfilerNode {
    uint32_t key;        // kind << 28 | (id & 0x0FFFFFFF)
    uint64_t calls;      // completed pushes and pops
    uint64_t totalTime;  // microseconds; each addition truncated to 32 bits
    int32_t firstChild;  // -1: none
    int32_t nextSibling; // -1: none
    uint32_t frameTime;  // microseconds in the current frame; cleared when the frame is logged
};

class CProfiler {
public:
    static constexpr int32_t kInitialNodeCapacity = 128;
    static constexpr int32_t kInitialStackCapacity = 10;
    static constexpr int32_t kStackGrowth = 10;
    static constexpr int32_t kInitialFrameLogCapacity = 32768;

    // dumpPath null or "": no dump file, and the frame log is kept for the debugger unless its
    // output goes to the console. A dump path without a directory part lies in the save area.
    void Start(const char* dumpPath, int32_t intervalSeconds, bool debuggerOutput = false);
    void SetEnabled(bool on);
    void SetPaused(bool paused);
    void BeginFrame();
    void EndFrame();
    // The frame node (kind 6, DoAStep) around the game step; nothing outside an active frame.
    void PushFrameNode();
    void PopFrameNode();
    // Only while active (the scope below tests it); a pop without a push does nothing.
    void Push(uint32_t kind, uint32_t id);
    void Pop();
    // The text form of the profile; "...FAILED to open file" when the path does not open.
    void Dump();
    void DumpAtExit();
    void Free();
    // The debugger's profile request: the totals, the node table and the frame log, after which
    // the profile starts again. A single 0 mid-frame or before any frame completed.
    void Serialise(Buffer_Standard* buffer);

    // Read by tests and the debugger link.
    bool IsCreated() const { return m_created; }
    bool IsEnabled() const { return m_enabled; }
    bool IsPaused() const { return m_paused; }
    bool IsInFrame() const { return m_inFrame; }
    bool KeepsFrameLog() const { return m_frameLogKept; }
    bool IsDumpMode() const { return m_dumpMode; }
    const std::string& DumpPath() const { return m_dumpPath; }
    uint32_t FrameCount() const { return m_frameCount; }
    uint64_t TotalFrameTime() const { return m_totalFrameTime; }
    uint64_t TotalStepTime() const { return m_totalStepTime; }
    uint64_t TotalElapsedTime() const { return m_totalElapsedTime; }
    uint64_t LastStepTime() const { return m_lastStepTime; }
    // The profiler's own time in the current frame, which the frame pacing leaves out of the
    // work it measures.
    uint64_t BookkeepingTime() const { return m_bookkeeping; }
    const std::vector<ProfilerNode>& Nodes() const { return m_nodes; }
    int32_t NodeCapacity() const { return m_nodeCapacity; }
    int32_t StackDepth() const { return int32_t(m_stack.size()); }
    int32_t StackCapacity() const { return m_stackCapacity; }
    int32_t CurrentNode() const { return m_currentNode; }
    const std::vector<uint32_t>& FrameLog() const { return m_frameLog; }

private:
    struct StackEntry {
        uint32_t kind;
        uint32_t id;
        uint32_t node;
        uint64_t start;
    };

    uint64_t Now() const;
    int32_t FindOrAddNode(uint32_t kind, uint32_t id);
    // Closes the top entry at time t (bookkeeping already taken off).
    void PopAt(uint64_t t);
    void ResetNodes();
    void LogFrame(uint32_t frameTime);
    const char* NodeName(uint32_t kind, uint32_t id);

    bool m_created = false;
    bool m_enabled = false;
    bool m_paused = false;
    bool m_inFrame = false;
    bool m_frameLogKept = false;
    bool m_dumpMode = false;
    std::string m_dumpPath;
    bool m_dumpTimeRecorded = false;
    uint64_t m_lastDumpTime = 0;
    std::vector<const char*> m_scriptNames; // code index -> name, built on the first dump
    bool m_scriptNamesBuilt = false;
    int32_t m_dumpInterval = 0;

    uint64_t m_bookkeeping = 0;
    uint32_t m_frameCount = 0;
    uint64_t m_frameStart = 0;
    uint64_t m_totalFrameTime = 0;
    uint64_t m_totalElapsedTime = 0;
    uint64_t m_frameNodeStart = 0;
    uint64_t m_totalStepTime = 0;
    uint64_t m_lastStepTime = 0;
    int32_t m_currentNode = 0;

    std::vector<StackEntry> m_stack;
    int32_t m_stackCapacity = 0;
    std::vector<ProfilerNode> m_nodes;
    int32_t m_nodeCapacity = 0;
    std::vector<uint32_t> m_frameLog;
};

// The one profiler of the process.
CProfiler& Profiler_Get();

// The process-wide active flag: one byte test per marker while profiling is off.
extern bool g_ProfilerActive;
inline bool Profiler_IsActive()
{
    return g_ProfilerActive;
}
void Profiler_Push(int kind, int id);
// ProfilerPopIfActive: a pop that is skipped once the profiler went inactive (paused or
// disabled inside the scope); the next frame starts with an empty stack anyway.
void Profiler_Pop();

// Times one scope when the profiler is active; pops on every exit, unwinding included.
class ProfilerScope {
public:
    ProfilerScope(int kind, int id) : m_pushed(Profiler_IsActive())
    {
        if (m_pushed) Profiler_Push(kind, id);
    }
    ~ProfilerScope()
    {
        if (m_pushed) Profiler_Pop();
    }
    ProfilerScope(const ProfilerScope&) = delete;
    ProfilerScope& operator=(const ProfilerScope&) = delete;

private:
    bool m_pushed;
};
