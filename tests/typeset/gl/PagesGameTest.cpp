// The pages fixture (fixtures/pages) packed against this program's code manifest and run by the
// runner's own start-up and frame functions on a fake clock, the window under SDL's offscreen
// driver and GL on llvmpipe: the model's page goes through the batch in frame 1 only, as its
// frozen buffer from frame 2 on, and once the script drops the model and collects, the library's
// collector deletes its buffer. The fixture's lines and the batch's text flushes a frame equal
// the golden file, and the screen saved in frame 3 the fixture's reference (pages_runner.sh plays
// the same game in the runner program).

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "TypesetGlGame.h"
#include "GfxTestSupport.h"
#include "LoaderTestSupport.h"
#include "ScratchSaveArea.h"
#include "draw/VertexBuffer.h"
#include "gfx/VertexBatch.h"
#include "platform/FakeClock.h"
#include "runner/shell/MainLoop.h"
#include "runner/shell/Startup.h"
#include "runner/world/FrameClock.h"
#include "sprite/ReadPNG.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kFrameMicroseconds = 16'667;
constexpr int kFrames = 7;

class PagesGame : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        // The test window holds the video driver for the whole process.
        GfxTest_Window();
    }
    void TearDown() override
    {
        GR_VB_SetFlushRecorder(nullptr);
        if (m_started) Runner_Shutdown();
        LoaderTest::TearDown();
    }

    // The debug lines that begin with "pages: " since the last call.
    std::string NewFixtureLines()
    {
        std::string lines;
        std::istringstream debug(Debug().substr(m_seen));
        m_seen = Debug().size();
        for (std::string line; std::getline(debug, line);)
            if (line.rfind("pages: ", 0) == 0) lines += line + "\n";
        return lines;
    }

    ScratchSaveArea m_scratch{"typeset_pages"};
    // Reads move it a microsecond, so the present's precise wait for the next frame ends.
    FakeClock m_clock{1'000'000, 1};
    ScopedClockSource m_clockSource{m_clock};
    bool m_started = false;
    size_t m_seen = 0;
};

TEST_F(PagesGame, TheFirstFrameBatchesThePageTheNextDrawItFrozenAndTheCollectorDeletesIt)
{
    const fs::path fixture = fs::path(TYPESET_FIXTURES) / "pages";
    ASSERT_NO_FATAL_FAILURE(TypesetGl_StartFixture(fixture, m_scratch.Root() / "game", &m_started)) << Errors();

    std::string log;
    for (int frame = 1; frame <= kFrames && g_RunState == 1; ++frame) {
        std::vector<VertexBatchFlushRecord> flushes;
        GR_VB_SetFlushRecorder(&flushes);
        m_clock.Advance(kFrameMicroseconds);
        RunFrame();
        GR_VB_SetFlushRecorder(nullptr);
        size_t textVertices = 0, textFlushes = 0;
        for (const VertexBatchFlushRecord& flush : flushes)
            if (flush.stride == 44) {
                ++textFlushes;
                textVertices += flush.vertices.size() / 44;
                EXPECT_EQ(flush.vertices.size() % (6 * 44), 0u);
            }
        int frozen = 0;
        for (int32_t i = 0; i < VertexBuffer_Count(); ++i)
            if (const VertexBuffer* buffer = VertexBuffer_Get(i); buffer && buffer->frozen) ++frozen;
        log += NewFixtureLines();
        log += "batch: frame " + std::to_string(frame) + ": " + std::to_string(textVertices) + " text vertices in " +
               std::to_string(textFlushes) + " flushes, " + std::to_string(frozen) + " frozen buffers\n";
    }
    EXPECT_EQ(log, ReadWholeFile(fixture / "expected.log"));

    EXPECT_TRUE(TypesetGl_CompareSavedScreen(m_scratch.SaveArea("typeset_pages") / "frame.png", "reference"));
    EXPECT_EQ(Errors().find("ERROR"), std::string::npos) << Errors();
}

} // namespace
