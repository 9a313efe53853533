// The debug overlay and frame profiler on the recording back end: markers past the limit, the
// text's tab stops and unsigned bytes, the rate the line shows, and the tap gestures.

#include <string>
#include <vector>

#include "RecordTestSupport.h"
#include "gfx/DebugDraw.h"
#include "gfx/DebugOverlay.h"
#include "gfx/RenderState.h"
#include "gfx/VertexBatch.h"
#include "platform/FakeClock.h"
#include "runner/data/CommandLine.h"
#include "runner/data/GeneralInfo.h"
#include "sprite/BuiltinImages.h"

namespace {

struct Tap {
    float x, y;
};

class DebugOverlayTest : public RecordedDeviceFixture {
protected:
    void SetUp() override
    {
        RecordedDeviceFixture::SetUp();
        // The previous source is kept so that TearDown can put it back; the fake clock is a member
        // and does not outlive the test.
        m_previousClock = Clock_SetSource(&m_clock);
        DebugOverlay_Reset();
        DebugFont_Free();
        // The switches are global to the program, so their value is saved and each test starts
        // with the overlay off.
        m_savedFlags = g_Switches.debugOverlayFlags;
        g_Switches.debugOverlayFlags = 0;
        // A reference to the overlay's own services: the assignments below take effect at once.
        DebugOverlayServices& services = DebugOverlay_Services();
        services = {};
        services.font = BuiltinImages_DebugFont;
        // A square of 100 pixels makes each cell of the 10 x 10 grid 10 pixels wide, which the tap
        // positions below rely on.
        services.applicationSurfaceSize = [](int32_t* width, int32_t* height) {
            *width = *height = 100;
            return true;
        };
        // The lambda captures nothing, so the position and release state have to be static
        // members.
        services.mouse = [](float* x, float* y, bool* released) {
            *x = s_mouse.x;
            *y = s_mouse.y;
            *released = s_released;
            return true;
        };
    }
    // The services are cleared and the overlay reset before the clock goes back and the base
    // fixture takes its device down.
    void TearDown() override
    {
        DebugFont_Free();
        DebugOverlay_Services() = {};
        DebugOverlay_Reset();
        g_Switches.debugOverlayFlags = m_savedFlags;
        Clock_SetSource(m_previousClock);
        RecordedDeviceFixture::TearDown();
    }

    // One overlay frame with a left release at the tap.
    static void Release(Tap tap)
    {
        s_mouse = tap;
        s_released = true;
        DebugOverlay_Draw();
        // The release lasts for one frame; left set, each later draw would count as another tap.
        s_released = false;
    }
    // The centre of a cell of the 10 x 10 grid over the 100 x 100 surface.
    static Tap Cell(int x, int y) { return {float(x * 10 + 5), float(y * 10 + 5)}; }

    FakeClock m_clock{1'000'000, 0};
    IClockSource* m_previousClock = nullptr;
    uint32_t m_savedFlags = 0;
    // Static, so the values survive from one test to the next; Release sets the position anew
    // before each draw.
    static inline Tap s_mouse{};
    static inline bool s_released = false;
};

TEST_F(DebugOverlayTest, MarkersPastTheLimitAreDroppedWithTheirEnds)
{
    // Without a visible bar the markers would get no times and the end checks would have nothing
    // to compare.
    g_Switches.debugOverlayFlags = kOverlayRate;
    Profiler_BeginFrame();
    Profiler_Begin(0xFF00FF00, "Outer");
    // "Total", "Outer" and 1,028 of these make 1,030, so the last 6 are dropped and 1,022 "Inner"
    // markers are kept.
    for (int i = 0; i < 1028; ++i) Profiler_Begin(0xFF0000FF, "Inner");
    int32_t count = 0;
    // The pointer is kept and read again after later Ends, whose times show through it.
    const ProfileMarker* markers = Profiler_Markers(&count);
    EXPECT_EQ(count, kProfilerMaxMarkers) << "1,030 asked for, 1,024 kept (\"Total\" counted)";
    m_clock.Set(2'000'000);
    // The first 6 Ends match the dropped Begins, and the other 1,022 close the kept "Inner"
    // markers, which leaves "Outer" open.
    for (int i = 0; i < 1028; ++i) Profiler_End();
    EXPECT_EQ(markers[1].end, 0u) << "the dropped Begins' Ends closed nothing outside them";
    EXPECT_EQ(markers[2].end, 2'000'000u);
    Profiler_End();
    EXPECT_EQ(markers[1].end, 2'000'000u);
    EXPECT_STREQ(markers[0].name, "Total");
    EXPECT_EQ(markers[0].end, 0u);
    // This End closes "Total", the only marker still open.
    Profiler_End();
    Profiler_End(); // nothing open: ignored
    EXPECT_EQ(markers[0].end, 2'000'000u);
}

TEST_F(DebugOverlayTest, MarkersAreTimedOnlyWhileTheBarShows)
{
    m_clock.Set(3'000'000);
    // The flags are still 0 from SetUp, so the bar is hidden for the first pair of calls.
    Profiler_BeginFrame();
    Profiler_Begin(0xFF00FF00, "Hidden");
    Profiler_End();
    g_Switches.debugOverlayFlags = kOverlayRate;
    Profiler_Begin(0xFF00FF00, "Shown");
    Profiler_End();
    int32_t count = 0;
    const ProfileMarker* markers = Profiler_Markers(&count);
    // An untimed marker still takes its place in the list, with start and end at 0: "Total",
    // "Hidden", "Shown".
    ASSERT_EQ(count, 3);
    EXPECT_EQ(markers[0].start, 3'000'000u) << "\"Total\" is always timed";
    EXPECT_EQ(markers[1].start, 0u);
    EXPECT_EQ(markers[1].end, 0u);
    EXPECT_EQ(markers[2].start, 3'000'000u);
}

TEST_F(DebugOverlayTest, TabsStopAtMultiplesOf64)
{
    const int glyph = DebugFont_TextWidth("A");
    ASSERT_GT(glyph, 0);
    // Stops are counted from the left edge of the surface, not from the start of the text: from 70
    // the tab goes to 128, and the returned width is 58 plus the glyph.
    EXPECT_EQ(DebugFont_DrawText(70, 0, 1, 1, 0xFFFFFFFF, "\tA"), 128 + glyph - 70);
    // A start that is already on a stop does not move on to the next one, so only the glyph's
    // width remains.
    EXPECT_EQ(DebugFont_DrawText(64, 0, 1, 1, 0xFFFFFFFF, "\tA"), glyph);
    EXPECT_EQ(DebugFont_LineHeight(), 14);
}

TEST_F(DebugOverlayTest, BytesAreReadUnsigned)
{
    const int space = DebugFont_TextWidth(" ");
    // Two characters in UTF-8 make five bytes, and each byte advances by itself. Read as signed,
    // they would be negative indices into the glyph table.
    EXPECT_EQ(DebugFont_TextWidth("\xC3\xA4\xE2\x98\x9C"), 5 * space) << "codes past the glyph table advance as spaces";
    EXPECT_GE(DebugFont_DrawText(0, 0, 1, 1, 0xFFFFFFFF, "G\xC3\xA4me"), 0);
    // The panel shows the game's name, a UTF-8 one here.
    const GeneralInfo saved = g_GeneralInfo;
    g_GeneralInfo.displayName = "J\xC3\xA4ger \xE2\x98\x83";
    g_Switches.debugOverlayFlags = kOverlayPanel | kOverlayRate;
    // The draw has to leave the render state stack as deep as it found it, or later drawing would
    // run with the overlay's states.
    const int states = g_RenderStateManager.StackDepth();
    DebugOverlay_Draw();
    EXPECT_EQ(g_RenderStateManager.StackDepth(), states);
    g_GeneralInfo = saved;
}

TEST_F(DebugOverlayTest, TheLineShowsThePreviousFramesRate)
{
    g_Switches.debugOverlayFlags = kOverlayRate;
    struct Frame {
        int64_t length;
        int32_t rate;
        int32_t shown;
    };
    // The rate is 1,000,000 divided by the length: 20,000 gives 50 and 40,000 gives 25. A frame of
    // length 0 gives 0 instead of a division by zero. Each shown value is the rate of the row
    // above, starting from 0.
    const Frame frames[] = {{20000, 50, 0}, {10000, 100, 50}, {0, 0, 100}, {40000, 25, 0}};
    int64_t now = 1'000'000;
    for (const Frame& frame : frames) {
        m_clock.Set(now);
        Profiler_BeginFrame();
        // The end of one frame is the start of the next, so no time passes between them.
        now += frame.length;
        m_clock.Set(now);
        DebugOverlay_Draw();
        EXPECT_EQ(int32_t(DebugOverlay_Rates().rate), frame.rate) << frame.length;
        EXPECT_EQ(DebugOverlay_Rates().shown, frame.shown) << frame.length;
    }
}

TEST_F(DebugOverlayTest, TapsOpenUnlockAndToggle)
{
    // The opening gesture goes round the corners and then back and forth along the top, seven taps
    // in all.
    const std::vector<Tap> open = {Cell(0, 0), Cell(9, 0), Cell(9, 9), Cell(0, 9), Cell(0, 0), Cell(9, 0), Cell(0, 0)};
    const std::vector<Tap> unlock = {Cell(0, 0), Cell(9, 9), Cell(0, 9), Cell(9, 0),
                                     Cell(0, 0), Cell(9, 9), Cell(0, 9), Cell(9, 0)};
    // A reference, so each check sees the flags as the last draw left them.
    uint32_t& flags = g_Switches.debugOverlayFlags;
    // All taps but the last, to show that an incomplete gesture opens nothing.
    for (size_t i = 0; i + 1 < open.size(); ++i) Release(open[i]);
    EXPECT_EQ(flags & kOverlayPanel, 0u);
    Release(open.back());
    EXPECT_EQ(flags & kOverlayPanel, kOverlayPanel);

    // This spot lies on the rate switch; the same tap is repeated after unlocking and then works.
    Release({20, 15});
    EXPECT_EQ(flags & kOverlayRate, 0u) << "locked: the switch does not toggle";
    for (const Tap& tap : unlock) Release(tap);
    EXPECT_EQ(flags & kOverlayUnlocked, kOverlayUnlocked);
    Release({20, 15});
    EXPECT_EQ(flags & kOverlayRate, kOverlayRate);
    Release({20, 35});
    EXPECT_EQ(flags & kOverlayAudio, kOverlayAudio);
    // Closing also locks again, so the next opening needs the unlock gesture before a switch
    // responds.
    Release({50, 90}); // CLOSE
    EXPECT_EQ(flags & (kOverlayPanel | kOverlayUnlocked), 0u);
}

TEST_F(DebugOverlayTest, ATapOutsideTheGridChangesNothing)
{
    // The third argument is the tolerance in cells: the first tap must hit its cell exactly, the
    // second may be one cell off.
    const uint32_t sequence[] = {OverlayTap(0, 0, 0), OverlayTap(5, 5, 1)};
    int32_t progress = 0;
    // The check takes no position, so the mouse is set and a frame drawn first. No release is set,
    // which keeps the overlay's own gestures out of this test.
    auto tapAt = [&](Tap tap) {
        s_mouse = tap;
        DebugOverlay_Draw();
        return DebugOverlay_CheckTap(&progress, sequence, 2);
    };
    EXPECT_FALSE(tapAt(Cell(0, 0)));
    EXPECT_EQ(progress, 1);
    EXPECT_FALSE(tapAt({-15, 50}));
    // On a surface 100 wide the last column ends at 99, so 100 is the first position outside.
    EXPECT_FALSE(tapAt({100, 50}));
    // Taps outside leave the progress as it was, unlike a wrong tap inside the grid.
    EXPECT_EQ(progress, 1);
    EXPECT_TRUE(tapAt(Cell(6, 4))) << "within the tolerance of one cell";
    // A completed sequence resets its progress, ready to be entered again.
    EXPECT_EQ(progress, 0);
    EXPECT_FALSE(tapAt(Cell(0, 0)));
    // Cell (9, 9) is four cells from (5, 5), well past the tolerance.
    EXPECT_FALSE(tapAt(Cell(9, 9)));
    EXPECT_EQ(progress, 0) << "a wrong tap starts again";
}

} // namespace
