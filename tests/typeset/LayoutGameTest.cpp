// The layout fixture (fixtures/layout, DejaVu Sans baked by the packer) packed against this
// program's code manifest and started by the runner's own start-up, headless: the log of its six
// texts laid out through the generator's stages 1 to 8 equals the golden file (layout_runner.sh
// plays the same game in the runner program).

#include <string>

#include "TypesetGameTestSupport.h"
#include "runner/shell/MainLoop.h"

namespace {

class LayoutGame : public TypesetGameTest {
protected:
    LayoutGame() : TypesetGameTest("typeset_layout") {}
};

TEST_F(LayoutGame, TheSixTextsLogTheGoldenLayout)
{
    ASSERT_EQ(LoadFixture("layout"), 0) << Errors();
    Run_Start();
    EXPECT_EQ(RunFrames(5), 1) << "the first step ends the game";
    EXPECT_EQ(LinesStartingWith({"layout: ", "Typeset"}), ReadWholeFile(Fixture("layout") / "expected.log"));
    EXPECT_EQ(Errors().find("ERROR"), std::string::npos) << Errors();
}

} // namespace
