#pragma once
// RegisterCameraFunctions: the camera and view built-ins, registered by early initialisation
// ahead of every other group, so they take the first function ids; and the reset of a run's
// cameras.

// The 33 camera_* built-ins, then the 14 view_* built-ins; once per pass of the relaunch loop.
void RegisterCameraFunctions();
// The camera table back to its start-up state, and the registration with the function table
// it belonged to.
void Cameras_Reset();
