#pragma once
// The gesture recogniser as the mouse stage, the shutdown, the runtime's reset and the built-in
// variable event_data reach it: taps, double taps, drags and flicks of one pointer device,
// pinches and rotations of two, raised as gesture events on the instances they touch.

#include <cstdint>

// First in the mouse stage of every step.
void Gesture_Step();
// Shutdown: every recogniser and every queued event (with its map) goes; touches stay.
void Gesture_FreeAll();
// A new run: nothing tracked, the counters from 0, the settings at their defaults, and the
// count of objects with gesture events taken again at the next step.
void Gesture_Reset();
// The map of the gesture event being raised, -1 outside gesture events.
int32_t Gesture_EventData();
