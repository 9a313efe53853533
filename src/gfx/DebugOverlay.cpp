/*
 * Records nested timing markers during a frame and, at its end, draws them as a bar together with
 * a rate line, a panel of switches and panels supplied through hooks. Profiler_BeginFrame empties
 * the marker list and opens "Total" as marker 0; Profiler_Begin and Profiler_End then fill the
 * list through a stack of open indices. DebugOverlay_Draw updates the rates, turns a mouse release
 * into flag changes and draws what the flag word selects. It ends the profiler's frame whether or
 * not anything was drawn, so a later Profiler_Begin starts a new one by itself.
 */
#include "gfx/DebugOverlay.h"

#include <algorithm>
#include <cmath>

#include "gfx/DebugDraw.h"
#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/RenderTarget.h"
#include "gfx/Texture.h"
#include "gfx/VertexBatch.h"
#include "platform/Clock.h"
#include "platform/CounterClock.h"
#include "runner/data/CommandLine.h"
#include "runner/data/GeneralInfo.h"
#include "runner/data/Options.h"

namespace {

constexpr uint32_t kTotalColour = 0xFF000080;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kPanelColour = 0xC0000000;
constexpr uint32_t kStride = kDebugVertexBytes;
constexpr int kGrid = 10;
constexpr uint32_t kRatesAfterFrames = 100;

// The gestures that open the information panel and unlock its switches, as cells of the
// 10 x 10 grid over the application surface: the open gesture goes round the four corners and
// back over the top edge; the unlock gesture crosses the panel corner to corner twice. Each cell
// may be missed by one.
constexpr uint32_t kOpenGesture[] = {
    OverlayTap(0, 0, 1), OverlayTap(9, 0, 1), OverlayTap(9, 9, 1), OverlayTap(0, 9, 1),
    OverlayTap(0, 0, 1), OverlayTap(9, 0, 1), OverlayTap(0, 0, 1),
};
constexpr uint32_t kUnlockGesture[] = {
    OverlayTap(0, 0, 1), OverlayTap(9, 9, 1), OverlayTap(0, 9, 1), OverlayTap(9, 0, 1),
    OverlayTap(0, 0, 1), OverlayTap(9, 9, 1), OverlayTap(0, 9, 1), OverlayTap(9, 0, 1),
};

// markers stays in Begin order, while open is a stack of indices into it with depth as its top.
// Each push also takes a new marker, so depth cannot pass used and the limit on used guards both
// arrays.
struct ProfilerState {
    ProfileMarker markers[kProfilerMaxMarkers] = {};
    int32_t used = 0;
    int32_t open[kProfilerMaxMarkers] = {};
    int32_t depth = 0;
    // Begins dropped past the limit that are still open; they are always the innermost.
    int32_t droppedOpen = 0;
    uint64_t frameStart = 0;
    bool frameStarted = false;
    // The markers' clock, anchored at each frame's start.
    CounterClock clock;
};

struct OverlayState {
    OverlayRates rates;
    int32_t gestureProgress = 0;
    float mouseX = 0.0f, mouseY = 0.0f;
    bool mouseKnown = false;
};

ProfilerState s_profiler;
OverlayState s_overlay;

uint64_t Now()
{
    return uint64_t(Clock_Microseconds());
}

void SurfaceSize(int32_t* width, int32_t* height)
{
    if (DebugOverlay_Services().applicationSurfaceSize &&
        DebugOverlay_Services().applicationSurfaceSize(width, height) && *width > 0 && *height > 0)
        return;
    *width = g_GraphicsDevice.backBufferWidth;
    *height = g_GraphicsDevice.backBufferHeight;
}

uint32_t& Flags()
{
    return g_Switches.debugOverlayFlags;
}

// Only the bar reads the markers' times: while it is hidden a marker reads no clock ("Total",
// whose length gives the rate, always reads the clock itself). The bar's markers read the
// processor's counter where it can stand in for the clock: two clock reads were most of a marker
// pair's cost.
uint64_t MarkerTime(int32_t index)
{
    if (index == 0) return Now();
    return (Flags() & kOverlayRate) != 0 ? uint64_t(s_profiler.clock.Now()) : 0;
}

// The rate of the "Total" marker's duration plus extra microseconds; 0 for no time at all.
double RateOf(uint64_t duration)
{
    // The result is not rounded: 16,667 microseconds give 59.99, which the conversions to int32_t
    // cut to 59.
    return duration > 0 ? 1000000.0 / double(duration) : 0.0;
}

// Runs before the current frame is presented, so presentTime is still the one GR_EndFrame stored
// for the frame before. A "Total" of 10,000 microseconds with a presentTime of 2,500 gives a rate
// of 100 and a withPresent of 80.
void UpdateRates()
{
    const ProfileMarker& total = s_profiler.markers[0];
    // A marker that was not closed has end 0; the comparison keeps the unsigned subtraction from
    // wrapping to a huge duration.
    const uint64_t duration = s_profiler.used > 0 && total.end > total.start ? total.end - total.start : 0;
    OverlayRates& r = s_overlay.rates;
    const float rate = float(RateOf(duration));
    const int32_t withPresent = duration > 0 ? int32_t(RateOf(duration + g_FramePacing.presentTime)) : 0;
    if (++r.frames > kRatesAfterFrames) {
        // Frame 101 seeds all three figures, so the zeros they start with do not hold the minimum
        // down.
        if (r.frames == kRatesAfterFrames + 1) {
            r.minimum = r.maximum = withPresent;
            r.average = float(withPresent);
        }
        r.minimum = std::min(r.minimum, withPresent);
        r.maximum = std::max(r.maximum, withPresent);
        // Each new frame weighs half: an average of 60 followed by a frame at 30 becomes 45, and
        // after another at 30 it is 37.5.
        r.average = (r.average + float(withPresent)) / 2.0f;
    }
    r.rate = rate;
}

// One release does at most one kind of work: it advances the open gesture, closes the panel,
// advances the unlock gesture or flips a switch. Both gestures share gestureProgress; completing
// the first returns it to 0, so the second starts at its first cell.
void HandleGestures(int32_t width)
{
    DebugOverlayServices& services = DebugOverlay_Services();
    float x = 0.0f, y = 0.0f;
    bool released = false;
    s_overlay.mouseKnown = services.mouse && services.mouse(&x, &y, &released);
    s_overlay.mouseX = x;
    s_overlay.mouseY = y;
    if (!s_overlay.mouseKnown || !released) return;
    uint32_t& flags = Flags();
    if ((flags & kOverlayPanel) == 0) {
        if (DebugOverlay_CheckTap(&s_overlay.gestureProgress, kOpenGesture, int32_t(std::size(kOpenGesture))))
            flags |= kOverlayPanel;
        return;
    }
    // The hit area of the CLOSE text that DrawPanel puts at (width - 80, 80); the two must move
    // together. It is tested before the unlock gesture, so closing does not count as a tap.
    // Closing also locks the switches again.
    if (x > float(width - 80) && x < float(width - 16) && y >= 81.0f && y <= 95.0f) {
        flags &= ~(kOverlayPanel | kOverlayUnlocked);
        return;
    }
    if ((flags & kOverlayUnlocked) == 0) {
        if (DebugOverlay_CheckTap(&s_overlay.gestureProgress, kUnlockGesture, int32_t(std::size(kUnlockGesture))))
            flags |= kOverlayUnlocked;
        return;
    }
    // The rows match the switch texts DrawPanel draws at y 10 and 30. A release at (40, 38) flips
    // the audio flag, and a second one there flips it back.
    if (x < 11.0f || x > 73.0f) return;
    if (y >= 11.0f && y <= 25.0f) flags ^= kOverlayRate;
    if (y >= 31.0f && y <= 45.0f) flags ^= kOverlayAudio;
}

void DrawBar(int32_t width)
{
    // Pixels per microsecond. At a width of 1280, a marker of 16,667 microseconds is 320 pixels
    // long, one quarter of the bar.
    const double scale = double(width) / kProfilerBudget;
    const uint64_t origin = s_profiler.frameStart;
    Texture* white = GR_D3D_GetWhiteTexture();
    for (int32_t i = 0; i < s_profiler.used; ++i) {
        const ProfileMarker& m = s_profiler.markers[i];
        // Times before the frame's start are pulled up to it, since the unsigned differences below
        // would wrap. When the click handled in this same frame switched the bar on, markers other
        // than "Total" may still hold zeros; they then shrink to zero width at the left edge.
        const uint64_t start = std::max(m.start, origin);
        const uint64_t end = std::max(m.end, start);
        const float x0 = float(double(start - origin) * scale);
        const float x1 = float(double(end - origin) * scale);
        auto* out = static_cast<uint8_t*>(GR_VB_AllocVerts(ePrimTriangleList, white, kStride, 6));
        if (out == nullptr) return;
        const float corners[6][2] = {{x0, 10}, {x1, 10}, {x0, 20}, {x1, 10}, {x1, 20}, {x0, 20}};
        for (int v = 0; v < 6; ++v)
            QuadVertex_Write(out + v * kStride, corners[v][0], corners[v][1], 0.5f, m.colour, 0.0f, 0.0f);
    }
    // Five vertical lines, two vertices each, divide the width into quarters of about 16.7
    // milliseconds.
    auto* ticks = static_cast<uint8_t*>(GR_VB_AllocVerts(ePrimLineList, white, kStride, 10));
    if (ticks == nullptr) return;
    const int32_t quarter = width / 4;
    for (int i = 0; i < 5; ++i) {
        const float x = float(quarter * i);
        QuadVertex_Write(ticks + (2 * i) * kStride, x, 8, 0.4f, kWhite, 0.0f, 0.0f);
        QuadVertex_Write(ticks + (2 * i + 1) * kStride, x, 20, 0.4f, kWhite, 0.0f, 0.0f);
    }
}

void DrawPanel(int32_t width)
{
    const uint32_t flags = Flags();
    DebugOverlay_FillRect(0, 0, float(width), 100, kPanelColour);
    const bool flagged = DebugOverlay_Services().anyObjectFlagged && DebugOverlay_Services().anyObjectFlagged();
    DebugFont_PrintfCentred(40, float(width), kWhite, "Pelto Games Runner v%d.%d(%d)[%s]%c", 2022, 0, 0, "r12",
                            flagged ? '*' : ' ');
    // The display name wins over the game name; with neither, the line is left out.
    if (g_GeneralInfo.displayName != nullptr || g_GeneralInfo.gameName != nullptr) {
        const char* name = g_GeneralInfo.displayName != nullptr ? g_GeneralInfo.displayName : g_GeneralInfo.gameName;
        DebugFont_PrintfCentred(54, float(width), kWhite, "Game : %s v%d.%d", name, g_Options.versionMajor,
                                g_Options.versionMinor);
    }
    DebugFont_Printf(float(width - 80), 80, kWhite, "CLOSE");
    // The switch texts appear once the panel is unlocked, the same condition under which
    // HandleGestures accepts clicks on them.
    if ((flags & kOverlayUnlocked) != 0) {
        DebugFont_Printf(10, 10, kWhite, "FPS : %s", (flags & kOverlayRate) != 0 ? "ON" : "OFF");
        DebugFont_Printf(10, 30, kWhite, "AUDIO : %s", (flags & kOverlayAudio) != 0 ? "ON" : "OFF");
    }
}

} // namespace

DebugOverlayServices& DebugOverlay_Services()
{
    // Constructed on the first call, so the hooks can be filled even while other static objects
    // are being initialised.
    static DebugOverlayServices services;
    return services;
}

void DebugOverlay_Init()
{
    s_profiler.depth = 0;
    s_profiler.droppedOpen = 0;
    s_profiler.frameStarted = false;
}

void DebugOverlay_Free()
{
    DebugFont_Free();
}

// The flag word in g_Switches and the service hooks are not touched, so an open panel stays open.
void DebugOverlay_Reset()
{
    s_profiler = ProfilerState{};
    s_overlay = OverlayState{};
}

void Profiler_BeginFrame()
{
    ProfilerState& p = s_profiler;
    // Must be set before the Profiler_Begin below, which would otherwise call back into this
    // function without end.
    p.frameStarted = true;
    p.depth = 0;
    p.droppedOpen = 0;
    p.used = 0;
    p.frameStart = uint64_t(p.clock.Anchor());
    // With used at 0 this marker gets index 0, the index MarkerTime and UpdateRates take for
    // "Total".
    Profiler_Begin(kTotalColour, "Total");
}

// The name is kept as a pointer, so the string must outlive the reading of the markers; string
// literals do.
void Profiler_Begin(unsigned int colour, const char* name)
{
    ProfilerState& p = s_profiler;
    if (!p.frameStarted) Profiler_BeginFrame();
    if (p.used >= kProfilerMaxMarkers) {
        ++p.droppedOpen;
        return;
    }
    ProfileMarker& m = p.markers[p.used];
    m.start = MarkerTime(p.used);
    m.end = 0;
    m.colour = colour;
    m.name = name;
    p.open[p.depth++] = p.used++;
}

void Profiler_End()
{
    ProfilerState& p = s_profiler;
    // Dropped markers are closed first. With the array full and two more Begins dropped, the next
    // two Ends just count down and the third closes the innermost recorded marker.
    if (p.droppedOpen > 0) {
        --p.droppedOpen;
        return;
    }
    // An End with nothing open is ignored.
    if (p.depth <= 0) return;
    const int32_t index = p.open[--p.depth];
    p.markers[index].end = MarkerTime(index);
}

// The pointer is to static storage that the next Profiler_BeginFrame starts to overwrite; after
// DebugOverlay_Draw the finished frame can still be read.
const ProfileMarker* Profiler_Markers(int32_t* count)
{
    *count = s_profiler.used;
    return s_profiler.markers;
}

const OverlayRates& DebugOverlay_Rates()
{
    return s_overlay.rates;
}

bool DebugOverlay_CheckTap(int32_t* progress, const uint32_t* sequence, int32_t length)
{
    int32_t width = 0, height = 0;
    SurfaceSize(&width, &height);
    if (width <= 0 || height <= 0 || length <= 0) return false;
    // On a surface 640 wide, x = 600 gives 9.375 and so cell 9.
    const float cx = std::trunc(s_overlay.mouseX * kGrid / float(width));
    const float cy = std::trunc(s_overlay.mouseY * kGrid / float(height));
    // Tested as floats and in negated form, so NaN and huge values are turned away before the
    // conversion to int.
    if (!(cx >= 0 && cx < kGrid && cy >= 0 && cy < kGrid)) return false;
    // The shared counter may come from the other gesture: 7 is a valid step of the eight-tap
    // unlock gesture but past the end of the seven-tap open gesture, which then starts over.
    if (*progress < 0 || *progress >= length) *progress = 0;
    const uint32_t entry = sequence[*progress];
    const int tolerance = int((entry >> 16) & 0xFF);
    // A tap that misses sends the sequence back to its start and is not itself tried as a first
    // tap.
    if (std::abs(int(cx) - int(entry & 0xFF)) <= tolerance &&
        std::abs(int(cy) - int((entry >> 8) & 0xFF)) <= tolerance) {
        if (++*progress >= length) {
            *progress = 0;
            return true;
        }
        return false;
    }
    *progress = 0;
    return false;
}

void DebugOverlay_Draw()
{
    ProfilerState& p = s_profiler;
    if (!p.frameStarted) Profiler_BeginFrame();
    p.droppedOpen = 0;
    if (p.depth > 0) p.markers[p.open[--p.depth]].end = Now();
    p.depth = 0;

    // Taken before UpdateRates replaces the rate, so the line shows the previous frame's figure.
    const int32_t shown = int32_t(s_overlay.rates.rate);
    UpdateRates();
    int32_t width = 0, height = 0;
    SurfaceSize(&width, &height);
    // Comes before the flags are read for drawing, so a click takes effect in this same frame.
    HandleGestures(width);

    const uint32_t flags = Flags();
    // kOverlayUnlocked is left out: by itself it draws nothing.
    const uint32_t drawn = kOverlayPanel | kOverlayRate | kOverlayAudio | kOverlayAudioStreams | kOverlayTextureGroups;
    if ((flags & drawn) != 0 && GR_D3D_Device) {
        // The figures of this frame, read before the overlay's own draws add to them.
        const uint32_t binds = GR_D3D_GetTextureBindCount();
        const uint32_t draws = GR_VB_GetStats().draws;
        DebugOverlay_BeginDraw();
        DebugOverlayServices& services = DebugOverlay_Services();
        if ((flags & kOverlayRate) != 0) {
            if (!(services.debuggerPaused && services.debuggerPaused())) DrawBar(width);
            DebugFont_PrintfOutlined(0, 0, kBlack, kWhite, "%dfps\t\t(%d)(%d)", int(shown), int(binds), int(draws));
            s_overlay.rates.shown = shown;
        }
        if ((flags & kOverlayPanel) != 0) DrawPanel(width);
        if ((flags & (kOverlayAudio | kOverlayAudioStreams)) != 0 && services.audioPanel)
            services.audioPanel(flags & (kOverlayAudio | kOverlayAudioStreams));
        if ((flags & kOverlayTextureGroups) != 0 && services.textureGroupPanel) services.textureGroupPanel();
        DebugOverlay_EndDraw();
    }
    p.frameStarted = false;
}
