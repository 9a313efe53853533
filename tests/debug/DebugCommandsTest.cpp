// The debugger's commands over loopback: dispatch and the batch, status, the picked instance,
// run control (pause, resume, step, restart, quit), the step rule, interpreted code stopping at
// breakpoints and going on when resumed, breakpoints and what addresses they take,
// structs and arrays by handle, data-structure paging and writes, buffer pages, the game data
// sections, and requests that lie about their counts.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DebugClient.h"
#include "core/ArgumentGetters.h"
#include "core/Array.h"
#include "core/DataWatch.h"
#include "core/Members.h"
#include "core/ObjectBase.h"
#include "core/ObjectTable.h"
#include "core/VariableAccess.h"
#include "core/VariableNames.h"
#include "debug/DebugCommands.h"
#include "debug/DebugDumps.h"
#include "debug/DebugQueries.h"
#include "debug/DebugRequest.h"
#include "debug/DebugWatches.h"
#include "core/Error.h"
#include "core/ErrorReport.h"
#include "core/FunctionTable.h"
#include "lib/DsGrid.h"
#include "lib/DsList.h"
#include "lib/DsMap.h"
#include "lib/DsPriority.h"
#include "lib/DsQueue.h"
#include "lib/DsStack.h"
#include "lib/DsTableInternal.h"
#include "runner/data/Code.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/Event.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "runner/world/Timeline.h"
#include "runner/world/FrameClock.h"
#include "vm/VMBuffer.h"
#include "vm/VMExec.h"

namespace {

// Builds the plain number that the tests put into members, lists, grids, stacks and queues. The
// flags are cleared by hand so that the stored value depends on the number alone.
RValue Real(double value)
{
    RValue v;
    v.SetReal(value);
    v.flags = 0;
    return v;
}

// Counts calls of the gameRestart hook. It sits at file scope because the lambda that raises it
// captures nothing; SetUp zeroes it, so a test can compare it with an exact number.
int s_restarts = 0;

// Gives each test a clean debugger: link, command state, handles, hooks and game info are
// process-wide, so whatever a test leaves behind would otherwise show up in the next one.
class DebugCommands : public NetFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes up before the debugger state is reset, and TearDown runs the
        // other way round with the base last, so the debug link is reset while the network fixture
        // still stands.
        NetFixture::SetUp();
        DebugLink_Reset();
        DebugCommands_Reset();
        Debug_ForgetHandles();
        g_GeneralInfo = GeneralInfo{};
        // The tests run as a game of major version 2, whose status answer carries a list of frame
        // samples after the echo. The one test of an older data file sets 1 itself.
        g_GeneralInfo.majorVersion = 2;
        s_restarts = 0;
        // Replaces the real restart by a count, so a restart request can be followed through its
        // pause and breakpoint effects while the test's own code buffers stay alive.
        DebugCommands_Hooks().gameRestart = [] { ++s_restarts; };
    }
    void TearDown() override
    {
        DebugCommands_Reset();
        DebugLink_Reset();
        DebugCommands_Hooks() = DebugCommandHooks{};
        // WireInterpreter fills these hooks for the whole process. Left in place, they would send
        // code run by a later test into this test's stop handling.
        VMExec_DebuggerHooks() = VMDebuggerHooks{};
        g_GeneralInfo = GeneralInfo{};
        // A status request can switch pacing off through its flags, and that is a global setting,
        // so it is put back for whichever test comes next.
        g_FrameClock.pacingOn = true;
        NetFixture::TearDown();
    }
};

// Prepared code that the registry holds: its instruction starts are breakpoint addresses.
struct LiveCode {
    // Copies the words into a byte array that the VMBuffer then owns. The size is passed in bytes,
    // four per word: the five words of SmallProgram make 20.
    explicit LiveCode(std::vector<uint32_t> words)
    {
        auto bytes = std::make_unique<uint8_t[]>(words.size() * 4);
        std::memcpy(bytes.get(), words.data(), words.size() * 4);
        buffer = std::make_unique<VMBuffer>(std::move(bytes), int32_t(words.size() * 4), 0, 0);
        // Without this step the buffer would be mere bytes: preparing it is what makes its
        // instruction starts known, and breakpoint requests are checked against those.
        VMBuffer_Prepare(buffer.get());
    }
    // Turns a byte offset into the absolute address that a breakpoint request carries. The result
    // is good for as long as the buffer lives; a test that wants a stale address takes it before
    // the reset.
    uint64_t At(uint32_t offset) const { return uint64_t(reinterpret_cast<uintptr_t>(buffer->m_code)) + offset; }
    // Reads the word as it stands in memory now, which is the marker while a breakpoint is armed
    // there and the instruction otherwise. The memcpy avoids reading a byte array through a word
    // pointer.
    uint32_t WordAt(uint32_t offset) const
    {
        uint32_t word;
        std::memcpy(&word, buffer->m_code + offset, 4);
        return word;
    }
    // Sole owner of the code: destroying the LiveCode frees the buffer, which is how the tests
    // produce freed code.
    std::unique_ptr<VMBuffer> buffer;
};

// push.i 5; push.d 1.5 (an 8-byte operand at 8); popz: instructions at 0, 4 and 16.
std::vector<uint32_t> SmallProgram()
{
    double real = 1.5;
    // The double is split into two words in memory order, so when LiveCode copies the words out
    // again the eight bytes at offsets 8 to 15 form 1.5. The whole program ends at offset 20.
    uint32_t halves[2];
    std::memcpy(halves, &real, 8);
    return {0x84020005u, 0xC0000000u, halves[0], halves[1], 0x9E000000u};
}

// Makes one entry of a breakpoint request: address, enable (1 sets, 0 clears), the condition's
// size in bytes, then its bytes without a terminator. The caller writes the number of entries in
// front. An entry without a condition takes 8 + 4 + 4 = 16 bytes.
DebugArgs Breakpoint(uint64_t address, uint32_t enable, const std::string& condition = "")
{
    DebugArgs args;
    args.U64(address).U32(enable).U32(uint32_t(condition.size())).Raw(condition);
    return args;
}

// Lists the breakpoints in slot order, not by address, so comparing the result with a vector also
// checks which slot each one took.
std::vector<uint64_t> SetAddresses()
{
    std::vector<uint64_t> set;
    // Goes over every slot instead of stopping at the first free one, since a clear can leave a
    // gap in the middle of the table.
    for (int32_t i = 0; i < DEBUG_WATCH_ENTRIES; ++i)
        if (DebugWatch_Entries()[i].address != DEBUG_WATCH_FREE) set.push_back(DebugWatch_Entries()[i].address);
    return set;
}

} // namespace

TEST_F(DebugCommands, ABatchOfThePickedInstanceAndTheStatusIsOneAnswer)
{
    DebugClient client = DebugClient::Attach();
    // Queued before the request, so the status part of the batch has one message to deliver; the
    // two arguments are already filled in when it is sent.
    Debug_QueueOutput(kDebugOutputRoom, "Room switch from %s to %s", "rm_a", "rm_b");
    // The batch holds a count and then each command word followed by its own arguments: 15 takes
    // none, 1 takes the echo 77 and the flags 0. The answer repeats each command word before that
    // command's payload.
    DebugReply reply = client.Ask(DEBUG_CMD_BATCH, DebugArgs().S32(2).U32(15).U32(1).U32(77).S32(0));
    EXPECT_EQ(reply.U32(), 2u);
    EXPECT_EQ(reply.U32(), 15u);
    EXPECT_EQ(reply.S32(), -1) << "no instance picked";
    EXPECT_EQ(reply.U32(), 1u);
    EXPECT_EQ(reply.U32(), 0u) << "running";
    EXPECT_EQ(reply.U32(), 77u) << "the echo";
    // The number of frame samples depends on what ran before, so it is read and used to step over
    // the samples. Reading a wrong number here would shift every field after it.
    const uint32_t samples = reply.U32();
    for (uint32_t i = 0; i < samples; ++i) reply.F32();
    reply.S32(); // fps
    reply.U32(); // heap
    reply.U64(); // pools
    // Messages come as a 16-bit count, then for each a 16-bit kind and its text. The captured
    // console text follows the last message.
    ASSERT_EQ(reply.U16(), 1u);
    EXPECT_EQ(reply.U16(), kDebugOutputRoom);
    EXPECT_EQ(reply.Text(), "Room switch from rm_a to rm_b");
    EXPECT_EQ(reply.Text(), "") << "no console text captured";
    EXPECT_EQ(Debug_QueuedOutput(), 0u) << "sent messages are gone";
    EXPECT_TRUE(g_FrameClock.pacingOn);
    // The first argument is the echo and the second the flags; 2 is bit 1. The batch above sent
    // flags 0, after which pacing was still on, so the change comes from this bit.
    client.Ask(DEBUG_CMD_STATUS, DebugArgs().U32(1).S32(2));
    EXPECT_FALSE(g_FrameClock.pacingOn) << "flag bit 1 switches pacing off";
}

TEST_F(DebugCommands, TheStatusSendsEveryQueuedMessageCutTo511Bytes)
{
    DebugClient client = DebugClient::Attach();
    // This message takes the first place in the queue and is longer than the status sends, so one
    // request covers both the cut and the full queue.
    Debug_QueueOutput(kDebugOutputMessage, "%s", std::string(600, 'm').c_str());
    // Queues kDebugOutputCap more messages on top of the long one, which is one more than the
    // queue holds. Ids 1 to 4095 fill the places left and id 4096 is dropped, so the oldest
    // messages are the ones kept.
    for (size_t i = 1; i <= kDebugOutputCap; ++i) Debug_QueueOutput(kDebugOutputSurface, "Free surface (id %zu)", i);
    DebugReply reply = client.Ask(DEBUG_CMD_STATUS, DebugArgs().U32(0).S32(0));
    reply.U32();
    reply.U32();
    const uint32_t samples = reply.U32();
    for (uint32_t i = 0; i < samples; ++i) reply.F32();
    reply.S32();
    reply.U32();
    reply.U64();
    ASSERT_EQ(reply.U16(), kDebugOutputCap);
    EXPECT_EQ(reply.U16(), kDebugOutputMessage);
    EXPECT_EQ(reply.Text(), std::string(511, 'm'));
    // Steps over ids 1 to 4094, leaving the last stored message to be checked below. The bound is
    // the cap minus one because the long message has already been read.
    for (size_t i = 1; i < kDebugOutputCap - 1; ++i) {
        reply.U16();
        reply.Text();
    }
    EXPECT_EQ(reply.U16(), kDebugOutputSurface);
    EXPECT_EQ(reply.Text(), "Free surface (id 4095)") << "the 4,096th message overflowed";
}

TEST_F(DebugCommands, AnOlderDataFileWithoutSamplesAveragesZero)
{
    DebugClient client = DebugClient::Attach();
    g_GeneralInfo.majorVersion = 1;
    // Empties the running sum, so the average is asked for before any frame has been counted. The
    // request that follows must come before anything adds to the sum.
    Debug_ResetFrameRateSum();
    DebugReply reply = client.Ask(DEBUG_CMD_STATUS, DebugArgs().U32(5).S32(0));
    reply.U32();
    EXPECT_EQ(reply.U32(), 5u);
    // Here the average stands directly after the echo, with no sample list in between as there is
    // for major version 2.
    EXPECT_EQ(reply.S32(), 0) << "no division by a count of 0";
}

TEST_F(DebugCommands, UnknownCommandsAreLoggedAndNotAnswered)
{
    DebugClient client = DebugClient::Attach();
    client.Tell(DEBUG_CMD_UNUSED);
    client.Tell(99);
    // The log alone would not show whether an answer was sent as well, so the client also checks
    // that nothing arrives for either command.
    EXPECT_TRUE(client.Quiet());
    EXPECT_NE(m_debug.GetText().find("ProcessDebugPacket called with unknown command 5\n"), std::string::npos);
    EXPECT_NE(m_debug.GetText().find("ProcessDebugPacket called with unknown command 99\n"), std::string::npos);
    // Inside a batch the unknown sub-command's word is written and its payload is empty.
    DebugReply reply = client.Ask(DEBUG_CMD_BATCH, DebugArgs().S32(2).U32(42).U32(15));
    EXPECT_EQ(reply.U32(), 2u);
    // The answer keeps a place for the unknown command, so the client can still match answers to
    // requests. No argument bytes are taken for it: the word 15 right behind 42 is read as the
    // next command.
    EXPECT_EQ(reply.U32(), 42u);
    EXPECT_EQ(reply.U32(), 15u);
    EXPECT_EQ(reply.S32(), -1);
    EXPECT_EQ(reply.Left(), 0u);
    EXPECT_NE(m_debug.GetText().find("Debug_ReadCommand: unknown command 42\n"), std::string::npos);
}

TEST_F(DebugCommands, RunControlPausesStepsAndResumeKeepsTheStepMode)
{
    DebugClient client = DebugClient::Attach();
    client.Tell(DEBUG_CMD_PAUSE);
    EXPECT_TRUE(Debug_IsPaused());
    // A step is a resume with a rule attached: it ends the pause and records the mode, line and
    // depth against which later positions are compared.
    client.Tell(DEBUG_CMD_STEP, DebugArgs().U32(kDebugStepOver));
    EXPECT_FALSE(Debug_IsPaused());
    EXPECT_EQ(Debug_StepMode(), kDebugStepOver);
    // With no code on the stack there is no line to step from, so the starting line is -1 and the
    // depth 0 instead of values left from an earlier step.
    EXPECT_EQ(Debug_StepLine(), -1) << "no code running";
    EXPECT_EQ(Debug_StepDepth(), 0u);
    client.Tell(DEBUG_CMD_PAUSE);
    client.Tell(DEBUG_CMD_RESUME);
    EXPECT_FALSE(Debug_IsPaused());
    EXPECT_EQ(Debug_StepMode(), kDebugStepOver) << "a resume leaves the step mode";
    // Pauses again so that the disconnect below has a pause to lift. Otherwise a game left paused
    // by a vanished debugger would have nobody to resume it.
    client.Tell(DEBUG_CMD_PAUSE);
    client.Close();
    // The server notices the closed socket only while it is serviced, so it is polled. The bound
    // of 200 turns a missed disconnect into a failed check instead of an endless loop.
    for (int i = 0; i < 200 && Debug_IsConnected(); ++i) DebugClient::Service(1);
    EXPECT_FALSE(Debug_IsPaused()) << "a disconnect resumes the game";
}

TEST_F(DebugCommands, BreakpointsTakeOnlyInstructionStartsOfLiveCode)
{
    DebugClient client = DebugClient::Attach();
    LiveCode code(SmallProgram());
    auto freed = std::make_unique<LiveCode>(SmallProgram());
    // Taken while the code is alive, so it was a valid instruction start once. After the reset it
    // must be refused although nothing about the number itself has changed.
    const uint64_t freedAddress = freed->At(4);
    freed.reset();
    DebugArgs args;
    // Six addresses to refuse and two to accept. A refused entry does not end the request: the two
    // good ones come last and are still set.
    args.U32(8);
    // In SmallProgram, 8 is the first byte of the double operand, 2 lies within the first
    // instruction word, and 20 is one past the last instruction, which starts at 16.
    for (const uint64_t address : {uint64_t(0), uint64_t(1), code.At(8), code.At(2), freedAddress, code.At(20)})
        args.Raw(Breakpoint(address, 1).Bytes());
    // Offset 4 is sent before offset 0 on purpose: the expected order shows that slots are filled
    // in the order of the request.
    args.Raw(Breakpoint(code.At(4), 1, "cond").Bytes()).Raw(Breakpoint(code.At(0), 1).Bytes());
    client.Tell(DEBUG_CMD_BREAKPOINTS, args);
    EXPECT_TRUE(Debug_BreakpointsReceived());
    EXPECT_EQ(SetAddresses(), (std::vector<uint64_t>{code.At(4), code.At(0)}))
        << "not 0, 1, inside an operand, misaligned, in freed code or past the end";
    const DebugWatchEntry& first = DebugWatch_Entries()[0];
    // The slot keeps the instruction word it stands for. This copy is what disarming writes back,
    // so it has to be the instruction and not a marker.
    EXPECT_EQ(first.savedWord, 0xC0000000u);
    ASSERT_EQ(first.conditionSize, 4u);
    EXPECT_EQ(std::memcmp(first.condition.get(), "cond", 4), 0);
    // The same address again keeps its first condition; a clear of an unknown address is nothing.
    client.Tell(
        DEBUG_CMD_BREAKPOINTS,
        DebugArgs().U32(2).Raw(Breakpoint(code.At(4), 1, "other").Bytes()).Raw(Breakpoint(code.At(16), 0).Bytes()));
    EXPECT_EQ(std::memcmp(DebugWatch_Entries()[0].condition.get(), "cond", 4), 0);
    // Still two: the repeated address took no second slot, and clearing offset 16, where nothing
    // was set, removed neither of the others.
    EXPECT_EQ(SetAddresses().size(), 2u);
}

TEST_F(DebugCommands, TheMarkerIsArmedBetweenServicesAndARemovedBreakpointGetsItsWordBackFirst)
{
    DebugClient client = DebugClient::Attach();
    LiveCode code(SmallProgram());
    // Markers are written into code only when this is on. The tests that compare code words switch
    // it on first; the others look at the table alone.
    Debug_SetMarkerArming(true);
    client.Tell(DEBUG_CMD_BREAKPOINTS,
                DebugArgs().U32(2).Raw(Breakpoint(code.At(4), 1).Bytes()).Raw(Breakpoint(code.At(16), 1).Bytes()));
    // When the request has been serviced the markers are in the code, while offset 0, which has no
    // breakpoint, keeps its instruction.
    EXPECT_EQ(code.WordAt(4), VM_BREAKPOINT_WORD);
    EXPECT_EQ(code.WordAt(16), VM_BREAKPOINT_WORD);
    EXPECT_EQ(code.WordAt(0), 0x84020005u);
    // Disarming restores the code words but keeps the table, which is why the arming right after
    // it needs no new request.
    Debug_DisarmBreakpoints();
    EXPECT_EQ(code.WordAt(4), 0xC0000000u);
    Debug_ArmBreakpoints();
    // A clear that arrives while armed (as on the Debugger Thread): the word comes back.
    const std::string clear = DebugRequestBytes(DEBUG_CMD_BREAKPOINTS,
                                                DebugArgs().U32(1).Raw(Breakpoint(code.At(4), 0).Bytes()));
    // Hands the packet straight to the dispatcher, past the service that would take the markers
    // out first. The clear must then restore the word itself: once the slot is free, nothing else
    // remembers 0xC0000000.
    ProcessDebugPacket(nullptr, reinterpret_cast<const uint8_t*>(clear.data()), clear.size());
    EXPECT_EQ(code.WordAt(4), 0xC0000000u);
    EXPECT_EQ(SetAddresses(), (std::vector<uint64_t>{code.At(16)}));
    Debug_ResetBreakpoints();
    EXPECT_EQ(code.WordAt(16), 0x9E000000u) << "emptying every slot gives every word back";
}

TEST_F(DebugCommands, ArmedCodeThatIsFreedIsNeverWrittenAgain)
{
    // No client is needed here: the link is started by itself and the breakpoint goes directly
    // into the table.
    DebugLink_Start(0);
    Debug_SetMarkerArming(true);
    auto code = std::make_unique<LiveCode>(SmallProgram());
    ASSERT_TRUE(DebugWatch_Add(code->At(4), 0, nullptr));
    Debug_ArmBreakpoints();
    EXPECT_EQ(code->WordAt(4), VM_BREAKPOINT_WORD);
    // Freed while its marker is in place. From here on a restore through the old address would
    // write into memory that no longer belongs to the code.
    code.reset();
    // The sanitizer would report a write into the freed code.
    Debug_DisarmBreakpoints();
    Debug_ArmBreakpoints();
    // The only breakpoint stood in the freed code, so arming again has nothing to mark and the
    // state stays disarmed.
    EXPECT_FALSE(Debug_BreakpointsArmed());
}

TEST_F(DebugCommands, At255BreakpointsANewAddressWaitsForAFreedSlot)
{
    DebugClient client = DebugClient::Attach();
    // Every word is a one-word popz, so each multiple of 4 is an instruction start and there are
    // enough of them to overfill the table. The code is never run, so the missing pushes do not
    // matter.
    LiveCode code(std::vector<uint32_t>(DEBUG_WATCH_ENTRIES + 1, 0x9E000000u));
    DebugArgs all;
    all.U32(DEBUG_WATCH_ENTRIES);
    for (uint32_t i = 0; i < DEBUG_WATCH_ENTRIES; ++i) all.Raw(Breakpoint(code.At(4 * i), 1).Bytes());
    client.Tell(DEBUG_CMD_BREAKPOINTS, all);
    // The request names one address more than can be used. The surplus is ignored without undoing
    // the 255 set before it.
    EXPECT_EQ(SetAddresses().size(), size_t(DEBUG_WATCH_USABLE));
    EXPECT_EQ(DebugWatch_Find(code.At(4 * DEBUG_WATCH_USABLE)), -1) << "the 256th is ignored";
    // Entries are applied in order, so the clear has to come first: address 9 leaves slot 9, and
    // the new address, the one ignored before, moves into it. Sent the other way round, the add
    // would still find the table full.
    client.Tell(DEBUG_CMD_BREAKPOINTS, DebugArgs()
                                           .U32(2)
                                           .Raw(Breakpoint(code.At(4 * 9), 0).Bytes())
                                           .Raw(Breakpoint(code.At(4 * DEBUG_WATCH_USABLE), 1).Bytes()));
    EXPECT_EQ(DebugWatch_Find(code.At(4 * DEBUG_WATCH_USABLE)), 9) << "the freed slot";
}

TEST_F(DebugCommands, ARestartResumesAndLeavesBreakpointsDisarmedUntilApplied)
{
    DebugClient client = DebugClient::Attach();
    LiveCode code(SmallProgram());
    Debug_SetMarkerArming(true);
    client.Tell(DEBUG_CMD_BREAKPOINTS, DebugArgs().U32(1).Raw(Breakpoint(code.At(0), 1).Bytes()));
    EXPECT_EQ(code.WordAt(0), VM_BREAKPOINT_WORD);
    client.Tell(DEBUG_CMD_PAUSE);
    // Sent while paused: a game held in the paused loop could not get on to its restart, so the
    // request lifts the pause as well as calling the hook.
    client.Tell(DEBUG_CMD_RESTART);
    EXPECT_EQ(s_restarts, 1);
    EXPECT_FALSE(Debug_IsPaused());
    EXPECT_TRUE(Debug_RestartPending());
    // Services normally leave the markers armed. While a restart is pending they must not, since
    // the game's code may be on its way out.
    DebugClient::Service(3);
    EXPECT_EQ(code.WordAt(0), 0x84020005u) << "disarmed while the restart is pending";
    // This call marks the end of the restart. It clears the pending state and puts the markers
    // back, and the breakpoint is still in the table without being sent again.
    Debug_ResetDataWatches();
    EXPECT_FALSE(Debug_RestartPending());
    EXPECT_EQ(code.WordAt(0), VM_BREAKPOINT_WORD);
}

TEST_F(DebugCommands, QuitThenTheDisconnectFreesTheServer)
{
    DebugClient client = DebugClient::Attach();
    client.Tell(DEBUG_CMD_QUIT);
    EXPECT_NE(m_debug.GetText().find("Got Debugger quit command\n"), std::string::npos);
    // Quit is logged and leaves the connection up; the server goes down when the client closes.
    // The loop below services it until that has been noticed, at most 200 times.
    EXPECT_TRUE(DebugLink_Active()) << "the debugger is still there";
    client.Close();
    for (int i = 0; i < 200 && DebugLink_Active(); ++i) DebugClient::Service(1);
    EXPECT_FALSE(DebugLink_Active());
}

TEST_F(DebugCommands, StructsAndArraysGoByHandleAndStaleOrRandomHandlesAreNull)
{
    DebugClient client = DebugClient::Attach();
    PTObjectBase* object = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    // A plain struct, as scripts make them: its shared prototype's toString is not one of its members.
    Members_InstallHooks();
    PTObjectBase_MakePlainObject(object);
    const int32_t hp = Code_Variable_FindOrAdd("debug_hp");
    const RValue seven = Real(7);
    ASSERT_TRUE(Variable_SetValueObject(object, hp, int32_t(0x80000000), &seven));
    // The handle stands for the object in everything the client sees, and it is looked up again on
    // each request instead of being used as a pointer.
    const uint64_t handle = Debug_HandleOf(object);
    EXPECT_NE(handle, uint64_t(reinterpret_cast<uintptr_t>(object))) << "no address leaves the runner";
    RValue array;
    CreateArrayOfReals(&array, 3, 1.0, 2.0, 3.0);
    // Structs and arrays both get their handles from Debug_HandleOf, so a request can name an
    // existing object of the wrong kind. Both requests below try that.
    const uint64_t arrayHandle = Debug_HandleOf(array.pArray);

    DebugReply structs = client.Ask(DEBUG_CMD_STRUCTS,
                                    DebugArgs().U32(4).U64(handle).U64(0x1234).U64(0).U64(arrayHandle));
    EXPECT_EQ(structs.U32(), 4u);
    EXPECT_EQ(structs.U64(), handle);
    // The first 1 says that the handle was found, the second is the number of members. Each member
    // is a name, a type word and a value.
    EXPECT_EQ(structs.U32(), 1u);
    EXPECT_EQ(structs.U32(), 1u) << "one member";
    EXPECT_EQ(structs.Text(), "debug_hp");
    EXPECT_EQ(structs.U32(), uint32_t(VALUE_REAL));
    EXPECT_EQ(structs.F64(), 7.0);
    // A made-up handle, zero and an array's handle are answered alike: the handle repeated, then a
    // 0 and nothing more. The client can therefore go on to the next entry without knowing why one
    // failed.
    for (const uint64_t null : {uint64_t(0x1234), uint64_t(0), arrayHandle}) {
        EXPECT_EQ(structs.U64(), null);
        EXPECT_EQ(structs.U32(), 0u);
    }

    DebugReply arrays = client.Ask(DEBUG_CMD_ARRAYS, DebugArgs().U32(2).U64(arrayHandle).S32(0).U64(handle).S32(0));
    EXPECT_EQ(arrays.U32(), 2u);
    EXPECT_EQ(arrays.U64(), arrayHandle);
    // For the array the three words are 3, 0 and 3: three elements, asked for from 0, three sent.
    // The typed values follow.
    EXPECT_EQ(arrays.U32(), 3u);
    EXPECT_EQ(arrays.U32(), 0u);
    EXPECT_EQ(arrays.U32(), 3u);
    for (double expected : {1.0, 2.0, 3.0}) {
        EXPECT_EQ(arrays.U32(), uint32_t(VALUE_REAL));
        EXPECT_EQ(arrays.F64(), expected);
    }
    EXPECT_EQ(arrays.U64(), handle);
    EXPECT_EQ(arrays.U32(), 0u) << "a struct is no array";

    RValue_Free(&array);
    // The array and the struct are released before the last request, so the handle kept from above
    // now refers to nothing. It must give the null form and not lead to freed memory.
    FreeObject(object, false);
    DebugReply stale = client.Ask(DEBUG_CMD_STRUCTS, DebugArgs().U32(1).U64(handle));
    stale.U32();
    EXPECT_EQ(stale.U64(), handle);
    EXPECT_EQ(stale.U32(), 0u) << "a freed struct";
}

TEST_F(DebugCommands, DataStructuresArePagedByTheirStart)
{
    DebugClient client = DebugClient::Attach();
    // The sizes are chosen around the limits: 120 elements are too many to send whole and 30 are
    // not; a grid of 400 cells is still sent whole and one of 420 is not.
    const int32_t list120 = DsListCreate();
    for (int i = 0; i < 120; ++i) {
        const RValue v = Real(i);
        GetDsList(list120)->Add(&v);
    }
    const int32_t list30 = DsListCreate();
    for (int i = 0; i < 30; ++i) {
        const RValue v = Real(i);
        GetDsList(list30)->Add(&v);
    }
    const int32_t grid400 = DsGrid_Table().Create();
    DsGrid_Table().Get(grid400)->SetSize(20, 20);
    const int32_t grid420 = DsGrid_Table().Create();
    DsGrid_Table().Get(grid420)->SetSize(20, 21);
    const int32_t stack = DsStack_Table().Create();
    // Pushed as 1, 2, 3, the stack reads 3, 2, 1 from its top. Starting at 1 skips the 3, so the
    // case below expects a total of 3 and the two values 2 and 1.
    for (double v : {1.0, 2.0, 3.0}) {
        const RValue value = Real(v);
        DsStack_Table().Get(stack)->Push(&value);
    }
    struct Case {
        const char* name;
        uint32_t kind;
        int32_t index;
        // Where the page begins: an element index, or a column for grids. With -1 the whole
        // structure is asked for, and one that is too large answers with its size and no elements.
        int32_t start;
        std::vector<uint32_t> header; // total and n, or grid width, height and columns
        // The first values of the page, not necessarily all of them: list 120 from 100 sends 120 -
        // 100 = 20 elements, of which three are compared.
        std::vector<double> reals;
    } cases[] = {
        {"list of 120 from -1", DEBUG_DS_LIST, list120, -1, {120, 0}, {}},
        {"list of 120 from 100", DEBUG_DS_LIST, list120, 100, {120, 20}, {100, 101, 102}},
        {"list of 30 from 40", DEBUG_DS_LIST, list30, 40, {30, 0}, {}},
        {"list of 30 whole", DEBUG_DS_LIST, list30, -1, {30, 30}, {0, 1, 2}},
        {"grid 20 x 20 whole", DEBUG_DS_GRID, grid400, -1, {20, 20, 20}, {0, 0}},
        {"grid 20 x 21", DEBUG_DS_GRID, grid420, -1, {20, 21, 0}, {}},
        {"grid column 3", DEBUG_DS_GRID, grid400, 3, {20, 20, 1}, {0}},
        {"grid past its last column", DEBUG_DS_GRID, grid400, 20, {20, 20, 0}, {}},
        {"stack from 1", DEBUG_DS_STACK, stack, 1, {3, 2}, {2, 1}},
        {"missing list", DEBUG_DS_LIST, 77, 0, {0xFFFFFFFF}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DebugReply reply = client.Ask(DEBUG_CMD_DS_CONTENTS,
                                      DebugArgs().U32(1).U32(c.kind).U32(uint32_t(c.index)).S32(c.start));
        EXPECT_EQ(reply.U32(), 1u);
        EXPECT_EQ(reply.U32(), c.kind);
        EXPECT_EQ(reply.U32(), uint32_t(c.index));
        // The answer repeats the start that was used, so the -1 for a whole structure comes back
        // as 0.
        EXPECT_EQ(reply.U32(), uint32_t(std::max(c.start, 0)));
        // A missing structure has one header word, 0xFFFFFFFF, where the total would be. A total
        // of 0 would instead mean an existing list that is empty.
        for (const uint32_t word : c.header) EXPECT_EQ(reply.U32(), word);
        for (const double real : c.reals) {
            EXPECT_EQ(reply.U32(), uint32_t(VALUE_REAL));
            EXPECT_EQ(reply.F64(), real);
        }
    }
    // Kinds above 5 add nothing after the entry's three words.
    DebugReply unknown = client.Ask(DEBUG_CMD_DS_CONTENTS, DebugArgs().U32(1).U32(6).U32(0).S32(0));
    // Sixteen bytes are the entry count and the entry's kind, index and start, four bytes each.
    EXPECT_EQ(unknown.Left(), 16u);
}

TEST_F(DebugCommands, DataStructureWritesStayInsideTheirStructures)
{
    DebugClient client = DebugClient::Attach();
    const int32_t queue = DsQueue_Table().Create();
    // Two values, so the valid positions are 0 and 1. The cases try position 2, equal to the
    // length, and position 1, the last one inside.
    for (double v : {1.0, 2.0}) {
        const RValue value = Real(v);
        DsQueue_Table().Get(queue)->Enqueue(&value);
    }
    const int32_t grid = DsGrid_Table().Create();
    // Two columns and three rows, so cell (1, 2) is the last one and (1, 3) lies just below it.
    // For grids the request uses both numbers, column first.
    DsGrid_Table().Get(grid)->SetSize(2, 3);
    const int32_t list = DsListCreate();
    const RValue zero = Real(0);
    GetDsList(list)->Add(&zero);
    const int32_t map = DsMap_Table().Create();
    DsMapAddReal(map, "k", 1);
    struct Case {
        const char* name;
        uint32_t kind;
        int32_t index;
        // For a map this counts entries and is not a key: position 0 is the only entry, \"k\".
        uint32_t position;
        uint32_t second;
        // The word expected in the answer: 1 when the value was stored, 0 when the structure or
        // the position does not exist or the kind is unknown.
        uint32_t written;
    } cases[] = {
        {"queue at its length", DEBUG_DS_QUEUE, queue, 2, 0, 0},
        {"queue after the head", DEBUG_DS_QUEUE, queue, 1, 0, 1},
        {"grid inside", DEBUG_DS_GRID, grid, 1, 2, 1},
        {"grid below", DEBUG_DS_GRID, grid, 1, 3, 0},
        {"list", DEBUG_DS_LIST, list, 0, 0, 1},
        {"list past", DEBUG_DS_LIST, list, 1, 0, 0},
        {"map's first key", DEBUG_DS_MAP, map, 0, 0, 1},
        {"missing stack", DEBUG_DS_STACK, 40, 0, 0, 0},
        {"kind 6", 6, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The value follows the place as a type word and its data, here 0 for a real and then 9.5.
        // Every case sends the same value, so the reads after the loop show where it landed.
        DebugReply reply = client.Ask(
            DEBUG_CMD_SET_DS_ENTRY,
            DebugArgs().U32(c.kind).U32(uint32_t(c.index)).U32(c.position).U32(c.second).U32(0).F64(9.5));
        EXPECT_EQ(reply.U32(), c.written);
    }
    EXPECT_EQ(DsQueue_Table().Get(queue)->At(1)->AsReal(), 9.5);
    // The head still holds 1.0, so position 1 counts from the head and the refused write did not
    // spill onto a neighbour.
    EXPECT_EQ(DsQueue_Table().Get(queue)->At(0)->AsReal(), 1.0);
    EXPECT_EQ(DsGrid_Table().Get(grid)->Cell(1, 2)->AsReal(), 9.5);
    // The key is a string value made for this lookup, so it has to be freed again once the entry
    // has been found.
    RValue key;
    RValue_SetString(&key, "k");
    EXPECT_EQ(GetDsMapByIndex(map)->Find(&key)->AsReal(), 9.5);
    RValue_Free(&key);
    // Type 1 is a string, sent with its size. It replaces the real that the loop stored at the
    // same list position, so a write may change the type of an element.
    DebugReply text = client.Ask(DEBUG_CMD_SET_DS_ENTRY,
                                 DebugArgs().U32(DEBUG_DS_LIST).U32(uint32_t(list)).U32(0).U32(0).U32(1).Text("words"));
    EXPECT_EQ(text.U32(), 1u);
    EXPECT_STREQ(GetDsList(list)->GetPtr(0)->AsString(), "words");
}

TEST_F(DebugCommands, BufferPagesAreClampedToTheLastPage)
{
    DebugClient client = DebugClient::Attach();
    const int32_t big = CreateBuffer(3000, 1, 1);
    // Each byte is the low eight bits of its own offset, so the first byte of a page tells whether
    // the page was taken from the right place.
    for (int i = 0; i < 3000; ++i) GetIBuffer(big)->m_data[i] = uint8_t(i);
    const int32_t empty = CreateBuffer(0, 1, 1);
    // Three pairs of buffer and page: a page past the end, an empty buffer and a buffer that does
    // not exist.
    DebugReply reply = client.Ask(DEBUG_CMD_BUFFER_PAGES,
                                  DebugArgs().S32(3).S32(big).U32(5).S32(empty).U32(0).S32(999).U32(0));
    EXPECT_EQ(reply.U32(), 3u);
    EXPECT_EQ(reply.U32(), uint32_t(big));
    EXPECT_EQ(reply.U32(), 3000u);
    reply.U32(); // kind
    reply.U32(); // alignment
    reply.U32(); // cursor
    // Page 5 lies past the end, so the last page is sent instead. It starts at 2048 and holds the
    // remaining 3000 - 2048 = 952 bytes.
    EXPECT_EQ(reply.U32(), 2048u);
    ASSERT_EQ(reply.U32(), 952u);
    const std::string bytes = reply.Bytes(952);
    EXPECT_EQ(uint8_t(bytes[0]), uint8_t(2048));
    EXPECT_EQ(reply.U32(), uint32_t(empty));
    // An empty buffer still gets its full header, with size, start and byte count all 0. The case
    // matters because the last byte's offset would be size - 1 = -1.
    EXPECT_EQ(reply.U32(), 0u);
    reply.U32();
    reply.U32();
    reply.U32();
    EXPECT_EQ(reply.U32(), 0u) << "rounding -1 down gives 0";
    EXPECT_EQ(reply.U32(), 0u);
    EXPECT_EQ(reply.U32(), 999u);
    // For a missing buffer this one word stands where the size would be, and no further header
    // words follow.
    EXPECT_EQ(reply.U32(), 0xFFFFFFFFu);
    EXPECT_EQ(reply.Left(), 0u);
}

TEST_F(DebugCommands, CountsLargerThanTheRequestChangeNothing)
{
    DebugClient client = DebugClient::Attach();
    LiveCode code(SmallProgram());
    // 1,000 breakpoints announced, one sent.
    client.Tell(DEBUG_CMD_BREAKPOINTS, DebugArgs().U32(1000).Raw(Breakpoint(code.At(0), 1).Bytes()));
    // The one entry that did arrive is complete and valid, yet it is not set: the count is checked
    // against the bytes received before any entry is applied.
    EXPECT_TRUE(SetAddresses().empty());
    // A condition size past the end.
    client.Tell(DEBUG_CMD_BREAKPOINTS, DebugArgs().U32(1).U64(code.At(0)).U32(1).U32(0xFFFFFF00u));
    // A size this close to the top of 32 bits would wrap if it were added to a position, so it has
    // to be compared with the bytes that are left.
    EXPECT_TRUE(SetAddresses().empty());
    struct Case {
        const char* name;
        uint32_t command;
        DebugArgs args;
        // Bytes in the answer after its header. Even a refused request is answered, with 0 bytes,
        // so a client waiting for it does not hang. The batch of one gives 12: the count, the
        // command word 15 and the picked instance.
        size_t payload;
    } cases[] = {
        {"structs", DEBUG_CMD_STRUCTS, DebugArgs().U32(0x7FFFFFFF).U64(0), 0},
        {"ds contents", DEBUG_CMD_DS_CONTENTS, DebugArgs().U32(500000), 0},
        {"buffer pages", DEBUG_CMD_BUFFER_PAGES, DebugArgs().S32(-1), 0},
        {"a text past the end", DEBUG_CMD_SET_DS_ENTRY, DebugArgs().U32(0).U32(0).U32(0).U32(0).U32(1).U32(100), 0},
        {"a batch that runs out", DEBUG_CMD_BATCH, DebugArgs().S32(1).U32(15), 4 + 4 + 4},
        {"a batch of more than it holds", DEBUG_CMD_BATCH, DebugArgs().S32(100).U32(15), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DebugReply reply = client.Ask(c.command, c.args);
        EXPECT_EQ(reply.Left(), c.payload);
    }
}

TEST_F(DebugCommands, TheGameDataAnswerOpensEachSectionWithItsTag)
{
    // An object with a native event and a bytecode event (its code in a live buffer).
    LiveCode bytecode(SmallProgram());
    const int32_t index = Object_Add();
    // The answer is compared with exactly one object at index 0, so the object table has to be
    // empty when the test starts.
    ASSERT_EQ(index, 0);
    CObject* object = Object_Find(index);
    object->SetName("obj_probe");
    object->m_spriteIndex = 3;
    object->m_depth = -10;
    // Gets no buffer, which is how the answer tells native code: its event is listed with address
    // 0, so there is no place for a breakpoint in it.
    auto native = std::make_unique<CCode>(5, 0);
    native->m_name = "twl_Object_obj_probe_Create_0";
    auto interpreted = std::make_unique<CCode>(6, 0);
    interpreted->m_name = "twl_Object_obj_probe_Step_2";
    // Borrowed from the LiveCode, which keeps owning it. That one is declared before the object is
    // made and outlives the call that frees all objects.
    interpreted->m_buffer = bytecode.buffer.get();
    // The two numbers are the event's type and subtype. The answer groups events by type, so this
    // one appears under type 0 and the next one, subtype 2, under type 3.
    object->AddOwnEvent(0, 0, std::make_unique<CEvent>(std::move(native), 0));
    object->AddOwnEvent(3, 2, std::make_unique<CEvent>(std::move(interpreted), 0));
    // A timeline with a moment at step 30 that runs a script the game does not have.
    const int32_t timeline = TimeLine_Add();
    TimeLine_GetByIndex(timeline)->AddMoment(30, 4);

    DebugClient client = DebugClient::Attach();
    DebugReply reply = client.Ask(DEBUG_CMD_GAME_DATA);
    EXPECT_EQ(reply.Bytes(4), "_REV");
    EXPECT_EQ(reply.U32(), 17u);
    EXPECT_EQ(reply.U32(), 0u) << "the platform type";
    EXPECT_EQ(reply.Bytes(4), "EDOC");
    // The code table holds whatever the process has registered, so the entries are read past
    // without being compared.
    const uint32_t codes = reply.U32();
    for (uint32_t i = 0; i < codes; ++i) {
        reply.U32();
        reply.Text();
    }
    EXPECT_EQ(reply.Bytes(4), "_JBO");
    ASSERT_EQ(reply.U32(), 1u);
    EXPECT_EQ(reply.U32(), 0u) << "object index";
    reply.U32(); // flags
    EXPECT_EQ(reply.U32(), 3u);
    EXPECT_EQ(reply.S32(), -1) << "mask";
    EXPECT_EQ(reply.S32(), -10) << "depth";
    EXPECT_EQ(reply.S32(), -1) << "parent";
    EXPECT_EQ(reply.Text(), "obj_probe");
    // All 15 event types are present, empty ones as a bare count of 0. The type itself is not
    // sent; it follows from the position.
    for (uint32_t type = 0; type < 15; ++type) {
        SCOPED_TRACE(type);
        const uint32_t events = reply.U32();
        EXPECT_EQ(events, type == 0 || type == 3 ? 1u : 0u);
        for (uint32_t e = 0; e < events; ++e) {
            EXPECT_EQ(reply.U32(), type == 0 ? 0u : 2u) << "subtype";
            EXPECT_EQ(reply.U32(), type == 0 ? 5u : 6u) << "code index";
            // For bytecode this is the address of its first instruction. The debugger adds an
            // offset to it to get the address of a breakpoint.
            EXPECT_EQ(reply.U64(), type == 0 ? 0u : bytecode.At(0)) << "native code has address 0";
            EXPECT_EQ(reply.Text(), type == 0 ? "twl_Object_obj_probe_Create_0" : "twl_Object_obj_probe_Step_2");
        }
    }
    EXPECT_EQ(reply.Bytes(4), "TRCS");
    EXPECT_EQ(reply.U32(), 0u);
    EXPECT_EQ(reply.Bytes(4), "CNUF");
    const uint32_t functions = reply.U32();
    EXPECT_GT(functions, 0u) << "the network built-ins";
    for (uint32_t i = 0; i < functions; ++i) reply.Text();
    const int32_t named = reply.S32();
    for (int32_t i = 0; i < named; ++i) {
        reply.S32();
        reply.Text();
    }
    EXPECT_EQ(reply.Bytes(4), "DOCC");
    EXPECT_EQ(reply.U32(), 0u);
    EXPECT_EQ(reply.Bytes(4), "NLMT");
    // Timelines are sent by index up to the last one, so the count is this timeline's index plus
    // one.
    ASSERT_EQ(reply.U32(), uint32_t(timeline + 1));
    for (int32_t i = 0; i < timeline; ++i) {
        reply.Text();
        reply.Bytes(12 * reply.U32() + 0);
    }
    reply.Text(); // the timeline's name
    ASSERT_EQ(reply.U32(), 1u) << "one moment";
    EXPECT_EQ(reply.U32(), 30u) << "its step";
    // The moment names script 4, which does not exist. The moment is still sent, with code index
    // -1 and address 0, so its step is not lost.
    EXPECT_EQ(reply.U32(), 0xFFFFFFFFu) << "a script without code";
    EXPECT_EQ(reply.U64(), 0u);
    EXPECT_EQ(reply.Left(), 0u);
    // Objects and timelines live in global tables that the fixture's TearDown above does not
    // empty, so they are freed here, while the bytecode they point to still exists.
    Object_FreeAll();
    TimeLine_FreeAll();
}

TEST_F(DebugCommands, TheSideFileComesFromTheShell)
{
    DebugClient client = DebugClient::Attach();
    DebugCommands_Hooks().sideFile = [](size_t* size) -> const uint8_t* {
        // Static because the hook hands out a bare pointer that is read after the lambda has
        // returned.
        static const uint8_t kSide[] = {'D', 'B', 'G'};
        *size = sizeof kSide;
        return kSide;
    };
    client.Send(DEBUG_CMD_SIDE_FILE);
    // The raw bytes are read, since this answer lacks the command word by which the other answers
    // are recognised. Eleven is 4 for the magic, 4 for the size and 3 for the file.
    const std::string bytes = client.ReadServiced(11);
    DebugReply reply(bytes);
    EXPECT_EQ(reply.U32(), kDebuggerPacketMagic);
    // The size counts the whole packet with its own header, not just the three bytes of content.
    EXPECT_EQ(reply.U32(), 11u);
    EXPECT_EQ(reply.Bytes(3), "DBG") << "no command word";
}

namespace {

// A plain success: 7 shows up as the value of a watch and, being above one half, makes a condition
// hold.
TWL_BUILTIN(Watch_seven)
{
    result->SetReal(7);
}

// Returns the length of the string it is given, which shows exactly which string was pushed. A
// missing argument gives -1, so it cannot be confused with an empty string, which gives 0.
TWL_BUILTIN(Watch_length)
{
    const char* text = argc > 0 ? PTGetString(args, 0) : nullptr;
    result->SetReal(text != nullptr ? double(std::strlen(text)) : -1.0);
}

// Exactly on the threshold of a condition. Since the rule is above one half, this must not stop
// the code.
TWL_BUILTIN(Watch_half)
{
    result->SetReal(0.5);
}

// Raises an error around a result of 1. Taken at face value that result would make a condition
// hold, so the tests can tell whether the error is respected.
TWL_BUILTIN(Watch_raises)
{
    PTError("watch_raises failed");
    result->SetReal(1);
}

// A watch of one call without arguments: the function's id is patched in at offset 4.
DebugArgs CallProgram(const std::string& function)
{
    DebugArgs program;
    // Eight bytes of code: a call whose low half is the argument count, here 0, and its operand at
    // offset 4. The operand stays 0xFFFFFFFF until the function's id replaces it.
    program.Text("watch").U32(8).U32(0xD9020000u).U32(0xFFFFFFFFu);
    program.U32(0);                              // variable groups
    program.U32(1).Text(function).U32(1).U32(4); // one function place
    program.U32(0).U32(0);                       // strings, string pushes
    return program;
}

} // namespace

TEST_F(DebugCommands, WatchesRunInTheInterpreterAndAnErrorIsUnableToEvaluate)
{
    Function_Add("watch_seven", Watch_seven, 0, 0);
    Function_Add("watch_raises", Watch_raises, 0, 0);
    DebugClient client = DebugClient::Attach();
    DebugArgs args;
    // Five watches, each with an id chosen by the client that comes back in front of its value.
    // The good one is first and the four that fail come after it.
    args.U32(5);
    args.U32(11).Raw(CallProgram("watch_seven").Bytes());
    args.U32(12).Raw(CallProgram("watch_raises").Bytes());
    args.U32(13).Raw(CallProgram("no_such_function").Bytes());
    // A function place past the code's end: the program does not run.
    args.U32(14).Raw(DebugArgs()
                         .Text("w")
                         .U32(4)
                         .U32(0x9E000000u)
                         .U32(0)
                         .U32(1)
                         .Text("watch_seven")
                         .U32(1)
                         .U32(40)
                         .U32(0)
                         .U32(0)
                         .Bytes());
    // A loop: the watch must end, so it is not run.
    args.U32(15).Raw(DebugArgs().Text("w").U32(4).U32(0xB6000000u).U32(0).U32(0).U32(0).U32(0).Bytes());
    DebugReply reply = client.Ask(DEBUG_CMD_WATCHES, args);
    EXPECT_EQ(reply.U32(), 5u);
    EXPECT_EQ(reply.U32(), 11u);
    EXPECT_EQ(reply.U32(), uint32_t(VALUE_REAL));
    EXPECT_EQ(reply.F64(), 7.0);
    // An error raised while running, an unknown function, a place outside the code and a loop all
    // end in the same text. Each program is still read to its end, as the correct ids of the later
    // ones show.
    for (uint32_t id : {12u, 13u, 14u, 15u}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(reply.U32(), id);
        EXPECT_EQ(reply.U32(), uint32_t(VALUE_STRING));
        EXPECT_EQ(reply.Text(), "Unable to evaluate");
    }
    EXPECT_EQ(reply.Left(), 0u);
}

TEST_F(DebugCommands, AWatchPushesItsOwnStringsAndOnlyThose)
{
    // watch_length of string 1 of the program's own table: the push's word (at 0) is patched from
    // its operand's place (4), then conv.s.v and the call, whose id goes at 16.
    const auto program = [](uint32_t index) {
        // The program's table holds two strings, so index 1 is \"hello\" and index 2 is one past
        // the end. Just the index differs between the two watches; the code and its patch places
        // are the same.
        return DebugArgs()
            .Text("w")
            .U32(20)
            .U32(0)
            .U32(index)
            .U32(0x07560000u)
            .U32(0xD9020001u)
            .U32(0xFFFFFFFFu)
            .U32(0)
            .U32(1)
            .Text("watch_length")
            .U32(1)
            .U32(16)
            .U32(2)
            .Text("ignored")
            .Text("hello")
            .U32(1)
            .U32(4);
    };
    Function_Add("watch_length", Watch_length, 1, 0);
    DebugClient client = DebugClient::Attach();
    DebugArgs args;
    // The bad index comes second and must fail by itself. Were it looked up in the game's own
    // strings, it could yield some unrelated text and a plausible length.
    args.U32(2).U32(1).Raw(program(1).Bytes()).U32(2).Raw(program(2).Bytes());
    DebugReply reply = client.Ask(DEBUG_CMD_WATCHES, args);
    EXPECT_EQ(reply.U32(), 2u);
    EXPECT_EQ(reply.U32(), 1u);
    ASSERT_EQ(reply.U32(), uint32_t(VALUE_REAL));
    EXPECT_EQ(reply.F64(), 5.0) << "\"hello\"";
    EXPECT_EQ(reply.U32(), 2u);
    EXPECT_EQ(reply.U32(), uint32_t(VALUE_STRING));
    EXPECT_EQ(reply.Text(), "Unable to evaluate") << "string 2 is past the program's table";
}

TEST_F(DebugCommands, AConditionStopsOnlyWhenItEvaluatesAboveOneHalf)
{
    Function_Add("watch_seven", Watch_seven, 0, 0);
    Function_Add("watch_raises", Watch_raises, 0, 0);
    // A condition's function place names the instruction word: the id goes 4 bytes on.
    const auto condition = [](const char* function) {
        // Made of the same parts as a watch, but handed over as bare bytes without a packet
        // header, the way a breakpoint slot keeps its condition.
        const std::string bytes = DebugArgs()
                                      .Text("c")
                                      .U32(8)
                                      .U32(0xD9020000u)
                                      .U32(0)
                                      .U32(0)
                                      .U32(1)
                                      .Text(function)
                                      .U32(1)
                                      .U32(0)
                                      .U32(0)
                                      .U32(0)
                                      .Bytes();
        return Debug_ConditionHolds(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()));
    };
    EXPECT_TRUE(condition("watch_seven"));
    EXPECT_FALSE(condition("watch_raises")) << "a condition that raises does not stop";
    // Three bytes are fewer than one whole word. A condition that cannot be read counts as not
    // holding, so the code runs on.
    EXPECT_FALSE(Debug_ConditionHolds(reinterpret_cast<const uint8_t*>("\1\0\0"), 3)) << "cut short";
}

TEST(DebugStepRule, StepsEndAsTheirModeSays)
{
    static const char kScript[] = "a\nb\nc";
    static const char kCalled[] = "x\ny";
    const DebugStepPoint from{2, kScript, 3};
    struct Case {
        const char* name;
        int32_t mode;
        DebugStepPoint at;
        // Stepping in ends at another line or another script with a source text. Stepping over
        // needs a new line at the same depth, or a shallower depth. Stepping out needs a shallower
        // depth in other code, so returning from a recursive call into the same script goes on.
        bool ends;
    } cases[] = {
        {"into: the next line of the same code", kDebugStepInto, {3, kScript, 3}, true},
        {"into: the same line goes on", kDebugStepInto, {2, kScript, 3}, false},
        {"into: a called script", kDebugStepInto, {1, kCalled, 4}, true},
        {"into: code without a source text", kDebugStepInto, {-1, nullptr, 4}, false},
        {"over: a called script deeper down", kDebugStepOver, {1, kCalled, 4}, false},
        {"over: the next line", kDebugStepOver, {3, kScript, 3}, true},
        {"over: back in the caller", kDebugStepOver, {7, kCalled, 2}, true},
        {"out: the same code, another line", kDebugStepOut, {3, kScript, 3}, false},
        {"out: the same code, shallower", kDebugStepOut, {3, kScript, 2}, false},
        {"out: the caller", kDebugStepOut, {7, kCalled, 2}, true},
        {"out: a callee deeper down", kDebugStepOut, {1, kCalled, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Debug_StepEndsAt(c.mode, from, c.at), c.ends);
    }
}

namespace {

// Set when a stop begins and cleared by the first poll of the paused loop, so each stop is
// recorded and answered once however often the loop runs.
bool s_stopBegun = false;

// The interpreter's side as the shell wires it.
void WireInterpreter()
{
    VMDebuggerHooks& hooks = VMExec_DebuggerHooks();
    hooks.attached = Debug_InterpreterAttached;
    hooks.service = Debug_InterpreterService;
    hooks.stepStops = Debug_StepStops;
    // The flag must be set before Debug_StopAt, which runs the paused loop and comes back when the
    // game has been resumed. Set afterwards, the loop would find nothing to answer and would wait
    // for good.
    hooks.stop = [](VMExecContext* context, uint64_t address, bool step) {
        s_stopBegun = true;
        Debug_StopAt(context, address, step);
    };
    // The instruction under a marker can only run with its word restored, so the interpreter calls
    // this to put the markers back afterwards.
    hooks.rearm = Debug_ArmBreakpoints;
}

// What the paused loop saw at each stop, and the debugger's answer to it.
struct StopSeen {
    // The byte offset of the stopped instruction within its code, or -1 if no code was running;
    // word is then 0.
    int32_t position;
    bool paused;
    uint32_t word;
};
std::vector<StopSeen> s_stops;
// This pointer and the next refer to locals of the running test. They are globals because the
// message hook takes no arguments, and the test sets them before it runs any code.
DebugClient* s_stoppedClient = nullptr;
const LiveCode* s_stoppedCode = nullptr;

// Once a stop: what stands there, then the resume (the loop polls until it arrives).
void ResumeFromThePausedLoop()
{
    // The loop calls this again and again until the resume arrives. Without this check each round
    // would add a record and send another resume, which could then end a later stop.
    if (!s_stopBegun) return;
    s_stopBegun = false;
    const int32_t position = g_VMCurrentContext != nullptr ? g_VMCurrentContext->instructionPosition : -1;
    s_stops.push_back({position, Debug_IsPaused(), position >= 0 ? s_stoppedCode->WordAt(uint32_t(position)) : 0});
    // The request is just sent, not serviced here: this runs inside the paused loop, and the loop
    // itself has to receive the resume.
    s_stoppedClient->Send(DEBUG_CMD_RESUME);
}

} // namespace

TEST_F(DebugCommands, InterpretedCodeStopsAtABreakpointUnlessItsConditionFails)
{
    Function_Add("watch_seven", Watch_seven, 0, 0);
    Function_Add("watch_raises", Watch_raises, 0, 0);
    WireInterpreter();
    DebugClient client = DebugClient::Attach();
    LiveCode code(SmallProgram());
    s_stops.clear();
    s_stopBegun = false;
    s_stoppedClient = &client;
    s_stoppedCode = &code;
    // The paused loop blocks the test's only thread, so the client's part is played from this
    // hook. Without it the first stop would not end.
    DebugCommands_Hooks().processMessages = ResumeFromThePausedLoop;
    Debug_SetMarkerArming(true);
    // A condition's function place names its instruction word: the id goes 4 bytes on.
    const auto condition = [](const char* function) {
        return DebugArgs()
            .Text("c")
            .U32(8)
            .U32(0xD9020000u)
            .U32(0)
            .U32(0)
            .U32(1)
            .Text(function)
            .U32(1)
            .U32(0)
            .U32(0)
            .U32(0);
    };
    // One breakpoint on each instruction of the program, so a single run covers a condition that
    // raises, no condition, and a condition that holds.
    client.Tell(DEBUG_CMD_BREAKPOINTS, DebugArgs()
                                           .U32(3)
                                           .Raw(Breakpoint(code.At(0), 1, condition("watch_raises").Bytes()).Bytes())
                                           .Raw(Breakpoint(code.At(4), 1).Bytes())
                                           .Raw(Breakpoint(code.At(16), 1, condition("watch_seven").Bytes()).Bytes()));
    // Checked before running: without markers in the code there would be no stops, and the failure
    // below would point at the wrong cause.
    ASSERT_EQ(code.WordAt(4), VM_BREAKPOINT_WORD);

    CInstance self(0, 0, 100200, 0, false);
    RValue result;
    RValue_MakeUndefined(&result);
    VM::Exec(code.buffer.get(), 0, "probe", &self, &self, &result, nullptr, 0, nullptr);
    RValue_Free(&result);

    // The first breakpoint's condition raised: no stop; the second has none; the third's holds.
    ASSERT_EQ(s_stops.size(), 2u);
    EXPECT_EQ(s_stops[0].position, 4);
    EXPECT_TRUE(s_stops[0].paused);
    EXPECT_EQ(s_stops[0].word, 0xC0000000u) << "the debugger sees the real instruction while stopped";
    EXPECT_EQ(s_stops[1].position, 16);
    EXPECT_EQ(s_stops[1].word, 0x9E000000u);
    EXPECT_FALSE(Debug_IsPaused()) << "resumed";
    // Every marker is back, including the one at offset 0, where the code passed without stopping.
    // Otherwise a breakpoint would work once and then be gone.
    for (uint32_t at : {0u, 4u, 16u}) EXPECT_EQ(code.WordAt(at), VM_BREAKPOINT_WORD) << "armed again at " << at;
    // Empties the table and restores the first program, so the second run below is about its own
    // two breakpoints.
    Debug_ResetBreakpoints();
    EXPECT_EQ(code.WordAt(4), 0xC0000000u);

    // Conditions of 0.5 (not above it) and of a function the runner does not know: no stop.
    Function_Add("watch_half", Watch_half, 0, 0);
    LiveCode other(SmallProgram());
    // If one of these conditions stopped after all, the hook would read the word from the code
    // that is really running and resume it, and the test would fail on the count instead of
    // hanging.
    s_stoppedCode = &other;
    client.Tell(DEBUG_CMD_BREAKPOINTS,
                DebugArgs()
                    .U32(2)
                    .Raw(Breakpoint(other.At(0), 1, condition("watch_half").Bytes()).Bytes())
                    .Raw(Breakpoint(other.At(16), 1, condition("no_such_function").Bytes()).Bytes()));
    ASSERT_EQ(other.WordAt(16), VM_BREAKPOINT_WORD);
    RValue_MakeUndefined(&result);
    VM::Exec(other.buffer.get(), 0, "probe", &self, &self, &result, nullptr, 0, nullptr);
    RValue_Free(&result);
    // The two stops of the first run are still in the list, so an unchanged size means that the
    // second run added none.
    EXPECT_EQ(s_stops.size(), 2u) << "no stop more";
}

TEST_F(DebugCommands, ProgramFixUpsPatchVariablesFunctionsAndStringPushes)
{
    // Words: 0 push.v with its reference at 4, 8 a word whose next is a string index, 16 a spare.
    const std::string request = DebugRequestBytes(0, DebugArgs()
                                                         .Text("fix")
                                                         .U32(20)
                                                         .U32(0xC0050000u)
                                                         .U32(0xA0000000u)
                                                         .U32(0x12345678u)
                                                         .U32(1)
                                                         .U32(0xEEEEEEEEu)
                                                         .U32(1)
                                                         .Text("debugger_knows_no_such_variable")
                                                         .U32(1)
                                                         .U32(0)
                                                         .U32(0)
                                                         .U32(1)
                                                         .Text("debugger_knows_no_such_function")
                                                         .U32(1)
                                                         .U32(16)
                                                         .U32(2)
                                                         .Text("a")
                                                         .Text("b")
                                                         .U32(1)
                                                         .U32(12));
    // The reader gets the whole packet with its header, which is why the program was wrapped by
    // DebugRequestBytes instead of being passed as bare bytes.
    DebugRequest in(reinterpret_cast<const uint8_t*>(request.data()), request.size());
    DebugProgram program;
    ASSERT_TRUE(Debug_ReadProgram(in, DebugProgramUse::Watch, &program));
    uint32_t words[5];
    // The words are the patched copy inside the program. A variable's place names the instruction
    // and changes the word after it, a string push's place names the index and changes the word
    // before it, and a watch's function place is changed itself.
    std::memcpy(words, program.code.data(), 20);
    // Worked out: -1 cut to 27 bits is 0x07FFFFFF, and with 0xA0000000 this gives 0xA7FFFFFF.
    EXPECT_EQ(words[1], 0xA0000000u | 0x7FFFFFFu) << "an unknown name is id -1: its low 27 bits, the top five kept";
    EXPECT_EQ(words[2], 0xC0070000u) << "the word before a string push's index";
    EXPECT_EQ(words[4], uint32_t(-1)) << "a function place the runner cannot find";
    EXPECT_EQ(program.strings, (std::vector<std::string>{"a", "b"}));
    // Every place lies within the 20 bytes of code. Unknown names do not count against this; they
    // just leave an id of -1 behind.
    EXPECT_TRUE(program.placesInside);
}

TEST_F(DebugCommands, InstancesAreAnsweredByIdWithTheirRecordOrTheNullForm)
{
    DebugClient client = DebugClient::Attach();
    CInstance instance(12.5f, -4.0f, 100123, 7, false);
    instance.m_imageAlpha = 0.5f;
    instance.m_depth = -3;
    const int32_t hp = Code_Variable_FindOrAdd("debug_instance_hp");
    const RValue three = Real(3);
    ASSERT_TRUE(Variable_SetValueObject(&instance, hp, int32_t(0x80000000), &three));
    // Requests find instances through this index by id, so an instance that belongs to no room can
    // be asked for as well.
    InstanceHash_Add(&instance);
    DebugReply reply = client.Ask(DEBUG_CMD_INSTANCES, DebugArgs().U32(3).U32(100123).U32(999).U32(0x80000005u));
    // Taken out as soon as the answer is there and before any check. A failing ASSERT returns from
    // the test at once, and the index would be left pointing at a dead local.
    InstanceHash_Remove(&instance);
    EXPECT_EQ(reply.U32(), 3u);
    EXPECT_EQ(reply.U32(), 100123u);
    ASSERT_EQ(reply.U32(), 1u);
    EXPECT_EQ(reply.U32(), 100123u) << "id";
    EXPECT_EQ(reply.U32(), 7u) << "object_index";
    EXPECT_EQ(reply.F32(), 12.5f);
    EXPECT_EQ(reply.F32(), -4.0f);
    // The record has a fixed layout without field names, so a field is reached by counting: four
    // fields were read and ten are skipped, which makes the next one number 15.
    reply.Bytes(4 * 10); // direction .. sprite_index
    EXPECT_EQ(reply.F32(), 0.5f) << "image_alpha, field 15";
    reply.Bytes(4 * 7 + 4 * 12); // image_angle .. image_yscale, the alarms
    EXPECT_EQ(reply.U32(), 0xFFFFFFFFu) << "no path record";
    reply.Bytes(4 * 6 + 4 * 2 + 4); // path fields, xstart, ystart, persistent
    EXPECT_EQ(reply.F32(), -3.0f) << "depth";
    reply.Bytes(4 * 3 + 4 * 8 + 4 * 18); // visible, mask, solid, bbox, sprite sizes, physics
    EXPECT_EQ(reply.U32(), 0xFFFFFFFFu) << "no timeline";
    reply.Bytes(4 * 4);
    reply.F32(); // layer
    // An undefined value is a type word with no data behind it, so the variable count comes
    // directly after it.
    EXPECT_EQ(reply.U32(), uint32_t(VALUE_UNDEFINED)) << "no sequence instance";
    ASSERT_EQ(reply.U32(), 1u) << "one variable";
    // -1 in place of a variable's number says that its name follows as text.
    EXPECT_EQ(reply.S32(), -1) << "before any game data, by name";
    EXPECT_EQ(reply.Text(), "debug_instance_hp");
    EXPECT_EQ(reply.U32(), uint32_t(VALUE_REAL));
    EXPECT_EQ(reply.F64(), 3.0);
    // Both ids are unknown, and one has its top bit set. Each is repeated with a 0 and no record,
    // and the request's other entries are unaffected.
    for (const uint32_t missing : {999u, 0x80000005u}) {
        EXPECT_EQ(reply.U32(), missing);
        EXPECT_EQ(reply.U32(), 0u);
    }
    EXPECT_EQ(reply.Left(), 0u);
}

TEST_F(DebugCommands, TheOverviewIsShortWhileRunningAndFullWhilePaused)
{
    DebugClient client = DebugClient::Attach();
    // All the sections are asked for, yet a running game sends just the globals, the table counts
    // and the instances.
    DebugReply running = client.Ask(DEBUG_CMD_OVERVIEW, DebugArgs().S32(0x7F));
    EXPECT_EQ(running.U32(), 0u) << "running";
    EXPECT_EQ(running.U32(), 0u) << "no globals";
    // Six counts of data structures. Their values depend on what the process has created so far,
    // so they are stepped over.
    for (int table = 0; table < 6; ++table) running.U32();
    EXPECT_EQ(running.U32(), 0u) << "no room, no instances";
    EXPECT_EQ(running.Left(), 0u);

    client.Tell(DEBUG_CMD_PAUSE);
    Debug_SetPendingError("ERROR in action number 1");
    DebugReply paused = client.Ask(DEBUG_CMD_OVERVIEW, DebugArgs().S32(0x7F));
    EXPECT_EQ(paused.U32(), 1u);
    paused.U32(); // heap
    paused.U64(); // pools
    // All bits set stands for no current address, which cannot be mistaken for the start of real
    // code.
    EXPECT_EQ(paused.U64(), ~uint64_t(0)) << "no code running";
    EXPECT_EQ(paused.U32(), 0u) << "globals";
    EXPECT_EQ(paused.Text(), "") << "console text";
    for (int table = 0; table < 6; ++table) paused.U32();
    EXPECT_EQ(paused.U32(), 0u) << "instances";
    ASSERT_EQ(paused.U32(), 38u) << "render states";
    paused.Bytes(4 * 38);
    // Both counts come first and the two lists after them, with 4 bytes for each page and 8 for
    // each surface.
    const uint32_t pages = paused.U32();
    const uint32_t surfaces = paused.U32();
    paused.Bytes(4 * pages + 8 * surfaces);
    EXPECT_EQ(paused.Text(), "ERROR in action number 1");
    EXPECT_EQ(paused.Left(), 0u);
    // With nothing asked for, the paused answer keeps its layout: the optional sections shrink to
    // a count of 0 and do not vanish, so the error text is found in the same order.
    DebugReply again = client.Ask(DEBUG_CMD_OVERVIEW, DebugArgs().S32(0));
    again.U32();
    again.U32();
    again.U64();
    again.U64();
    again.U32();
    again.Text();
    for (int table = 0; table < 6; ++table) again.U32();
    EXPECT_EQ(again.U32(), 0u);
    EXPECT_EQ(again.U32(), 0u) << "render states off";
    EXPECT_EQ(again.U32(), 0u);
    EXPECT_EQ(again.U32(), 0u);
    // The first overview took the text with it. The client has to keep the text if it wants to
    // show it longer.
    EXPECT_EQ(again.Text(), "") << "the error goes once";
}

// The instance list names every instance of the room, the deactivated ones after the active.
TEST_F(DebugCommands, TheInstanceListHoldsTheRoomsDeactivatedInstancesToo)
{
    DebugClient client = DebugClient::Attach();
    CRoom room;
    auto* awake = new CInstance(0, 0, 100301, 3, false);
    auto* asleep = new CInstance(0, 0, 100302, 4, false);
    room.InsertInstanceByDepth(awake);
    room.InsertInstanceByDepth(asleep);
    asleep->Deactivate();
    // Deactivating takes effect here, when the room moves the instance to its second list. The
    // check that follows makes sure of it, as the test would otherwise see two active instances.
    Run_ProcessActivations(&room);
    ASSERT_EQ(room.m_deactivatedFirst, asleep);
    Run_Room = &room;
    DebugReply reply = client.Ask(DEBUG_CMD_OVERVIEW, DebugArgs().S32(0x1));
    // The room is a local, so the global must not outlive the request. It is cleared before the
    // first check because a failing ASSERT leaves the test early.
    Run_Room = nullptr;
    EXPECT_EQ(reply.U32(), 0u) << "running";
    EXPECT_EQ(reply.U32(), 0u) << "no globals asked for";
    for (int table = 0; table < 6; ++table) reply.U32();
    ASSERT_EQ(reply.U32(), 2u) << "instances";
    // Each entry is the instance's id and its object. The active instance comes first although
    // both went into the same room list at the start.
    EXPECT_EQ(reply.U32(), 100301u);
    EXPECT_EQ(reply.U32(), 3u) << "its object";
    EXPECT_EQ(reply.U32(), 100302u) << "the deactivated one";
    EXPECT_EQ(reply.U32(), 4u);
    EXPECT_EQ(reply.Left(), 0u);
}

TEST_F(DebugCommands, TexturesThatCannotBeReadAnswerMinusOne)
{
    DebugClient client = DebugClient::Attach();
    // No graphics device in this test: neither a page nor a surface can be read; a surface that
    // does not exist cannot either.
    DebugReply reply = client.Ask(DEBUG_CMD_TEXTURE_PIXELS,
                                  DebugArgs().S32(3).U32(0).U32(1).U32(5).U32(0).U32(0xFFFFFFFFu).U32(1));
    EXPECT_EQ(reply.U32(), 3u);
    // A failed read is a single -1 with no size or pixels after it, so each of the three requests
    // keeps its place in the answer.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(reply.S32(), -1);
    EXPECT_EQ(reply.Left(), 0u);
}

TEST_F(DebugCommands, AnErrorWhileADebuggerIsConnectedWaitsForItInsteadOfTheDialog)
{
    ErrorReport_Hooks().debuggerTakesError = Debug_HoldOnError;
    int dialogs = 0;
    static int* s_dialogs = &dialogs;
    ErrorReport_Hooks().showErrorDialog = [](const ErrorDialogRecord&) {
        ++*s_dialogs;
        return 1;
    };
    // The same call without a debugger, to show that the hook steps aside: it is installed,
    // declines, and the dialog is shown once.
    EXPECT_TRUE(ErrorDialog_Format("no debugger: the dialog", false));
    EXPECT_EQ(dialogs, 1);

    DebugClient client = DebugClient::Attach();
    // What the debugger does once the game stops: an overview, then a resume.
    client.SendRaw(DebugRequestBytes(DEBUG_CMD_OVERVIEW, DebugArgs().S32(0)) + DebugRequestBytes(DEBUG_CMD_RESUME));
    NetTest_Wait(20);
    // Returns after the overview has been answered and the resume handled, in that order, which is
    // why the overview still reports a paused game while the check after this one finds it
    // running.
    EXPECT_FALSE(ErrorDialog_Format("ERROR in\naction", false)) << "the debugger took it";
    EXPECT_EQ(dialogs, 1) << "no dialog";
    EXPECT_FALSE(Debug_IsPaused());
    DebugReply overview = client.ReadAnswer(DEBUG_CMD_OVERVIEW);
    EXPECT_EQ(overview.U32(), 1u) << "paused on the error";
    overview.U32();
    overview.U64();
    overview.U64();
    overview.U32();
    overview.Text();
    for (int table = 0; table < 6; ++table) overview.U32();
    overview.U32();
    overview.U32();
    overview.U32();
    overview.U32();
    // The error reaches the debugger with a ruled line of 43 underscores in front and each line
    // feed turned into a carriage return and line feed.
    EXPECT_EQ(overview.Text(), "\r\n" + std::string(43, '_') + "\r\nERROR in\r\naction");
    // The fixture's TearDown above does not reset these hooks. Left set, they would catch the
    // errors of later tests, and the dialog lambda would count into a local that is gone.
    ErrorReport_Hooks().debuggerTakesError = nullptr;
    ErrorReport_Hooks().showErrorDialog = nullptr;
}
