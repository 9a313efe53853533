#pragma once
// ViewState: the device's current 2D drawing depth, the vertical flip of the bound target and
// the projection in force, which the drawing code reads when it places 2D vertices.

// The projection last set: whether it is a 2D (orthographic) one, and its planes.
struct ProjectionState {
    bool is2D;
    float zNear;
    float zFar;
};

// The depth at which following 2D drawing happens (0 at start).
float GR_GetDrawDepth();
void GR_SetDrawDepth(float depth);

// 1, or -1 while the bound target's rows run the other way up; multiplies a 2D projection's
// height. 1 at start.
int GR_GetFlipFactor();
void GR_SetFlipFactor(int factor);

ProjectionState GR_GetProjectionState();
void GR_SetProjectionState(const ProjectionState& state);
