// A debugger attached over loopback to a packed bytecode game that the debug host (the runner
// with a debug server) plays under SDL's offscreen driver: the game data answer section by
// section, a breakpoint at the step event's code stopping the game there, a watch read as the
// stopped code's self, a step, the breakpoint cleared and the game resumed, pause and resume seen
// in the status, the
// instance record of the game's one instance, and the quit request; the game's messages in the
// output view and its console lines captured.

#include <gtest/gtest.h>

#ifdef DEBUG_HOST_PROGRAM

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../DebugClient.h"
#include "core/RValue.h"
#include "debug/DebugCommands.h"

extern char** environ;

namespace {

// The host's port, from the line it writes once its server listens.
int WaitForPort(const std::filesystem::path& log)
{
    for (int i = 0; i < 600; ++i) {
        std::ifstream in(log);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("debug host port ", 0) == 0) return std::atoi(line.c_str() + 16);
        NetTest_Wait(20);
    }
    return 0;
}

class DebugHost : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() / ("debug_host_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir / "data");
        const std::string pack = std::string(DEBUG_PACK_PROGRAM) + " " + DEBUG_GAME_FIXTURE + " -o " +
                                 (m_dir / "game.dat").string() + " >/dev/null";
        ASSERT_EQ(std::system(pack.c_str()), 0);
        const std::string log = (m_dir / "host.log").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "TWL_DEBUG_HOST_PORT=0",
                                        "ASAN_OPTIONS=detect_leaks=0", "XDG_DATA_HOME=" + (m_dir / "data").string()};
        for (char** at = environ; *at != nullptr; ++at)
            if (std::strncmp(*at, "SDL_", 4) != 0 && std::strncmp(*at, "ASAN_OPTIONS=", 13) != 0 &&
                std::strncmp(*at, "XDG_DATA_HOME=", 14) != 0)
                env.emplace_back(*at);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = DEBUG_HOST_PROGRAM;
        std::string gameFlag = "-game";
        std::string game = (m_dir / "game.dat").string();
        char* argv[] = {program.data(), gameFlag.data(), game.data(), nullptr};
        ASSERT_EQ(posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        m_port = WaitForPort(m_dir / "host.log");
        ASSERT_GT(m_port, 0) << "the host never listened";
    }
    void TearDown() override
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    std::string HostLog() const
    {
        std::ifstream in(m_dir / "host.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The status's paused flag, everything else read past.
    static uint32_t PausedFlag(DebugClient& client)
    {
        DebugReply status = client.Ask(DEBUG_CMD_STATUS, DebugArgs().U32(9).S32(0));
        return status.U32();
    }

    // One value as the debugger's values are written: its kind, then what that kind carries.
    static void SkipValue(DebugReply& reply)
    {
        switch (reply.U32() & 0xFFFFFF) {
        case VALUE_REAL:
        case VALUE_BOOL:
            reply.F64();
            return;
        case VALUE_STRING:
            reply.Text();
            return;
        case VALUE_ARRAY:
        case VALUE_PTR:
        case VALUE_INT64:
        case VALUE_REF:
            reply.U64();
            return;
        case VALUE_OBJECT:
            reply.U64();
            reply.S32();
            return;
        case VALUE_INT32:
            reply.S32();
            return;
        default:
            return;
        }
    }
    // A variable list: its count, then per variable its id (or -1 and its name) and value.
    static uint32_t SkipVariables(DebugReply& reply, bool named)
    {
        const uint32_t count = reply.U32();
        for (uint32_t i = 0; i < count; ++i) {
            if (reply.S32() == -1 && named) reply.Text();
            SkipValue(reply);
        }
        return count;
    }
    // The game data answer read as far as the scripts: the step event's code address and the
    // code address of the script named.
    static void ReadCodeAddresses(DebugClient& client, const char* script, uint64_t* stepCode, uint64_t* scriptCode)
    {
        DebugReply data = client.Ask(DEBUG_CMD_GAME_DATA);
        data.Bytes(4);
        data.U32();
        data.U32();
        data.Bytes(4);
        const uint32_t codes = data.U32();
        for (uint32_t i = 0; i < codes; ++i) {
            data.U32();
            data.Text();
        }
        data.Bytes(4);
        const uint32_t objects = data.U32();
        for (uint32_t o = 0; o < objects; ++o) {
            for (int field = 0; field < 6; ++field) data.U32();
            data.Text();
            for (uint32_t type = 0; type < 15; ++type) {
                const uint32_t events = data.U32();
                for (uint32_t e = 0; e < events; ++e) {
                    data.U32();
                    data.U32();
                    const uint64_t address = data.U64();
                    data.Text();
                    if (type == 3) *stepCode = address;
                }
            }
        }
        EXPECT_EQ(data.Bytes(4), "TRCS");
        const uint32_t scripts = data.U32();
        for (uint32_t i = 0; i < scripts; ++i) {
            uint64_t address = 0;
            if (data.U32() != 0xFFFFFFFFu) {
                address = data.U64();
                data.U64();
            }
            if (data.Text() == script) *scriptCode = address;
        }
    }

    // The game stops within a few of its frames.
    static bool PausedSoon(DebugClient& client)
    {
        for (int i = 0; i < 100; ++i) {
            if (PausedFlag(client) == 1) return true;
            NetTest_Wait(20);
        }
        return false;
    }

    std::filesystem::path m_dir;
    pid_t m_pid = 0;
    int m_port = 0;
};

} // namespace

// A runtime error in packed bytecode: the report names the function, the source line the side
// file gives the failing instruction, and that line's text; the run ends with exit code 1.
TEST(DebugHostErrors, ABytecodeRuntimeErrorNamesItsSourceLine)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("debug_host_error_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "data");
    const std::filesystem::path fixture = std::filesystem::path(DEBUG_GAME_FIXTURE).parent_path() / "error_game";
    const std::string pack = std::string(DEBUG_PACK_PROGRAM) + " " + fixture.string() + " -o " +
                             (dir / "game.dat").string() + " >/dev/null";
    ASSERT_EQ(std::system(pack.c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "game.ptdebug")) << "the side file beside the data file";
    const std::string run = "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TWL_DEBUG_HOST_PORT=0 "
                            "ASAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME=" +
                            (dir / "data").string() + " timeout 120 " + DEBUG_HOST_PROGRAM + " -game " +
                            (dir / "game.dat").string() + " >" + (dir / "host.log").string() + " 2>&1";
    const int status = std::system(run.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(dir / "host.log");
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    EXPECT_NE(log.find("DoDiv :: Divide by zero\n at twl_Object_obj_fault_Create_0 (line 2) - var none = one div 0;"),
              std::string::npos)
        << log;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

TEST_F(DebugHost, ADebuggerAttachesToAPackedBytecodeGame)
{
    DebugClient client = DebugClient::Remote(m_port);

    DebugReply data = client.Ask(DEBUG_CMD_GAME_DATA);
    EXPECT_EQ(data.Bytes(4), "_REV");
    EXPECT_EQ(data.U32(), 17u);
    data.U32();
    EXPECT_EQ(data.Bytes(4), "EDOC");
    std::vector<std::string> codeNames;
    const uint32_t codes = data.U32();
    for (uint32_t i = 0; i < codes; ++i) {
        data.U32();
        codeNames.push_back(data.Text());
    }
    std::string listed;
    for (const std::string& name : codeNames) listed += name + " ";
    EXPECT_NE(std::find(codeNames.begin(), codeNames.end(), "twl_Object_obj_probe_Step_0"), codeNames.end()) << listed;
    EXPECT_EQ(data.Bytes(4), "_JBO");
    const uint32_t objects = data.U32();
    uint64_t stepCode = 0;
    bool probeSeen = false;
    for (uint32_t o = 0; o < objects; ++o) {
        data.U32(); // index
        data.U32(); // flags
        data.U32(); // sprite
        data.U32(); // mask
        data.U32(); // depth
        data.U32(); // parent
        const bool probe = data.Text() == "obj_probe";
        probeSeen = probeSeen || probe;
        for (uint32_t type = 0; type < 15; ++type) {
            const uint32_t events = data.U32();
            for (uint32_t e = 0; e < events; ++e) {
                data.U32(); // subtype
                data.U32(); // code index
                const uint64_t address = data.U64();
                data.Text();
                if (probe && type == 3) stepCode = address;
            }
        }
    }
    EXPECT_TRUE(probeSeen);
    EXPECT_NE(stepCode, 0u) << "bytecode has its code's address";
    EXPECT_EQ(data.Bytes(4), "TRCS");
    const uint32_t scripts = data.U32();
    for (uint32_t i = 0; i < scripts; ++i) {
        if (data.U32() != 0xFFFFFFFFu) {
            data.U64();
            data.U64();
        }
        data.Text();
    }
    EXPECT_EQ(data.Bytes(4), "CNUF");
    const uint32_t functions = data.U32();
    for (uint32_t i = 0; i < functions; ++i) data.Text();
    const int32_t variables = data.S32();
    for (int32_t i = 0; i < variables; ++i) {
        data.S32();
        data.Text();
    }
    // The room's placed instance with its own creation code, by its code address and id.
    EXPECT_EQ(data.Bytes(4), "DOCC");
    ASSERT_EQ(data.U32(), 2u) << "two rooms";
    EXPECT_EQ(data.Text(), "rm_probe");
    EXPECT_EQ(data.U32(), 0xFFFFFFFFu) << "no room creation code";
    ASSERT_EQ(data.U32(), 1u);
    data.U32(); // code index
    EXPECT_NE(data.U64(), 0u) << "the creation code's address";
    EXPECT_EQ(data.Text(), "twl_Instance_100001_Creation") << "named from the side file's table";
    EXPECT_EQ(data.U32(), 100001u);
    EXPECT_EQ(data.Text(), "rm_next");
    EXPECT_EQ(data.U32(), 0xFFFFFFFFu);
    EXPECT_EQ(data.U32(), 0u) << "no placed instances";

    // A breakpoint at the step's first instruction stops the game there in its next step.
    client.Tell(DEBUG_CMD_BREAKPOINTS, DebugArgs().U32(1).U64(stepCode).U32(1).U32(0));
    ASSERT_TRUE(PausedSoon(client)) << HostLog();
    // The overview stands at the breakpoint: the step's code at position 0, the probe as self and
    // other; with the texture flag, the pages in use and the surfaces (the application surface).
    DebugReply overview = client.Ask(DEBUG_CMD_OVERVIEW, DebugArgs().S32(0x4));
    EXPECT_EQ(overview.U32(), 1u) << "paused";
    overview.U32(); // heap
    overview.U64(); // pools
    EXPECT_EQ(overview.U64(), stepCode);
    EXPECT_EQ(overview.U32(), 0u) << "position";
    EXPECT_EQ(overview.U32(), 100001u) << "self";
    EXPECT_EQ(overview.U32(), 100001u) << "other";
    EXPECT_EQ(overview.U32(), 0u) << "locals not asked for";
    EXPECT_EQ(overview.U32(), 0u) << "instance record not asked for";
    EXPECT_EQ(overview.U32(), 0xFFFFFFFFu) << "call stack not asked for";
    overview.U32(); // globals
    overview.Text();
    for (int table = 0; table < 6; ++table) overview.U32();
    EXPECT_EQ(overview.U32(), 0u) << "instance list not asked for";
    EXPECT_EQ(overview.U32(), 0u) << "render states not asked for";
    const uint32_t pages = overview.U32();
    const uint32_t surfaces = overview.U32();
    EXPECT_GE(surfaces, 1u) << "the application surface";
    for (uint32_t i = 0; i < pages; ++i) EXPECT_GE(overview.S32(), 0);
    for (uint32_t i = 0; i < surfaces; ++i) {
        EXPECT_GE(overview.S32(), 0) << "surface id";
        EXPECT_GE(overview.S32(), 0) << "its texture page";
    }
    EXPECT_EQ(overview.Text(), "") << "no error";
    EXPECT_EQ(overview.Left(), 0u);
    // A watch runs as the stopped code's self: real(self) is the probe's id.
    DebugArgs watch;
    watch.U32(1).U32(3).Text("real(self)").U32(16).U32(0xD9020000u).U32(0xFFFFFFFFu).U32(0xD9020001u).U32(0xFFFFFFFFu);
    watch.U32(0).U32(2).Text("@@This@@").U32(1).U32(4).Text("real").U32(1).U32(12).U32(0).U32(0);
    DebugReply value = client.Ask(DEBUG_CMD_WATCHES, watch);
    EXPECT_EQ(value.U32(), 1u);
    EXPECT_EQ(value.U32(), 3u);
    EXPECT_EQ(value.U32(), uint32_t(VALUE_REAL));
    EXPECT_EQ(value.F64(), 100001.0);
    // A step into ends on the step's next source line (the side file's line table and text):
    // the call at position 8, before the script it calls has run.
    client.Tell(DEBUG_CMD_STEP, DebugArgs().U32(0));
    ASSERT_TRUE(PausedSoon(client)) << HostLog();
    DebugReply stepped = client.Ask(DEBUG_CMD_OVERVIEW, DebugArgs().S32(0));
    EXPECT_EQ(stepped.U32(), 1u) << "paused";
    stepped.U32(); // heap
    stepped.U64(); // pools
    EXPECT_EQ(stepped.U64(), stepCode);
    EXPECT_EQ(stepped.U32(), 8u) << "line 2's first instruction";
    // Going on, the game stops at the breakpoint in its next step again.
    client.Tell(DEBUG_CMD_RESUME);
    ASSERT_TRUE(PausedSoon(client)) << HostLog();
    // A restart while stopped resumes the game; the breakpoint waits for the restart to be applied
    // and then stops the restarted game's step.
    client.Tell(DEBUG_CMD_RESTART);
    ASSERT_TRUE(PausedSoon(client)) << HostLog();
    // The breakpoint cleared while stopped, the game goes on and stays running.
    client.Tell(DEBUG_CMD_BREAKPOINTS, DebugArgs().U32(1).U64(stepCode).U32(0).U32(0));
    client.Tell(DEBUG_CMD_RESUME);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(PausedFlag(client), 0u);
        NetTest_Wait(20);
    }
    client.Tell(DEBUG_CMD_PAUSE);
    EXPECT_EQ(PausedFlag(client), 1u);
    client.Tell(DEBUG_CMD_RESUME);
    EXPECT_EQ(PausedFlag(client), 0u);

    DebugReply instances = client.Ask(DEBUG_CMD_INSTANCES, DebugArgs().U32(1).U32(100001));
    EXPECT_EQ(instances.U32(), 1u);
    EXPECT_EQ(instances.U32(), 100001u);
    ASSERT_EQ(instances.U32(), 1u) << HostLog();
    EXPECT_EQ(instances.U32(), 100001u);
    EXPECT_EQ(instances.U32(), 0u) << "object_index";
    EXPECT_EQ(instances.F32(), 16.0f);
    EXPECT_EQ(instances.F32(), 24.0f);
    for (int field = 5; field <= 56; ++field) instances.U32();
    // The probe's static body in the room's world: active, not dynamic, at the instance's place.
    EXPECT_EQ(instances.U32(), 1u) << "phy_active";
    EXPECT_EQ(instances.U32(), 0u) << "phy_fixed_rotation";
    for (int field = 59; field <= 63; ++field) EXPECT_EQ(instances.F32(), 0.0f) << field;
    EXPECT_FLOAT_EQ(instances.F32(), 16.0f) << "phy_position_x";
    EXPECT_FLOAT_EQ(instances.F32(), 24.0f) << "phy_position_y";
    EXPECT_EQ(instances.F32(), 0.0f) << "phy_rotation";
    EXPECT_EQ(instances.U32(), 0u) << "phy_bullet";
    EXPECT_FLOAT_EQ(instances.F32(), 16.0f) << "phy_com_x";
    EXPECT_FLOAT_EQ(instances.F32(), 24.0f) << "phy_com_y";
    EXPECT_EQ(instances.U32(), 0u) << "phy_dynamic";
    EXPECT_EQ(instances.U32(), 0u) << "phy_kinematic";

    client.Tell(DEBUG_CMD_QUIT);
    client.Close();
    NetTest_Wait(200);
    const std::string log = HostLog();
    EXPECT_NE(log.find("Debugger connected"), std::string::npos) << log;
    EXPECT_NE(log.find("Got Debugger quit command"), std::string::npos) << log;
    EXPECT_NE(log.find("Killing debug server"), std::string::npos) << "freed once the debugger left";
}

// At a breakpoint in a script the step calls, the overview's locals, instance record and call
// stack: the script's own frame standing, the step's code below it at the call's return position.
TEST_F(DebugHost, TheOverviewAtABreakpointInACalledScriptCarriesItsCaller)
{
    DebugClient client = DebugClient::Remote(m_port);
    uint64_t stepCode = 0;
    uint64_t innerCode = 0;
    ReadCodeAddresses(client, "scr_inner", &stepCode, &innerCode);
    ASSERT_NE(stepCode, 0u);
    ASSERT_NE(innerCode, 0u);
    client.Tell(DEBUG_CMD_BREAKPOINTS, DebugArgs().U32(1).U64(innerCode).U32(1).U32(0));
    ASSERT_TRUE(PausedSoon(client)) << HostLog();
    DebugReply overview = client.Ask(DEBUG_CMD_OVERVIEW, DebugArgs().S32(0x70));
    EXPECT_EQ(overview.U32(), 1u) << "paused";
    overview.U32(); // heap
    overview.U64(); // pools
    EXPECT_EQ(overview.U64(), innerCode) << "the script's code stands";
    EXPECT_EQ(overview.U32(), 0u) << "at its first instruction";
    EXPECT_EQ(overview.U32(), 100001u) << "self";
    EXPECT_EQ(overview.U32(), 100001u) << "other";
    EXPECT_EQ(SkipVariables(overview, false), 0u) << "the script has no locals";
    ASSERT_EQ(overview.U32(), 1u) << "the instance record";
    EXPECT_EQ(overview.U32(), 100001u) << "its id";
    for (int field = 2; field <= 80; ++field) overview.U32();
    SkipValue(overview); // sequence_instance
    SkipVariables(overview, true);
    EXPECT_EQ(overview.U32(), 0u) << "the script's arguments";
    ASSERT_GE(overview.U32(), 1u) << "frames below it";
    EXPECT_EQ(overview.U64(), stepCode) << "the caller";
    EXPECT_EQ(overview.U32(), 16u) << "after its call (push.i, popz.i, call.i and its operand)";
    EXPECT_EQ(overview.U32(), 100001u);
    EXPECT_EQ(overview.U32(), 100001u);
    client.Tell(DEBUG_CMD_BREAKPOINTS, DebugArgs().U32(1).U64(innerCode).U32(0).U32(0));
    client.Tell(DEBUG_CMD_RESUME);
    EXPECT_EQ(PausedFlag(client), 0u);
    client.Tell(DEBUG_CMD_QUIT);
    client.Close();
}

// The game's show_debug_message and its surface reach the output view with their kinds, and the
// console lines (the game's and the link's own) come as the captured text.
TEST_F(DebugHost, TheOutputViewAndTheConsoleTextReachTheDebugger)
{
    DebugClient client = DebugClient::Remote(m_port);
    std::vector<std::pair<uint16_t, std::string>> messages;
    std::string console;
    auto seen = [&](const std::string& head) {
        return std::any_of(messages.begin(), messages.end(),
                           [&](const auto& m) { return m.second.rfind(head, 0) == 0; });
    };
    for (int i = 0; i < 100 && !(seen("Room switch") && console.find("Debugger connected") != std::string::npos); ++i) {
        DebugReply status = client.Ask(DEBUG_CMD_STATUS, DebugArgs().U32(7).S32(0));
        EXPECT_EQ(status.U32(), 0u) << "paused";
        EXPECT_EQ(status.U32(), 7u) << "echo";
        const uint32_t samples = status.U32();
        for (uint32_t s = 0; s < samples; ++s) status.F32();
        status.S32(); // fps
        status.U32(); // heap
        status.U64(); // pools
        const uint16_t count = status.U16();
        for (uint16_t m = 0; m < count; ++m) {
            const uint16_t kind = status.U16();
            messages.emplace_back(kind, status.Text());
        }
        console += status.Text();
        NetTest_Wait(20);
    }
    std::string listed;
    for (const auto& [kind, text] : messages) listed += std::to_string(kind) + " " + text + "\n";
    const auto shown = std::find_if(messages.begin(), messages.end(), [](const auto& m) { return m.first == 1; });
    ASSERT_NE(shown, messages.end()) << listed << console;
    EXPECT_EQ(shown->second, "100001") << "show_debug_message of the instance's id";
    const auto created = std::find_if(messages.begin(), messages.end(),
                                      [](const auto& m) { return m.second.rfind("Create 8x16 surface (id ", 0) == 0; });
    ASSERT_NE(created, messages.end()) << listed;
    EXPECT_EQ(created->first, 4u);
    const std::string id = created->second.substr(std::strlen("Create 8x16 surface (id "));
    EXPECT_TRUE(seen("Free surface (id " + id)) << listed;
    const auto switched = std::find_if(messages.begin(), messages.end(), [](const auto& m) {
        return m.second == "Room switch from rm_probe to rm_next";
    });
    ASSERT_NE(switched, messages.end()) << listed;
    EXPECT_EQ(switched->first, 2u);
    EXPECT_NE(console.find("100001\n"), std::string::npos) << "the game's line";
    EXPECT_NE(console.find("Debugger connected\n"), std::string::npos);
    client.Tell(DEBUG_CMD_QUIT);
    client.Close();
}

#endif
