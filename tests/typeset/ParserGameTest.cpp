// The parser fixture (fixtures/parser, DejaVu Sans baked by the packer) packed against this
// program's code manifest and started by the runner's own start-up, headless: the rows its texts
// leave equal the golden file (parser_runner.sh plays the same game in the runner program).

#include <string>

#include "TypesetGameTestSupport.h"
#include "runner/shell/MainLoop.h"

namespace {

class ParserGame : public TypesetGameTest {
protected:
    ParserGame() : TypesetGameTest("typeset_parser") {}
};

TEST_F(ParserGame, TheFixturesTextsLeaveTheGoldenRows)
{
    ASSERT_EQ(LoadFixture("parser"), 0) << Errors();
    Run_Start();
    EXPECT_EQ(RunFrames(5), 1) << "the first step ends the game";
    EXPECT_EQ(LinesStartingWith({"parser: ", "Typeset"}), ReadWholeFile(Fixture("parser") / "expected.log"));
    EXPECT_EQ(Errors().find("ERROR"), std::string::npos) << Errors();
}

} // namespace
