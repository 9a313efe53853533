#pragma once
// The motion built-ins: motion setters, snapping, wrapping, random places, contact, bounces,
// and path starts and ends, then the motion-planning front ends.

void RegisterMotionFunctions();
