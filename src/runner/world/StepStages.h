#pragma once
// The event stages that the game step raises in turn, one routine per stage. Each walks only the
// objects listed for its event, and skips instances created during its own pass.

void ProcessTimelines();
void ProcessAlarms();
void ProcessLegacyJoystickEvents();
// subtype: 1 Begin Step, 0 Step, 2 End Step.
void ProcessStepEvents(int subtype);
void ProcessBoundaryEvents();
void ProcessAsyncRequests();
// The window asks for this when devices change: re-reads which legacy joysticks are present.
void Joystick_RefreshPresence();
