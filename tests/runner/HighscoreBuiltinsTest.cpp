// The high-score rows as scripts call them, and draw_highscore's ten rows through the batch's
// flush recorder on the recording back end.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "../core/ValueTestSupport.h"
#include "RecordTestSupport.h"
#include "core/FunctionTable.h"
#include "font/Text.h"
#include "gfx/DrawState.h"
#include "gfx/VertexBatch.h"
#include "lib/Highscore.h"
#include "runner/data/GeneralInfo.h"
#include "runner/builtins/HighscoreBuiltins.h"

namespace {

using TV = TestValue;

// Runs the high-score built-ins by name, first against the table and then through drawing, where a
// flush recorder captures the vertices. SetUp needs the base fixture's device before the pages,
// functions and scores are set up, and TearDown undoes this with the base fixture last. The score
// table, function table and general info are global, so they are reset for the tests that follow.
class HighscoreBuiltins : public RecordedDeviceFixture {
protected:
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        GfxTest_WirePages();
        Code_Function_Free();
        RegisterHighscoreFunctions();
        Highscore_Init();
        GR_Draw_ResetColourState();
        // The built-in default font of current games draws the text.
        g_GeneralInfo.majorVersion = GENERAL_CURRENT_RUNTIME_MAJOR;
    }
    void TearDown() override
    {
        // The recorder points to a vector local to a test, so it is detached before any other
        // teardown step could flush into it.
        GR_VB_SetFlushRecorder(nullptr);
        Text_Shutdown();
        Code_Function_Free();
        Highscore_Init();
        g_GeneralInfo = GeneralInfo{};
        RecordedDeviceFixture::TearDown();
    }

    TV Call(const char* name, std::vector<TV> args) { return CallBuiltinByName(name, args); }
};

TEST_F(HighscoreBuiltins, TheTableAsScriptsSeeIt)
{
    Call("highscore_clear", {});
    Call("highscore_add", {TV::String("ann"), TV::Real(50)});
    Call("highscore_add", {TV::String("bob"), TV::Real(70)});
    // Places count from 1 and the highest score leads, so bob's 70 comes before ann's 50 although
    // it was added later.
    EXPECT_STREQ(Call("highscore_name", {TV::Real(1)}).get()->AsString(), "bob");
    EXPECT_EQ(Call("highscore_value", {TV::Real(2)}).get()->AsReal(), 50.0);
    // An unfilled place within the ten gives the default name; place 11 lies outside the table and
    // gives an empty string.
    EXPECT_STREQ(Call("highscore_name", {TV::Real(3)}).get()->AsString(), kHighscoreDefaultName);
    EXPECT_STREQ(Call("highscore_name", {TV::Real(11)}).get()->AsString(), "");
    EXPECT_EQ(Call("load_info", {TV::String("help.txt")}).get()->AsReal(), 0.0);
}

TEST_F(HighscoreBuiltins, TenRowsATenthOfTheHeightApartInWholePixels)
{
    std::vector<VertexBatchFlushRecord> records;
    // Pushes out vertices still pending before recording starts; the flush after drawing delivers
    // the rows that remain in the batch.
    GR_VB_Flush();
    GR_VB_SetFlushRecorder(&records);
    // Every row alike ("<nobody>" and "0"), so each row writes the same number of vertices.
    Call("draw_highscore", {TV::Real(10), TV::Real(20), TV::Real(200), TV::Real(115)});
    GR_VB_Flush();
    std::vector<float> ys, xs;
    for (const VertexBatchFlushRecord& record : records)
        for (size_t at = 0; at + 24 <= record.vertices.size(); at += 24) {
            // A vertex takes 24 bytes, with x at byte 12 and y at byte 16. memcpy reads the floats
            // because the record is a plain byte buffer.
            float x, y;
            std::memcpy(&x, record.vertices.data() + at + 12, 4);
            std::memcpy(&y, record.vertices.data() + at + 16, 4);
            xs.push_back(x);
            ys.push_back(y);
        }
    ASSERT_FALSE(ys.empty());
    ASSERT_EQ(ys.size() % kHighscorePlaces, 0u);
    // Works only because all rows are drawn alike: the vertices divide evenly, and a row's share
    // starts at row * perRow.
    const size_t perRow = ys.size() / kHighscorePlaces;
    const float firstTop = *std::min_element(ys.begin(), ys.begin() + long(perRow));
    for (size_t row = 0; row < size_t(kHighscorePlaces); ++row) {
        const auto begin = ys.begin() + long(row * perRow);
        // The height is 115 - 20 = 95, a tenth of it 9.5, cut to 9 whole pixels. Row 3 therefore
        // starts 27 below the first and row 9 starts 81 below.
        EXPECT_FLOAT_EQ(*std::min_element(begin, begin + long(perRow)), firstTop + 9.0f * float(row)) << row;
    }
    // The score ends at the right edge; the name starts near the left one.
    EXPECT_LE(*std::max_element(xs.begin(), xs.end()), 200.0f + 1.0f);
    EXPECT_LE(*std::min_element(xs.begin(), xs.end()), 12.0f);
}

} // namespace
