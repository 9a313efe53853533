#pragma once
// MotionPlanning: the straight-line and potential-field planners. Each moves the instance at
// most one step toward a goal (a step), or simulates its steps from where it stands into a path
// and puts it back (a path computation). Obstacles: with object -3, every instance when all is
// set and else only solid ones; with any other object (or instance id), that object. The
// instance moves only through its direction and position setters. Main thread only.
//
// A path computation stops after kMotionMaxPathSteps steps and fails as a blocked one does: the
// points so far are kept and the instance is restored.

#include <cstdint>

class CInstance;
class CPath;

constexpr int32_t kMotionMaxPathSteps = 100000;

struct PotentialSettings {
    float maxRotation = 30;  // degrees one step may turn from the current direction; also the turn on the spot
    float rotationStep = 10; // degrees between the pairs of directions tried
    float lookAhead = 3;     // multiple of the step at which the point ahead must also be free
    bool rotateOnSpot = true;
};

// Degrees from point 1 to point 2, counter-clockwise on a screen whose y points down; 0 for
// equal points.
float Motion_PointDirection(float x1, float y1, float x2, float y2);
// True when the goal is within one step (whether or not the instance could move onto it).
bool Motion_LinearStep(CInstance* instance, float goalX, float goalY, float step, int32_t object, bool all);
bool Motion_LinearPath(CInstance* instance, CPath* path, float goalX, float goalY, float step, int32_t object,
                       bool all);
// True when the instance turned to the direction and moved one step along it.
bool Motion_TryDirection(float direction, CInstance* instance, float step, int32_t object, bool all);
bool Motion_PotentialStep(CInstance* instance, float goalX, float goalY, float step, int32_t object, bool all);
bool Motion_PotentialPath(CInstance* instance, CPath* path, float goalX, float goalY, float step, float factor,
                          int32_t object, bool all);
// The first three are raised to at least 1.
void Motion_SetPotentialSettings(float maxRotation, float rotationStep, float lookAhead, bool rotateOnSpot);
const PotentialSettings& Motion_PotentialSettings();
// The start values, as at program start.
void Motion_ResetPotentialSettings();
