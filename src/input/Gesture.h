#pragma once
// The gesture recogniser as the mouse stage, the registration and the shutdown reach it. A
// stand-in until gestures arrive: nothing is recognised and no gesture built-in is registered.

// First in the mouse stage of every step.
void Gesture_Step();
// Registered by the interaction group for data files of major version 2 or later.
void Gesture_RegisterFunctions();
// Shutdown: every recogniser goes.
void Gesture_FreeAll();
