#include "runner/StepStages.h"

// Filled stage by stage; until then a stage raises nothing.
void ProcessTimelines() {}
void ProcessAlarms() {}
void ProcessLegacyJoystickEvents() {}
void ProcessStepEvents(int) {}
void ProcessBoundaryEvents() {}
void ProcessAsyncRequests() {}
void Joystick_RefreshPresence() {}
