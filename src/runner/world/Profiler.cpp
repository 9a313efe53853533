/*
 * Times nested regions of a frame as a call tree and reports the totals as a text dump or a binary
 * buffer. BeginFrame opens the gate g_ProfilerActive, each push moves to a child of the current
 * node (adding it the first time), each pop books the time and moves back to the parent, and
 * EndFrame shuts the gate. Nodes link by index into one vector, with the root at 0. The tree and
 * the totals build up over frames until Serialise or Start clears them, while Dump only reads
 * them. Pushes and pops must pair up within a frame, since BeginFrame empties the stack.
 */
#include "runner/world/Profiler.h"

// Times are microseconds from the clock minus the frame's bookkeeping, so a push's own cost
// (finding or adding its node) shows in no figure. Frame times are u32 and additions to the
// totals are truncated to 32 bits: the debugger reads them as such, and a single region longer
// than an hour is not a case a frame profiler needs to tell apart.

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/Console.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "lib/Buffer.h"
#include "lib/LoadSave.h"
#include "platform/Clock.h"
#include "runner/data/Code.h"
#include "runner/data/GameData.h"
#include "platform/OsType.h"

// Raised by BeginFrame alone, and lowered by EndFrame and by whatever stops the profiler.
// Profiler_Push and Profiler_Pop test it first, so an idle profiler costs them one check.
bool g_ProfilerActive = false;

namespace {

// Indexed by marker id, so the order here must follow the ids: DoAStep has to stay entry 21,
// counting from 0.
constexpr const char* kMarkerNames[PROFILER_MARKER_COUNT] = {
    "HandleCollision",
    "Collision_Instance",
    "Compute_BoundingBox",
    "PreciseCollision",
    "HandleStep",
    "HandleInstanceMovement",
    "PhysicsWorldUpdate",
    "UpdateActiveLists",
    "HandleAlarm",
    "HandleMouse",
    "HandleOther",
    "ParticleSystem_UpdateAll",
    "DrawRoom",
    "DrawTheRoom",
    "GraphicsFlush",
    "SpriteDraw",
    "SpriteDrawSimple",
    "SoundTick",
    "ProcessMessages",
    "Mainloop_Process",
    "RoomSpeedSync",
    "DoAStep",
    "RoundTrip",
    "ProfileCode",
    "TickDebugger",
    "Start_Frame",
    "End_Frame",
};

static_assert(PROFILER_DoAStep == 21 && PROFILER_MARKER_COUNT == 27, "marker ids are fixed");

// Operating-system type names as the dump header prints them.
const char* OsTypeName(int type)
{
    return type == 0 ? "Win32" : "<?>";
}

constexpr uint32_t MakeKey(uint32_t kind, uint32_t id)
{
    // The kind takes the top 4 bits and the id the low 28, so kind 2 with id 5 gives 0x20000005. A
    // kind must stay below 16 to survive the shift.
    return kind << 28 | (id & 0x0FFFFFFFu);
}
constexpr uint32_t KeyKind(uint32_t key)
{
    return key >> 28;
}
constexpr uint32_t KeyId(uint32_t key)
{
    return key & 0x0FFFFFFFu;
}

// The two -1 values are the child and sibling links, meaning none. The root stands for no region
// at all and is never timed.
constexpr ProfilerNode kRootNode = {0, 0, 0, -1, -1, 0};
constexpr int32_t kDumpLineCapacity = 1023; // 1,022 characters and the terminator

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// One formatted line of at most 1,022 characters, then a newline.
void WriteLine(FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
void WriteLine(FILE* file, const char* format, ...)
{
    char line[kDumpLineCapacity];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    std::fputs(line, file);
    std::fputc('\n', file);
}

void WriteTyped(Buffer_Standard* buffer, int dataType, double value)
{
    RValue v;
    RValue_MakeReal(&v, value);
    buffer->Write(dataType, &v);
}

} // namespace

const char* ProfilerMarker_Name(uint32_t id)
{
    return id < PROFILER_MARKER_COUNT ? kMarkerNames[id] : nullptr;
}

uint64_t CProfiler::Now() const
{
    return uint64_t(Clock_Microseconds());
}

void CProfiler::Start(const char* dumpPath, int32_t intervalSeconds, bool debuggerOutput)
{
    Free();
    const bool hasPath = dumpPath && *dumpPath;
    m_created = true;
    // Start leaves the profiler disabled: nothing is timed until SetEnabled(true) and the next
    // BeginFrame.
    m_enabled = m_paused = m_inFrame = false;
    g_ProfilerActive = false;
    m_dumpMode = hasPath;
    // The log gains an entry every frame and only Serialise empties it, so it is kept only when
    // there is neither a dump file nor debugger output.
    m_frameLogKept = !hasPath && !debuggerOutput;
    m_bookkeeping = 0;
    m_frameCount = 0;
    m_frameStart = m_totalFrameTime = m_totalElapsedTime = 0;
    m_frameNodeStart = m_totalStepTime = m_lastStepTime = 0;
    m_dumpTimeRecorded = false;
    m_lastDumpTime = 0;
    m_dumpInterval = intervalSeconds;
    m_stackCapacity = kInitialStackCapacity;
    m_stack.reserve(size_t(m_stackCapacity));
    m_nodeCapacity = kInitialNodeCapacity;
    m_nodes.reserve(size_t(m_nodeCapacity));
    ResetNodes();
    if (m_frameLogKept) m_frameLog.reserve(kInitialFrameLogCapacity);
    if (hasPath) {
        // A bare file name goes to the save area, as every file the game writes does.
        if (!std::strchr(dumpPath, '/') && !std::strchr(dumpPath, '\\')) {
            char resolved[1024];
            LoadSave_ResolveWritePath(resolved, sizeof(resolved), dumpPath);
            m_dumpPath = resolved;
        } else {
            m_dumpPath = dumpPath;
        }
    }
}

void CProfiler::SetEnabled(bool on)
{
    m_enabled = on;
    // Switching off acts at once, even in mid-frame, and EndFrame then leaves that frame out of
    // the count. Switching on waits for the next BeginFrame. SetPaused works the same way.
    if (!on) g_ProfilerActive = false;
}

void CProfiler::SetPaused(bool paused)
{
    m_paused = paused;
    if (paused) g_ProfilerActive = false;
}

void CProfiler::BeginFrame()
{
    if (!m_created || !m_enabled || m_paused) {
        g_ProfilerActive = false;
        // Zero marks that no frame came before, so the time spent switched off is not added to the
        // elapsed total when profiling resumes.
        m_frameStart = 0;
        return;
    }
    g_ProfilerActive = true;
    m_inFrame = true;
    m_bookkeeping = 0;
    // Drops regions left open by a frame that was stopped midway, whose pops never arrived.
    m_stack.clear();
    m_currentNode = 0;
    const uint64_t now = Now();
    // Measured from start to start, so it includes the wait between frames: starts at 1000 and
    // 17000 add 16000 even if the frame itself took 5000.
    if (m_frameStart != 0) m_totalElapsedTime += now - m_frameStart;
    m_frameStart = now;
}

void CProfiler::PushFrameNode()
{
    if (!g_ProfilerActive) return;
    Push(PROFILER_KIND_RUNNER, PROFILER_DoAStep);
    m_frameNodeStart = m_stack.back().start;
}

void CProfiler::PopFrameNode()
{
    if (!g_ProfilerActive || m_stack.empty()) return;
    // One clock reading serves both the step total and the node, so the two agree. PopAt closes
    // whatever is on top, so every region opened inside the step must be popped before this.
    const uint64_t t = Now() - m_bookkeeping;
    const uint64_t step = t - m_frameNodeStart;
    m_totalStepTime += step;
    m_lastStepTime = step;
    PopAt(t);
}

int32_t CProfiler::FindOrAddNode(uint32_t kind, uint32_t id)
{
    const uint32_t key = MakeKey(kind, id);
    int32_t last = -1;
    // Only children of the current node are searched, so the same marker reached from two parents
    // gets two nodes. The last child seen is remembered so that a new node joins the end of the
    // chain.
    for (int32_t child = m_nodes[size_t(m_currentNode)].firstChild; child != -1;
         child = m_nodes[size_t(child)].nextSibling) {
        if (m_nodes[size_t(child)].key == key) return child;
        last = child;
    }
    if (int32_t(m_nodes.size()) >= m_nodeCapacity - 1) {
        m_nodeCapacity *= 2;
        m_nodes.reserve(size_t(m_nodeCapacity));
    }
    const int32_t added = int32_t(m_nodes.size());
    m_nodes.push_back(ProfilerNode{key, 0, 0, -1, -1, 0});
    if (last == -1)
        m_nodes[size_t(m_currentNode)].firstChild = added;
    else
        m_nodes[size_t(last)].nextSibling = added;
    return added;
}

void CProfiler::Push(uint32_t kind, uint32_t id)
{
    if (!m_created) return;
    const uint64_t t0 = Now();
    const int32_t node = FindOrAddNode(kind, id);
    m_currentNode = node;
    if (int32_t(m_stack.size()) >= m_stackCapacity) {
        m_stackCapacity += kStackGrowth;
        m_stack.reserve(size_t(m_stackCapacity));
    }
    m_stack.push_back(StackEntry{kind, id, uint32_t(node), 0});
    const uint64_t t1 = Now();
    // Example: t0 = 100 and t1 = 103 make the bookkeeping 3 and the start 100. If an inner push
    // then costs 4 and the region does 50 of work, the clock reads 157 at the pop, the bookkeeping
    // is 7, and 157 - 7 - 100 gives 50.
    m_bookkeeping += t1 - t0;
    m_stack.back().start = t1 - m_bookkeeping;
}

void CProfiler::Pop()
{
    // A region opened before BeginFrame emptied the stack can still send its pop, which is
    // ignored.
    if (m_stack.empty()) return;
    PopAt(Now() - m_bookkeeping);
}

void CProfiler::PopAt(uint64_t t)
{
    // Copied rather than referenced, because the entry is removed on the next line.
    const StackEntry entry = m_stack.back();
    m_stack.pop_back();
    ProfilerNode& node = m_nodes[entry.node];
    const uint32_t spent = uint32_t(t - entry.start);
    node.calls += 1;
    // Time includes the regions nested inside: a region of 50 with a child of 30 books 50, not 20.
    node.totalTime += spent;
    node.frameTime += spent;
    m_currentNode = m_stack.empty() ? 0 : int32_t(m_stack.back().node);
}

void CProfiler::EndFrame()
{
    // Cleared before the early return, so a frame that was stopped midway does not leave Serialise
    // answering 0 from then on.
    m_inFrame = false;
    if (!g_ProfilerActive) return;
    g_ProfilerActive = false;
    m_frameCount += 1;
    const uint64_t now = Now();
    const uint64_t frameTime = now - m_frameStart - m_bookkeeping;
    m_totalFrameTime += frameTime;
    if (m_frameLogKept) LogFrame(uint32_t(frameTime));
    if (m_dumpMode && m_dumpInterval > 0) {
        // The first frame only starts the interval, so no dump is written straight away. With an
        // interval of 0 or less, only DumpAtExit writes one.
        if (!m_dumpTimeRecorded) {
            m_dumpTimeRecorded = true;
            m_lastDumpTime = now;
        } else if (now - m_lastDumpTime > uint64_t(m_dumpInterval) * 1000000u) {
            Dump();
            m_lastDumpTime = now;
        }
    }
}

void CProfiler::LogFrame(uint32_t frameTime)
{
    const uint32_t count = uint32_t(m_nodes.size());
    // Three words head each entry, followed by three per node: four nodes take 15 words. A tree
    // with only its root takes just the 3.
    const size_t need = m_frameLog.size() + 3 + (count >= 2 ? size_t(count) * 3 : 0);
    if (need > m_frameLog.capacity()) {
        size_t capacity = std::max<size_t>(m_frameLog.capacity(), kInitialFrameLogCapacity);
        while (capacity < need) capacity *= 2;
        m_frameLog.reserve(capacity);
    }
    m_frameLog.push_back(frameTime);
    m_frameLog.push_back(uint32_t(m_lastStepTime));
    m_frameLog.push_back(count);
    if (count < 2) return;
    for (ProfilerNode& node : m_nodes) {
        // Written in decimal form, unlike the node key: kind 2 with id 37 becomes 200037.
        // Serialise uses the same form.
        m_frameLog.push_back(KeyKind(node.key) * 100000u + KeyId(node.key));
        m_frameLog.push_back(node.frameTime);
        // Reset here so that the next entry holds the next frame's time alone, while totalTime
        // keeps growing.
        node.frameTime = 0;
        // Sibling in the high half, child in the low one. A missing link (-1) becomes 0xFFFF, so
        // sibling 3 without a child gives 0x0003FFFF.
        m_frameLog.push_back((uint32_t(node.nextSibling) & 0xFFFFu) << 16 | (uint32_t(node.firstChild) & 0xFFFFu));
    }
}

void CProfiler::ResetNodes()
{
    m_nodes.clear();
    // Node 0 must exist before any push, because FindOrAddNode reads the current node without
    // checking.
    m_nodes.push_back(kRootNode);
    m_stack.clear();
    m_currentNode = 0;
}

const char* CProfiler::NodeName(uint32_t kind, uint32_t id)
{
    switch (kind) {
    case PROFILER_KIND_RUNNER:
        return ProfilerMarker_Name(id);
    case PROFILER_KIND_CODE:
        // The names are filled in by the first Dump, and a script index without code stays null.
        return id < m_scriptNames.size() ? m_scriptNames[id] : nullptr;
    case PROFILER_KIND_BUILTIN:
        if (int32_t(id) < Function_Count()) {
            FunctionEntry* entry = nullptr;
            if (Code_Function_GetEntry(int32_t(id), &entry)) return Function_EntryName(entry);
        }
        return nullptr;
    default:
        return nullptr;
    }
}

void CProfiler::Dump()
{
    std::unique_ptr<FILE, FileCloser> file(std::fopen(m_dumpPath.c_str(), "w"));
    g_DebugConsole->Output("Dumping profile data to %s\n", m_dumpPath.c_str());
    if (!file) {
        g_DebugConsole->Output("...FAILED to open file\n");
        return;
    }
    // Built once per Start, on the first dump. The table borrows the name pointers from the code
    // entries, so those must outlive it.
    if (!m_scriptNamesBuilt) {
        m_scriptNamesBuilt = true;
        for (int32_t slot = 0; slot < Code_TableCount(); ++slot) {
            const CCode* code = Code_GetByIndex(slot);
            if (!code || code->m_index < 0) continue;
            const size_t index = size_t(code->m_index);
            if (index >= m_scriptNames.size()) m_scriptNames.resize(index + 1, nullptr);
            m_scriptNames[index] = code->m_name;
        }
    }

    // With no frame profiled there is nothing to average: the averages print as 0.
    const double frames = double(m_frameCount);
    const double frameTotalMs = double(m_totalFrameTime) / 1000.0;
    const float averageFrame = m_frameCount ? float(frameTotalMs / frames) : 0.0f;
    const float averageStep = m_frameCount ? float(m_totalStepTime / 1000.0) / float(m_frameCount) : 0.0f;

    struct Aggregate {
        uint32_t key;
        uint64_t calls;
        uint64_t total;
    };
    std::vector<Aggregate> aggregates;
    // Starts past the root and merges nodes by key, so one region called from several places gives
    // one row: 3 calls taking 600 and 2 taking 400 become 5 calls taking 1000.
    for (size_t i = 1; i < m_nodes.size(); ++i) {
        const ProfilerNode& node = m_nodes[i];
        auto same = std::find_if(aggregates.begin(), aggregates.end(),
                                 [&](const Aggregate& a) { return a.key == node.key; });
        if (same == aggregates.end())
            aggregates.push_back(Aggregate{node.key, node.calls, node.totalTime});
        else {
            same->calls += node.calls;
            same->total += node.totalTime;
        }
    }
    // Longest total first; the stable sort leaves equal totals in the order the tree met them.
    std::stable_sort(aggregates.begin(), aggregates.end(),
                     [](const Aggregate& a, const Aggregate& b) { return a.total > b.total; });

    FILE* out = file.get();
    WriteLine(out, "%s (%s)", GameData_Path().c_str(), OsTypeName(OS_GetType()));
    WriteLine(out, "%-30s %d", "Frame Count:", int(m_frameCount));
    WriteLine(out, "%-30s %d", "Frame total ms:", int(frameTotalMs));
    WriteLine(out, "%-30s %.2f", "Average frame time(ms):", double(averageFrame));
    WriteLine(out, "%-30s %.2f", "Average step time(ms):", double(averageStep));
    WriteLine(out, "%s", "");
    WriteLine(out, "%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
    for (const Aggregate& a : aggregates) {
        const uint32_t kind = KeyKind(a.key);
        const char* name = NodeName(kind, KeyId(a.key));
        std::string shown = name ? name : "<?>";
        if (name && kind == PROFILER_KIND_RUNNER) shown = '[' + shown + ']';
        // The factor 0.001 turns microseconds into milliseconds: a total of 3000 over 2 frames and
        // 6 calls prints 1.500 per frame, 0.500 per call and 3.000 calls per frame.
        const double perFrame = frames > 0 ? double(a.total) / frames * 0.001 : 0.0;
        const double perCall = a.calls > 0 ? double(a.total) / double(a.calls) * 0.001 : 0.0;
        const double callsPerFrame = frames > 0 ? double(a.calls) / frames : 0.0;
        WriteLine(out, "%-50s %-12.3f %-12.3f %.3f", shown.c_str(), perFrame, perCall, callsPerFrame);
    }
}

void CProfiler::DumpAtExit()
{
    // Must run before Free, which clears both the created flag and the path.
    if (m_created && m_dumpMode && !m_dumpPath.empty()) Dump();
}

void CProfiler::Free()
{
    if (!m_created) return;
    m_created = false;
    g_ProfilerActive = false;
    m_enabled = m_paused = m_inFrame = false;
    // Swapping with an empty vector gives the memory back, which clear() alone would not do.
    std::vector<StackEntry>().swap(m_stack);
    std::vector<ProfilerNode>().swap(m_nodes);
    std::vector<uint32_t>().swap(m_frameLog);
    std::vector<const char*>().swap(m_scriptNames);
    m_scriptNamesBuilt = false;
    m_stackCapacity = m_nodeCapacity = 0;
    m_currentNode = 0;
    m_dumpPath.clear();
}

void CProfiler::Serialise(Buffer_Standard* buffer)
{
    if (!buffer) return;
    // A lone 0 tells the reader there is nothing to take. Nothing is reset on this path, so a call
    // in mid-frame loses no data.
    if (m_inFrame || m_frameCount == 0) {
        WriteTyped(buffer, BUFFER_S32, 0);
        return;
    }
    WriteTyped(buffer, BUFFER_S32, double(m_frameCount));
    WriteTyped(buffer, BUFFER_F32, double(m_totalFrameTime) / 1000.0);
    WriteTyped(buffer, BUFFER_F32, double(m_totalStepTime) / 1000.0);
    WriteTyped(buffer, BUFFER_F32, double(m_totalElapsedTime) / 1000.0);
    WriteTyped(buffer, BUFFER_S32, double(m_nodes.size()));
    // A tree of only the root still writes its count of 1, but no node follows.
    if (m_nodes.size() >= 2) {
        for (const ProfilerNode& node : m_nodes) {
            WriteTyped(buffer, BUFFER_U32, double(KeyKind(node.key) * 100000u + KeyId(node.key)));
            WriteTyped(buffer, BUFFER_U32, double(uint32_t(node.calls)));
            WriteTyped(buffer, BUFFER_U32, double(uint32_t(node.totalTime)));
            WriteTyped(buffer, BUFFER_S32, double(node.firstChild));
            WriteTyped(buffer, BUFFER_S32, double(node.nextSibling));
        }
    }
    if (m_frameLogKept) {
        WriteTyped(buffer, BUFFER_U32, 1);
        // No length is written: the log has one entry per counted frame, so the frame count at the
        // front gives the number of entries, and each entry's third word gives its node count.
        buffer->WriteBytes(m_frameLog.data(), int32_t(sizeof(uint32_t)), int32_t(m_frameLog.size()));
        m_frameLog.clear();
    } else {
        WriteTyped(buffer, BUFFER_U32, 0);
    }
    // Totals, tree and log are cleared together, so the next call reports only the frames since
    // this one.
    m_frameCount = 0;
    m_totalFrameTime = m_totalStepTime = m_totalElapsedTime = 0;
    ResetNodes();
}

CProfiler& Profiler_Get()
{
    static CProfiler profiler;
    return profiler;
}

void Profiler_Push(int kind, int id)
{
    // The gate is tested here because CProfiler::Push itself checks only that the profiler was
    // started.
    if (g_ProfilerActive) Profiler_Get().Push(uint32_t(kind), uint32_t(id));
}

void Profiler_Pop()
{
    if (g_ProfilerActive) Profiler_Get().Pop();
}
