// A message box's text fitted to the screen: wrapped to a width in pixels, cut to a number of
// lines, on a font of fixed widths (10 pixels a character, 20 for one of several bytes).

#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

int FixedWidth(const char*, size_t length)
{
    return length == 1 ? 10 : 20;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

TEST(MessageBoxFit, LinesAreWrappedToTheWidthAndCutToTheLines)
{
    const struct {
        const char* what;
        std::string text;
        int width, lines;
        std::string expected;
    } cases[] = {
        {"a text that fits is kept, its breaks made plain", "ERROR in\r\naction number 1\r\n", 200, 10,
         "ERROR in\naction number 1\n"},
        {"every kind of break is one break", "a\r\nb\n\rc\rd\ne", 100, 10, "a\nb\nc\nd\ne"},
        {"an empty line stays", "a\r\n\r\nb", 100, 10, "a\n\nb"},
        {"a long line breaks at its last space that fits", "of Draw Event (Draw GUI) for object obj_hud", 160, 10,
         "of Draw Event\n(Draw GUI) for\nobject obj_hud"},
        {"a word wider than the box breaks between characters", "twl_Object_obj_hud_Draw_64", 100, 10,
         "twl_Object\n_obj_hud_D\nraw_64"},
        {"a continuation keeps the line's indentation", "    at scr_draw (line 12) - draw_text(x, y)", 200, 10,
         "    at scr_draw\n    (line 12) -\n    draw_text(x, y)"},
        {"a rule is shortened, not wrapped", std::string(92, '#') + "\nend", 300, 10, std::string(30, '#') + "\nend"},
        {"a multi-byte character is never split",
         "ab\xc3\xa9\xc3\xa9"
         "cd",
         50, 10,
         "ab\xc3\xa9\n\xc3\xa9"
         "cd"},
        {"too many lines: the last shown says how many more", "1\n2\n3\n4\n5\n6", 100, 4, "1\n2\n3\n... 3 more lines"},
        {"one line at the least", "1\n2", 100, 0, "... 2 more lines"},
        {"a text that fits keeps its blank lines", "a\n\n\nb\n\n", 100, 6, "a\n\n\nb\n\n"},
        {"too tall: a run of blank lines gives way to one, and none ends the text", "a\n\n\nb\n\n", 100, 5, "a\n\nb"},
        {"too tall still after that", "a\n\n\nb\nc\nd\n\n", 100, 4, "a\n\nb\n... 2 more lines"},
        {"a width below one character still shows each", "abc", 5, 10, "a\nb\nc"},
        {"nothing stays nothing", "", 100, 10, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MessageBox_FitText(c.text, c.width, c.lines, FixedWidth), c.expected);
    }
}

// The "Code Error" dialog's text of an error in a Draw GUI event, on a 640 x 480 screen's room
// for text: no line wider, no more lines than fit, and its first lines as the report wrote them.
TEST(MessageBoxFit, AnErrorReportFitsTheRoomItIsGiven)
{
    std::string report =
        "\r\n___________________________________________\r\n" + std::string(92, '#') +
        "\r\nERROR in\r\naction number 1\r\nof Draw Event (Draw GUI)\r\nfor object obj_hud:\r\n\r\n\r\n"
        "Variable obj_hud.score_text(100012, -2147483648) not set before reading it.\r\n" +
        std::string(92, '#') + "\r\n";
    for (int i = 0; i < 30; ++i)
        report += "twl_Script_scr_deep_" + std::to_string(i) + " (line " + std::to_string(i) + ")\r\n";
    constexpr int kWidth = 576, kLines = 13;
    const std::vector<std::string> lines = Lines(MessageBox_FitText(report, kWidth, kLines, FixedWidth));
    ASSERT_EQ(lines.size(), size_t(kLines));
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        EXPECT_LE(int(line.size()) * 10, kWidth);
    }
    EXPECT_EQ(lines[3], "ERROR in");
    EXPECT_EQ(lines[5], "of Draw Event (Draw GUI)");
    EXPECT_EQ(lines.back().rfind("... ", 0), 0u);
}

} // namespace
