// The fonts fixture (fixtures/fonts, DejaVu Sans baked by the packer) packed against this
// program's code manifest and started by the runner's own start-up, headless: the log of its one
// instance equals the golden file (fonts_runner.sh plays the same game in the runner program).
// The second fixture (fixtures/fonts_msdf), whose MSDF tag stands on a font asset, stops the
// start-up's font sweep with the library's error.

#include <string>

#include "TypesetGameTestSupport.h"
#include "core/Error.h"
#include "runner/shell/MainLoop.h"
#include "script/Value.h"

namespace {

class FontsGame : public TypesetGameTest {
protected:
    FontsGame() : TypesetGameTest("typeset_fonts") {}
};

TEST_F(FontsGame, TheProjectsFontsLogTheGoldenLines)
{
    ASSERT_EQ(LoadFixture("fonts"), 0) << Errors();
    Run_Start();
    EXPECT_EQ(RunFrames(5), 1) << "the first step ends the game";
    EXPECT_EQ(LinesStartingWith({"fonts: ", "Typeset"}), ReadWholeFile(Fixture("fonts") / "expected.log"));
    EXPECT_EQ(Errors().find("ERROR"), std::string::npos) << Errors();
}

TEST_F(FontsGame, AnMsdfTagOnAFontAssetStopsTheSweep)
{
    const std::string text =
        "\"typeset msdf\" tag should only be applied to sprite assets (\"fnt_tagged\" had the tag)";
    std::string message = "(no error)";
    try {
        LoadFixture("fonts_msdf");
    } catch (const PTTWLException& error) {
        message = twl::Value::CopyOf(&error.GetValue()).ToText();
    }
    EXPECT_NE(message.find("Typeset:\n" + text + "\n "), std::string::npos) << message;
    EXPECT_NE(Debug().find("Typeset 8.2.0: " + text + "\n"), std::string::npos) << Debug();
}

} // namespace
