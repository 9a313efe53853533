// The system fixture (fixtures/system) packed against this program's code manifest and run by the
// runner's own start-up and frame functions for 30 frames, headless, the clock moving 16,667
// microseconds a frame: its log equals the golden file (system_runner.sh plays the same game in
// the runner program). And the runner program's code manifest lists every entry of the library.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "LoaderTestSupport.h"
#include "Pack.h"
#include "platform/FakeClock.h"
#include "runner/data/Session.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Startup.h"
#include "runner/world/FrameClock.h"
#include "script/CodeManifest.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 30;
constexpr int64_t kFrameMicroseconds = 16'667;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string("(missing " + path.string() + ")");
}

class SystemGame : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        char pattern[] = "/tmp/typeset_system_XXXXXX";
        m_root = mkdtemp(pattern);
        const char* data = std::getenv("XDG_DATA_HOME");
        m_oldDataHome = data != nullptr ? data : "";
        m_hadDataHome = data != nullptr;
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        Session_ForgetSaveDirectory();
    }
    void TearDown() override
    {
        Runtime_Reset(); // before the clock goes: the collector's thread reads it
        Session_ForgetSaveDirectory();
        if (m_hadDataHome)
            setenv("XDG_DATA_HOME", m_oldDataHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        fs::remove_all(m_root);
        LoaderTest::TearDown();
    }

    fs::path m_root;
    std::string m_oldDataHome;
    bool m_hadDataHome = false;
    FakeClock m_clock{1'000'000, 0};
    ScopedClockSource m_clockSource{m_clock};
};

TEST_F(SystemGame, ThirtyFramesLogTheGoldenLines)
{
    const fs::path fixture = fs::path(TYPESET_FIXTURES) / "system";
    std::string error;
    PackGame game;
    std::vector<CodeManifestEntry> manifest;
    ASSERT_TRUE(GameDescription_Load((fixture / "game.json").string(), &game, &error)) << error;
    ASSERT_TRUE(Pack_LoadManifest(TWL_CODE_MANIFEST_PATH, &manifest, &error)) << error;
    ASSERT_TRUE(GameDescription_ResolveCode(&game, manifest, &error)) << error;
    const std::vector<uint8_t> image = Pack_Build(game, manifest);
    fs::create_directories(m_root / "game");
    const fs::path dataFile = m_root / "game" / "game.dat";
    std::ofstream(dataFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));

    g_Switches.gamePath = dataFile.string();
    g_Switches.headless = true;
    ASSERT_EQ(Startup_LoadGame(), 0) << Errors();
    Run_Start();
    g_FrameClock.pacingOn = false; // the fake clock moves a frame at a time, nothing waits
    int frames = 0;
    for (; frames < kFrames && g_RunState == 1; ++frames) {
        m_clock.Advance(kFrameMicroseconds);
        RunFrame();
    }
    EXPECT_EQ(frames, kFrames);
    EXPECT_NE(g_RunState, 1) << "the fixture ends the game at its 30th step";

    std::string log;
    std::istringstream debug(Debug());
    for (std::string line; std::getline(debug, line);)
        if (line.rfind("system: ", 0) == 0 || line.rfind("Typeset", 0) == 0) log += line + "\n";
    EXPECT_EQ(log, ReadFile(fixture / "expected.log"));
    EXPECT_EQ(Errors().find("ERROR"), std::string::npos) << Errors();
}

// Every entry of the library (in this program's manifest, which links it too) stands in the
// runner's manifest, with its kind and constructor mark: the packer writes them to SCPT and GLOB of
// every game packed against the runner.
TEST(RunnerManifest, ListsEveryTypesetEntry)
{
    std::vector<CodeManifestEntry> ours;
    std::vector<CodeManifestEntry> runner;
    std::string error;
    ASSERT_TRUE(Pack_LoadManifest(TWL_CODE_MANIFEST_PATH, &ours, &error)) << error;
    ASSERT_TRUE(Pack_LoadManifest(RUNNER_CODE_MANIFEST, &runner, &error)) << error;
    const auto isLibrary = [](const std::string& name) {
        return name.find("typeset_test") == std::string::npos &&
               (name.rfind("twl_Script___typeset", 0) == 0 || name.rfind("twl_Script_typeset", 0) == 0 ||
                name.rfind("twl_GlobalScript___typeset", 0) == 0 || name.rfind("twl_GlobalScript_typeset", 0) == 0);
    };
    const auto key = [](const CodeManifestEntry& entry) {
        return entry.name + " " + std::to_string(int(entry.kind)) + " " + std::to_string(entry.constructor);
    };
    std::set<std::string> expected;
    std::set<std::string> listed;
    for (const CodeManifestEntry& entry : ours)
        if (isLibrary(entry.name)) expected.insert(key(entry));
    for (const CodeManifestEntry& entry : runner)
        if (isLibrary(entry.name)) listed.insert(key(entry));
    EXPECT_EQ(expected.size(), 64u) << "51 scripts, 13 global scripts";
    EXPECT_EQ(listed, expected);
}

} // namespace
