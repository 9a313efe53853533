#pragma once
// DebugOverlay: the diagnostic layer drawn over every frame (the frame-time bar of the profiler's
// markers, the rate line, the information panel and its switches, other subsystems' panels) and
// the frame profiler behind the bar.
//
// Invariants:
// - At most kProfilerMaxMarkers markers per frame, "Total" first; a Begin past the limit is
//   dropped and so is its End, so an End never closes a marker opened outside it.
// - The flags are the one word g_Switches.debugOverlayFlags that the command line, the options
//   and the built-ins write.
// - Markers other than "Total" are timed only while the bar shows (flag 0x2); otherwise their
//   times are 0.
// Main thread only.

#include <cstdint>

#include "core/Hook.h"

struct Texture;

constexpr uint32_t kOverlayPanel = 0x1;
constexpr uint32_t kOverlayRate = 0x2;
constexpr uint32_t kOverlayUnlocked = 0x8;
constexpr uint32_t kOverlayAudio = 0x10;
constexpr uint32_t kOverlayAudioStreams = 0x20;
constexpr uint32_t kOverlayTextureGroups = 0x80;

constexpr int kProfilerMaxMarkers = 1024;
// The time the bar's full width stands for, in microseconds (a fifteenth of a second).
constexpr double kProfilerBudget = 66666.664;

// What the overlay reads from subsystems above the graphics device; empty hooks show nothing.
struct DebugOverlayServices {
    // The debug font: its texture (made from the built-in image) and its glyph table (u8 x, y,
    // width, height in texels per character code, glyphCount codes).
    Optional<bool(Texture** texture, const uint8_t** glyphs, int* glyphCount)> font;
    // The mouse in window pixels and whether the left button was released this frame.
    Optional<bool(float* x, float* y, bool* leftReleased)> mouse;
    // The application surface's size; the window's when empty or false.
    Optional<bool(int32_t* width, int32_t* height)> applicationSurfaceSize;
    // Whether any object definition carries the top bit of its flags word.
    Optional<bool()> anyObjectFlagged;
    // While the debugger link holds the game paused the bar is not drawn.
    Optional<bool()> debuggerPaused;
    // The panels of other subsystems, drawn inside the overlay's state bracket: audio (flags
    // 0x10 and 0x20, both passed) and texture groups.
    Optional<void(uint32_t flags)> audioPanel;
    Optional<void()> textureGroupPanel;

    TWL_HOOK_FIELDS(font, mouse, applicationSurfaceSize, anyObjectFlagged, debuggerPaused, audioPanel,
                    textureGroupPanel)
};
DebugOverlayServices& DebugOverlay_Services();

void DebugOverlay_Init();
// At the end of every frame, before the final flush.
void DebugOverlay_Draw();
void DebugOverlay_Free();

// One entry of a tap gesture: cell x, cell y and tolerance in cells of the 10 x 10 grid.
constexpr uint32_t OverlayTap(uint32_t x, uint32_t y, uint32_t tolerance)
{
    return x | (y << 8) | (tolerance << 16);
}
// A tap (the mouse's current cell) against the entry at *progress; true when it completes the
// sequence (progress back to 0). A tap outside the grid changes nothing.
bool DebugOverlay_CheckTap(int32_t* progress, const uint32_t* sequence, int32_t length);

// The frame profiler.
void Profiler_BeginFrame();
// A named timing marker (colour: a vertex colour word); markers nest, each Begin closed by an End.
void Profiler_Begin(unsigned int colour, const char* name);
void Profiler_End();

struct ProfileMarker {
    uint64_t start;
    uint64_t end;
    uint32_t colour;
    const char* name;
};
// The markers of the current frame and their count.
const ProfileMarker* Profiler_Markers(int32_t* count);
// The rate the line shows next (the last frame's), and the figures kept after 100 frames.
struct OverlayRates {
    float rate = 0.0f;
    // What the last drawn line showed: the rate of the frame before it.
    int32_t shown = 0;
    int32_t minimum = 0;
    int32_t maximum = 0;
    float average = 0.0f;
    uint32_t frames = 0;
};
const OverlayRates& DebugOverlay_Rates();
// The run's overlay state back to its start (rates, gesture progress, markers).
void DebugOverlay_Reset();
