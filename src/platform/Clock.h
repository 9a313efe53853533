#pragma once
// Clock: microseconds since start-up, and the coarse and precise sleeps built on a clock source.

#include <cstdint>

// Where the clock reads time and waits. The system source is the default; tests install a fake
// so that sleeping and pacing run on time they control.
class IClockSource {
public:
    virtual ~IClockSource() = default;
    // Monotonic microseconds from an arbitrary origin.
    virtual int64_t NowMicroseconds() = 0;
    // Blocks for at least the given microseconds, as a one-shot timer would.
    virtual void WaitMicroseconds(int64_t microseconds) = 0;
};

// The steady system clock; lives for the whole process.
IClockSource& Clock_GetSystemSource();
// The system clock's reading without the call through the source, for hot paths such as the
// frame profiler's markers: CLOCK_MONOTONIC through the vDSO, as the system source reads it.
int64_t Clock_SystemNowMicroseconds();

// Whether the system source is the one read (no other source is installed).
bool Clock_UsesSystemSource();
// The Clock_Microseconds value of a Clock_SystemNowMicroseconds reading, for a caller that pairs
// the system clock with another time source; meaningful while the system source is installed.
int64_t Clock_MicrosecondsOfSystemReading(int64_t systemMicroseconds);

// Installs a source and answers the previous one, which no thread is still calling by the time
// this returns (its owner may destroy it). Readings keep the old start until Clock_Init runs
// again.
IClockSource* Clock_SetSource(IClockSource* source);

// Takes the start reading. Runs once in early start-up before any other clock use.
void Clock_Init();
// Microseconds since Clock_Init.
int64_t Clock_Microseconds();
// The start reading, kept apart for seeding the random generator.
int64_t Clock_GetStartCopy();

// Nothing for zero or less; capped at 3 seconds. A coarse sleep waits on a timer for all of it.
// A precise sleep hands all but the sleep margin to the timer in whole milliseconds, and waits
// out the rest in short timer waits between which it pumps window messages, so it belongs to
// the main thread.
void Clock_SleepMicroseconds(int64_t microseconds, bool precise);
void Clock_Sleep(int64_t microseconds, bool precise);

// Milliseconds of a precise sleep during which window messages are pumped (10 by default).
void Clock_SetSleepMargin(int milliseconds);
int Clock_GetSleepMargin();

// Called between the short waits of a precise sleep's margin; none until the window layer
// installs one.
using ClockMessagePump = void (*)();
void Clock_SetMessagePump(ClockMessagePump pump);

// Installs a clock source and restarts the count from it for the life of a scope; puts back
// the previous source and its start reading afterwards.
class ScopedClockSource {
public:
    explicit ScopedClockSource(IClockSource& source);
    ~ScopedClockSource();
    ScopedClockSource(const ScopedClockSource&) = delete;
    ScopedClockSource& operator=(const ScopedClockSource&) = delete;

private:
    IClockSource* m_previous;
    int64_t m_previousStart;
    int64_t m_previousStartCopy;
};
