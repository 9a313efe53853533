#include "input/Gesture.h"

void Gesture_Step()
{}

void Gesture_RegisterFunctions()
{}

void Gesture_FreeAll()
{}
