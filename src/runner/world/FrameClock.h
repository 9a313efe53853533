#pragma once
// The frame's clocks as the world model reads them: the game speed with its stepped clock, and the
// frame clock the main loop keeps (frame count, measured rate, time between frames, the resize
// countdown). The main loop writes them; the step, animation, time sources and saved games read.

#include <cstdint>

// The game speed: frames per second with a stepped clock of its own.
struct FrameRateTimer {
    uint64_t accumulated = 0;
    uint64_t last = 0;
    bool paused = false;
    double fps = 0.0;
    int64_t lastStep = 0;

    // fps when above 0, else the rate of the last step, else 30.
    double GetFPS() const;
    // Advances by one frame of fps (or to the clock without a rate).
    void Update();
    void Set(double framesPerSecond);
    void Reset();
};

struct FrameClockState {
    int64_t lastTick = 0;
    int64_t waitEnd = 0;
    int64_t fpsSecondStart = 0;
    int32_t framesThisSecond = 0;
    int32_t measuredFps = 0; // the fps built-in
    uint64_t frameCount = 0;
    int32_t targetRate = 60;
    int64_t bodyTick = 0;
    int64_t deltaTime = 0; // the delta_time built-in
    int64_t lastWork = 0;  // microseconds from the last body's start to its presentation (fps_real)
    int32_t drawnFrames = 0;
    bool pacingOn = true; // the debugger link may switch pacing off
    // Frames until a window resize is applied; the window sets it, the frame counts it down.
    int32_t resetCountdown = 0;
    // Set by the window when its size changed; the step's resize stage raises the resize event
    // and clears it.
    bool windowResized = false;
    bool waitingForDebugger = false;
};

extern FrameClockState g_FrameClock;
extern FrameRateTimer g_GameSpeed;

// Both back to their start values (a relaunch, tests).
void FrameClock_Reset();
// The rate the frames are paced for (the game speed, or the room speed before major version 2),
// published by the main loop each frame and readable from any thread: the collector thread paces
// itself by it. 0 before the first frame.
void FrameClock_PublishFrameRate(double framesPerSecond);
double FrameClock_FrameRateFromAnyThread();
