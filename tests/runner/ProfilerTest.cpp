/*
 * Drives the single global profiler through its life cycle on a fake clock and checks the exact
 * figures it keeps. A test starts and enables the profiler, begins a frame, opens and closes
 * scopes while moving the clock by hand, and ends the frame. Pushes build a tree of nodes under
 * the current node, pops charge time to them, and ending a frame updates the totals and the frame
 * log. The results are then read through accessors, as a text dump or as serialised bytes. Because
 * the profiler is shared state, the order of Start, enable, begin and end within a test decides
 * what gets recorded.
 */
#include "runner/world/Profiler.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Console.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "lib/Buffer.h"
#include "lib/LoadSave.h"
#include "platform/FakeClock.h"
#include "runner/data/Code.h"
#include "runner/data/GameData.h"

namespace {

namespace fs = std::filesystem;

// An id that belongs to no code object set up by these tests, so the dump has to fall back to
// "<?>" for it.
constexpr uint32_t kUnnamedCode = 0x0FFFFFF;

// The one profiler (freed by the runtime's reset before each test) on a clock that moves only
// when told (readStep 0).
class ProfilerTest : public ::testing::Test {
protected:
    CProfiler& P() { return Profiler_Get(); }
    // Start alone leaves the profiler disabled, so the second call is needed before BeginFrame can
    // make it active.
    void StartEnabled(const char* path = nullptr, int32_t interval = 0)
    {
        P().Start(path, interval);
        P().SetEnabled(true);
    }
    // The clock moves while the scope is open and the scope closes on return, so the node for this
    // kind and id gains one call and exactly the given time. Scopes already open around the call
    // include that time too.
    void Timed(uint32_t kind, uint32_t id, int64_t microseconds)
    {
        ProfilerScope scope{int(kind), int(id)};
        m_clock.Advance(microseconds);
    }

    // Declared ahead of the source that refers to it: members are built in this order and
    // destroyed in reverse, so the clock outlives its use.
    FakeClock m_clock{5'000'000, 0};
    ScopedClockSource m_source{m_clock};
    // A frame start of 0 reads as "none yet", which a running clock never gives.
    bool m_clockMoved = (m_clock.Advance(1000), true);
};

// A file that cannot be opened gives an empty string instead of an error, so a missing dump shows
// up as a failed comparison in the caller.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(ProfilerTest, StartBuildsTheRootAndTheInitialTables)
{
    P().Start(nullptr, 0);
    EXPECT_TRUE(P().IsCreated());
    EXPECT_FALSE(P().IsEnabled());
    EXPECT_FALSE(P().IsDumpMode());
    EXPECT_TRUE(P().KeepsFrameLog());
    ASSERT_EQ(P().Nodes().size(), 1u);
    EXPECT_EQ(P().Nodes()[0].key, 0u);
    EXPECT_EQ(P().Nodes()[0].firstChild, -1);
    EXPECT_EQ(P().NodeCapacity(), 128);
    EXPECT_EQ(P().StackCapacity(), 10);
    // At least, not exactly: a vector may reserve more than it was asked for.
    EXPECT_GE(P().FrameLog().capacity(), 32768u);

    P().Start(nullptr, 0, true); // the debugger's output goes to the console: no frame log
    EXPECT_FALSE(P().KeepsFrameLog());
}

TEST_F(ProfilerTest, NodesAreFoundOrAddedUnderTheCurrentNodeInSiblingOrder)
{
    StartEnabled();
    P().BeginFrame();
    Timed(PROFILER_KIND_RUNNER, PROFILER_HandleStep, 1);
    Timed(PROFILER_KIND_RUNNER, PROFILER_HandleAlarm, 1);
    {
        ProfilerScope step(PROFILER_KIND_RUNNER, PROFILER_HandleStep); // found again, not added
        Timed(PROFILER_KIND_RUNNER, PROFILER_HandleAlarm, 1);          // same key, other parent
    }
    P().EndFrame();

    // Indices follow the order of creation: 0 is the root, 1 HandleStep, 2 HandleAlarm beside it,
    // and 3 the HandleAlarm added later inside the reopened HandleStep.
    const auto& n = P().Nodes();
    ASSERT_EQ(n.size(), 4u);
    EXPECT_EQ(n[0].firstChild, 1);
    // A key holds the kind in its top four bits and the id in the 28 below; the runner kind is 6.
    // The parent is not part of the key, which is why nodes 2 and 3 share one.
    EXPECT_EQ(n[1].key, 6u << 28 | PROFILER_HandleStep);
    EXPECT_EQ(n[1].nextSibling, 2);
    EXPECT_EQ(n[1].firstChild, 3);
    EXPECT_EQ(n[1].calls, 2u);
    EXPECT_EQ(n[2].key, 6u << 28 | PROFILER_HandleAlarm);
    EXPECT_EQ(n[2].nextSibling, -1);
    EXPECT_EQ(n[3].key, n[2].key);
    EXPECT_EQ(n[3].calls, 1u);
    EXPECT_EQ(P().CurrentNode(), 0);
    EXPECT_EQ(P().StackDepth(), 0);
}

TEST_F(ProfilerTest, TablesGrowAsSpecifiedWhenFull)
{
    StartEnabled();
    P().BeginFrame();
    // The node table doubles once the count reaches capacity - 1: the 127th added node.
    for (uint32_t id = 0; id < 126; ++id) Timed(PROFILER_KIND_BUILTIN, id, 0);
    // The root counts as well: 126 added nodes and the root make 127, which still fits the first
    // capacity.
    EXPECT_EQ(P().Nodes().size(), 127u);
    EXPECT_EQ(P().NodeCapacity(), 128);
    Timed(PROFILER_KIND_BUILTIN, 126, 0);
    EXPECT_EQ(P().NodeCapacity(), 256);

    // The stack grows by ten.
    for (int i = 0; i < 11; ++i) P().Push(PROFILER_KIND_CODE, 1);
    EXPECT_EQ(P().StackDepth(), 11);
    EXPECT_EQ(P().StackCapacity(), 20);
    // Every push needs its pop before the frame ends, as these calls have no scope object to close
    // them.
    for (int i = 0; i < 11; ++i) P().Pop();
    P().EndFrame();
}

TEST_F(ProfilerTest, TheProfilersOwnPushTimeIsLeftOutOfEveryFigure)
{
    FakeClock stepping(1'000, 10); // every read costs 10 microseconds
    // Takes the place of the fixture's clock for the rest of this test. The readings noted below
    // are offsets from the start value, so an added or removed clock read in Push, Pop or the
    // frame calls shifts the expected figures.
    ScopedClockSource source(stepping);
    StartEnabled();
    P().BeginFrame();                                    // reads 10
    P().Push(PROFILER_KIND_RUNNER, PROFILER_HandleStep); // reads 20 and 30: 10 of bookkeeping
    EXPECT_EQ(P().BookkeepingTime(), 10u);
    P().Pop();      // reads 40
    P().EndFrame(); // reads 50

    EXPECT_EQ(P().Nodes()[1].totalTime, 10u); // 40 - 20, less the push's own 10
    EXPECT_EQ(P().TotalFrameTime(), 30u);     // 50 - 10, less the 10 of bookkeeping
}

TEST_F(ProfilerTest, EndFrameAppendsTheFrameLogRecord)
{
    StartEnabled();
    P().BeginFrame();
    P().PushFrameNode();
    Timed(PROFILER_KIND_RUNNER, PROFILER_HandleStep, 300);
    m_clock.Advance(100);
    P().PopFrameNode();
    m_clock.Advance(50);
    P().EndFrame();

    // After the three leading values comes one triple per node: id, time in this frame, links. Ids
    // here are decimal, kind times 100000 plus marker, so 6 and 4 give 600004, unlike the
    // bit-packed node key. Links hold the next sibling in the high 16 bits and the first child in
    // the low 16, with 0xFFFF for none. The frame time is 300 + 100 + 50 = 450, and the last 50
    // lies outside the step.
    const std::vector<uint32_t> expected = {
        450,    400, 3,           // frame time, last step time, node count
        0,      0,   0xFFFF0001u, // root: first child 1, no sibling
        600021, 400, 0xFFFF0002u, // [DoAStep]
        600004, 300, 0xFFFFFFFFu, // [HandleStep]
    };
    EXPECT_EQ(P().FrameLog(), expected);
    // Per-frame times return to zero once they are logged, so the next record starts fresh while
    // the totals go on growing.
    for (const ProfilerNode& node : P().Nodes()) EXPECT_EQ(node.frameTime, 0u);
    EXPECT_EQ(P().LastStepTime(), 400u);
    EXPECT_EQ(P().TotalStepTime(), 400u);
}

TEST_F(ProfilerTest, OnlyEnabledUnpausedFramesAreActiveAndCounted)
{
    P().Start(nullptr, 0);
    P().BeginFrame();
    EXPECT_FALSE(Profiler_IsActive());
    P().EndFrame();
    EXPECT_EQ(P().FrameCount(), 0u);

    P().SetEnabled(true);
    P().BeginFrame();
    EXPECT_TRUE(Profiler_IsActive());
    // Pausing takes effect in the middle of a frame, and the frame then ends uncounted even though
    // it began active.
    P().SetPaused(true);
    EXPECT_FALSE(Profiler_IsActive());
    P().EndFrame();
    EXPECT_EQ(P().FrameCount(), 0u);

    P().SetPaused(false);
    P().BeginFrame();
    EXPECT_TRUE(Profiler_IsActive());
    P().SetEnabled(false);
    EXPECT_FALSE(Profiler_IsActive());
    P().EndFrame();

    P().SetEnabled(true);
    P().BeginFrame();
    P().EndFrame();
    EXPECT_FALSE(Profiler_IsActive());
    // Of the four frames begun, the disabled, the paused and the switched-off one are left out;
    // the last one, active from start to end, is counted.
    EXPECT_EQ(P().FrameCount(), 1u);
}

TEST_F(ProfilerTest, ElapsedTimeRunsBetweenFrameStarts)
{
    StartEnabled();
    P().BeginFrame();
    P().EndFrame();
    // The first frame has no earlier start to measure from and adds nothing. The second begins
    // 16000 microseconds after it, and that gap is the whole total.
    m_clock.Advance(16000);
    P().BeginFrame();
    P().EndFrame();
    EXPECT_EQ(P().TotalElapsedTime(), 16000u);
}

TEST_F(ProfilerTest, ScopePopsWhenAnExceptionUnwindsIt)
{
    StartEnabled();
    P().BeginFrame();
    try {
        ProfilerScope scope(PROFILER_KIND_CODE, 7);
        m_clock.Advance(25);
        throw std::runtime_error("script error");
    } catch (const std::runtime_error&) {}
    // Unwinding runs the scope's destructor before the handler is entered, so the stack is already
    // balanced here and the 25 microseconds are charged as on a normal exit.
    EXPECT_EQ(P().StackDepth(), 0);
    EXPECT_EQ(P().CurrentNode(), 0);
    ASSERT_EQ(P().Nodes().size(), 2u);
    EXPECT_EQ(P().Nodes()[1].calls, 1u);
    EXPECT_EQ(P().Nodes()[1].totalTime, 25u);
    P().EndFrame();
}

TEST_F(ProfilerTest, ScopesDoNothingWhileInactive)
{
    StartEnabled();
    {
        ProfilerScope scope(PROFILER_KIND_CODE, 7);
    }          // no frame begun
    // Must be ignored and not take the depth below zero, since a scope may close when its push was
    // never recorded.
    P().Pop(); // a pop without a push
    EXPECT_EQ(P().Nodes().size(), 1u);
    EXPECT_EQ(P().StackDepth(), 0);
}

class ProfilerDumpTest : public ProfilerTest {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        m_dir = fs::temp_directory_path() / ("profiler_test_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        m_path = (m_dir / "profile.txt").string();
    }
    void TearDown() override
    {
        // With an error code, remove_all reports a failed cleanup there instead of throwing out of
        // TearDown.
        std::error_code error;
        fs::remove_all(m_dir, error);
    }
    // One frame: the step holds HandleStep (with HandleCollision inside it) and another
    // HandleCollision; an unnamed code object runs outside the step. 1 ms in all.
    void ProfileOneFrame()
    {
        P().BeginFrame();
        P().PushFrameNode();
        {
            ProfilerScope step(PROFILER_KIND_RUNNER, PROFILER_HandleStep);
            m_clock.Advance(300);
            Timed(PROFILER_KIND_RUNNER, PROFILER_HandleCollision, 200);
        }
        Timed(PROFILER_KIND_RUNNER, PROFILER_HandleCollision, 100);
        P().PopFrameNode();
        Timed(PROFILER_KIND_CODE, kUnnamedCode, 50);
        m_clock.Advance(350);
        P().EndFrame();
    }

    fs::path m_dir;
    std::string m_path;
    // Declared before the redirect that points at it, so it is still alive when the redirect is
    // destroyed.
    TErrStreamConsole m_debug;
    ConsoleRedirect m_redirect{g_DebugConsole, &m_debug};
};

TEST_F(ProfilerDumpTest, DumpWritesTheAggregatedProfile)
{
    StartEnabled(m_path.c_str(), 0);
    ProfileOneFrame();
    ProfileOneFrame();
    P().Dump();

    // Times are per key, not per node: HandleCollision takes 200 under HandleStep and 100 directly
    // under the step, giving 0.300 ms a frame over 2 calls, 0.150 each. A parent includes its
    // children, so HandleStep shows 300 + 200 = 0.500 ms. The root has no row.
    const std::string expected =
        GameData_Path() + " (Win32)\n" +
        "Frame Count:                   2\n"
        "Frame total ms:                2\n"
        "Average frame time(ms):        1.00\n"
        "Average step time(ms):         0.60\n"
        "\n"
        "CALL                                               MS/FRAME     MS/CALL      CALLS/FRAME\n"
        "[DoAStep]                                          0.600        0.600        1.000\n"
        "[HandleStep]                                       0.500        0.500        1.000\n"
        "[HandleCollision]                                  0.300        0.150        2.000\n"
        "<?>                                                0.050        0.050        1.000\n";
    EXPECT_EQ(ReadFile(m_path), expected);
    EXPECT_EQ(m_debug.GetText(), "Dumping profile data to " + m_path + "\n");
}

TEST_F(ProfilerDumpTest, NamesComeFromTheBuiltinAndCodeTables)
{
    Function_Add(
        "profiled_builtin", [](RValue*, PTObjectBase*, PTObjectBase*, int, RValue*) {}, 0, 0);
    const uint32_t builtin = uint32_t(Function_FindBuiltin("profiled_builtin"));
    Code_SetCodeChunkPresent(true);
    // Two code objects, of which the second is given a name, so that both the lookup and the
    // fallback for an empty name are covered.
    Code_Add(0, 0);
    Code_Add(1, 0);
    Code_GetByIndex(1)->m_name = "obj_enemy_Step";

    StartEnabled(m_path.c_str(), 0);
    P().BeginFrame();
    Timed(PROFILER_KIND_BUILTIN, builtin, 500);
    Timed(PROFILER_KIND_CODE, 1, 400);
    Timed(PROFILER_KIND_CODE, 0, 300);                             // a code object without a name
    // Function ids start at 0, so the count itself is the first id past the end of the table.
    Timed(PROFILER_KIND_BUILTIN, uint32_t(Function_Count()), 200); // beyond the built-ins
    Timed(PROFILER_KIND_RUNNER, PROFILER_MARKER_COUNT, 100);       // no such marker
    P().EndFrame();
    P().Dump();

    std::istringstream lines(ReadFile(m_path));
    std::string line;
    std::vector<std::string> names;
    // Keeps the rows of the call table: the padded name column makes them longer than 50
    // characters, while the totals lines are shorter. The column heading is just as long and is
    // dropped by its first word. Cutting at the first space works because the names contain none.
    while (std::getline(lines, line))
        if (line.size() > 50 && line.compare(0, 4, "CALL") != 0) names.push_back(line.substr(0, line.find(' ')));
    // The three nameless entries stay three rows, because rows are merged by kind and id and not
    // by the text printed for them.
    EXPECT_EQ(names, (std::vector<std::string>{"profiled_builtin", "obj_enemy_Step", "<?>", "<?>", "<?>"}));
}

TEST_F(ProfilerDumpTest, DumpWithoutFramesPrintsZeroAverages)
{
    // With a frame count of zero the averages must come out as 0.00, not as the result of a
    // division by zero.
    StartEnabled(m_path.c_str(), 0);
    P().Dump();
    const std::string text = ReadFile(m_path);
    EXPECT_NE(text.find("Average frame time(ms):        0.00\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Average step time(ms):         0.00\n"), std::string::npos) << text;
}

TEST_F(ProfilerDumpTest, AFileThatCannotBeOpenedIsReportedAndSkipped)
{
    // The "missing" directory is never created, so opening the file fails whatever rights the test
    // runs with.
    const std::string path = (m_dir / "missing" / "profile.txt").string();
    StartEnabled(path.c_str(), 0);
    ProfileOneFrame();
    P().Dump();
    EXPECT_EQ(m_debug.GetText(), "Dumping profile data to " + path + "\n...FAILED to open file\n");
    // A failed dump leaves the collected figures in place.
    EXPECT_EQ(P().FrameCount(), 1u);
}

TEST_F(ProfilerDumpTest, IntervalDumpsFollowTheClockAndZeroDumpsOnlyAtExit)
{
    StartEnabled(m_path.c_str(), 5);
    ProfileOneFrame(); // records the time
    m_clock.Advance(4'000'000);
    ProfileOneFrame();
    EXPECT_FALSE(fs::exists(m_path));
    // The interval is in seconds: about 4 had passed at the second frame, short of 5, and about 6
    // have passed at the third, which writes the file.
    m_clock.Advance(2'000'000);
    ProfileOneFrame();
    EXPECT_TRUE(fs::exists(m_path));

    // Removed so that the later existence checks speak of the second run alone.
    fs::remove(m_path);
    StartEnabled(m_path.c_str(), 0);
    ProfileOneFrame();
    m_clock.Advance(60'000'000);
    ProfileOneFrame();
    EXPECT_FALSE(fs::exists(m_path));
    P().DumpAtExit();
    EXPECT_TRUE(fs::exists(m_path));
}

TEST_F(ProfilerDumpTest, ABareDumpFileNameLiesInTheSaveArea)
{
    LoadSave_SetDirectories(nullptr, m_dir.c_str());
    P().Start("bare.txt", 0);
    EXPECT_EQ(P().DumpPath(), (m_dir / "bare.txt").string());
    P().Start((m_dir / "given.txt").c_str(), 0);
    EXPECT_EQ(P().DumpPath(), (m_dir / "given.txt").string());
    // The save directory is not part of the fixture, so it is changed here, before TearDown
    // deletes m_dir.
    LoadSave_SetDirectories("", "");
}

// Reads the values Serialise wrote, in order.
class BufferReader {
public:
    // Writing leaves the cursor behind the last value, so reading has to go back to the start. The
    // buffer is held by reference and must outlive the reader.
    explicit BufferReader(Buffer_Standard& buffer) : m_buffer(buffer) { m_buffer.Seek(0, 0); }
    // Each numeric kind is returned as a double, which holds 32-bit integers exactly, so one
    // comparison serves all fields. The checks are of the EXPECT sort because ASSERT needs a
    // function returning void; an unexpected kind is recorded as a failure and yields 0.
    double Next(int type)
    {
        RValue v;
        EXPECT_EQ(m_buffer.Read(type, &v), 0);
        double d = 0;
        switch (v.Kind()) {
        case VALUE_REAL:
            d = v.val;
            break;
        case VALUE_INT32:
            d = v.v32;
            break;
        case VALUE_INT64:
            d = double(v.v64);
            break;
        default:
            ADD_FAILURE() << "unexpected kind " << int(v.Kind());
        }
        return d;
    }

private:
    Buffer_Standard& m_buffer;
};

TEST_F(ProfilerTest, SerialiseBeforeAnyFrameWritesASingleZero)
{
    StartEnabled();
    Buffer_Standard buffer;
    P().Serialise(&buffer);
    EXPECT_EQ(buffer.m_usedSize, 4);
    EXPECT_EQ(BufferReader(buffer).Next(BUFFER_S32), 0);
}

TEST_F(ProfilerTest, SerialiseWritesTotalsNodesAndTheLogThenStartsAgain)
{
    StartEnabled();
    P().BeginFrame();
    P().PushFrameNode();
    m_clock.Advance(2000);
    P().PopFrameNode();
    m_clock.Advance(1000);
    P().EndFrame();

    Buffer_Standard buffer;
    P().Serialise(&buffer);
    BufferReader read(buffer);
    EXPECT_EQ(read.Next(BUFFER_S32), 1);   // frames
    EXPECT_EQ(read.Next(BUFFER_F32), 3.0); // frame ms
    EXPECT_EQ(read.Next(BUFFER_F32), 2.0); // step ms
    EXPECT_EQ(read.Next(BUFFER_F32), 0.0); // elapsed ms
    EXPECT_EQ(read.Next(BUFFER_S32), 2);   // nodes
    // Five fields a node: decimal id, calls, total microseconds, first child, next sibling, with
    // -1 for none. The root has no calls or time of its own.
    const double root[] = {0, 0, 0, 1, -1};
    const double step[] = {600021, 1, 2000, -1, -1};
    for (const double* node : {root, step}) {
        EXPECT_EQ(read.Next(BUFFER_U32), node[0]);
        EXPECT_EQ(read.Next(BUFFER_U32), node[1]);
        EXPECT_EQ(read.Next(BUFFER_U32), node[2]);
        EXPECT_EQ(read.Next(BUFFER_S32), node[3]);
        EXPECT_EQ(read.Next(BUFFER_S32), node[4]);
    }
    EXPECT_EQ(read.Next(BUFFER_U32), 1); // the frame log follows
    const double log[] = {3000, 2000, 2, 0, 0, double(0xFFFF0001u), 600021, 2000, double(0xFFFFFFFFu)};
    for (double entry : log) EXPECT_EQ(read.Next(BUFFER_U32), entry);
    // Nothing may be left unread, which would mean a field was written that this test does not
    // know of.
    EXPECT_EQ(buffer.m_cursor, buffer.m_usedSize);

    EXPECT_EQ(P().FrameCount(), 0u);
    EXPECT_EQ(P().TotalFrameTime(), 0u);
    // The tree is cut back to a new root, so nodes must not be referred to by index across a
    // Serialise.
    EXPECT_EQ(P().Nodes().size(), 1u);
    EXPECT_TRUE(P().FrameLog().empty());
}

TEST_F(ProfilerTest, SerialiseMidFrameWritesASingleZero)
{
    StartEnabled();
    P().BeginFrame();
    P().EndFrame();
    P().BeginFrame();
    Buffer_Standard buffer;
    P().Serialise(&buffer);
    EXPECT_EQ(buffer.m_usedSize, 4);
    P().EndFrame();
    // Refusing to write in the middle of a frame also means not resetting: the frame in progress
    // still ends normally and the earlier one is still counted.
    EXPECT_EQ(P().FrameCount(), 2u);
}

TEST_F(ProfilerTest, FreeClearsEverything)
{
    StartEnabled();
    P().BeginFrame();
    // Freed with a frame still open: the active state must end at once, and even the root goes, so
    // nothing may touch the tree until the next Start.
    P().Free();
    EXPECT_FALSE(P().IsCreated());
    EXPECT_FALSE(Profiler_IsActive());
    EXPECT_TRUE(P().Nodes().empty());
    P().BeginFrame(); // a freed profiler stays inactive
    EXPECT_FALSE(Profiler_IsActive());
}

} // namespace
