#pragma once
// The view_* built-ins: the current room's views through the built-in view variables, so the
// functions and the variables behave alike.

// Registered by RegisterCameraFunctions, after the camera built-ins.
void RegisterViewFunctions();
