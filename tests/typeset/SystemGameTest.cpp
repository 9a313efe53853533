// The system fixture (fixtures/system) packed against this program's code manifest and run by the
// runner's own start-up and frame functions for 30 frames, headless, the clock moving 16,667
// microseconds a frame: its log equals the golden file (system_runner.sh plays the same game in
// the runner program). And the runner program's code manifest lists every entry of the library.

#include <set>
#include <string>

#include "ScriptLibraryTestSupport.h"
#include "TypesetGameTestSupport.h"
#include "runner/shell/MainLoop.h"

namespace {

constexpr int kFrames = 30;

class SystemGame : public TypesetGameTest {
protected:
    SystemGame() : TypesetGameTest("typeset_system") {}
};

TEST_F(SystemGame, ThirtyFramesLogTheGoldenLines)
{
    ASSERT_EQ(LoadFixture("system"), 0) << Errors();
    Run_Start();
    EXPECT_EQ(RunFrames(kFrames), kFrames);
    EXPECT_NE(g_RunState, 1) << "the fixture ends the game at its 30th step";
    EXPECT_EQ(LinesStartingWith({"system: ", "Typeset"}), ReadWholeFile(Fixture("system") / "expected.log"));
    EXPECT_EQ(Errors().find("ERROR"), std::string::npos) << Errors();
}

// Every entry of the library (in this program's manifest, which links it too) stands in the
// runner's manifest, with its kind and constructor mark: the packer writes them to SCPT and GLOB of
// every game packed against the runner.
TEST(RunnerManifest, ListsEveryTypesetEntry)
{
    const auto isLibrary = [](const std::string& name) {
        const auto convenience = [&](const char* kind) {
            for (const char* function :
                 {"draw_text_typeset", "string_width_typeset", "string_height_typeset", "draw_text_typeset_ext",
                  "string_width_typeset_ext", "string_height_typeset_ext"})
                if (name == std::string(kind) + function) return true;
            return false;
        };
        return name.find("typeset_test") == std::string::npos &&
               (name.rfind("twl_Script___typeset", 0) == 0 || name.rfind("twl_Script_typeset", 0) == 0 ||
                name.rfind("twl_GlobalScript___typeset", 0) == 0 || name.rfind("twl_GlobalScript_typeset", 0) == 0 ||
                convenience("twl_Script_") || convenience("twl_GlobalScript_"));
    };
    const std::set<std::string> expected = ManifestEntries(TWL_CODE_MANIFEST_PATH, isLibrary);
    EXPECT_EQ(expected.size(), 325u) << "272 scripts, 53 global scripts";
    EXPECT_EQ(ManifestEntries(RUNNER_CODE_MANIFEST, isLibrary), expected);
}

} // namespace
