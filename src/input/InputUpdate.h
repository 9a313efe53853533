#pragma once
// InputUpdate: the input module's start-up and shutdown, and the update once per frame before
// the step: last frame's edges cleared, the pending copy merged into the frame copy (or a frame
// read from the playback file instead), then the gamepads, the virtual keys, the playback
// buffers, the record file, and a poll of the open asynchronous dialog.
//
// Invariant: the frame copy changes only here (and through the script-visible setters); a key
// or button that went down and up between two updates reaches the frame as pressed and released
// (a button as released only, since its up clears its pending press).

// Start-up, once the window exists: the state cleared as io_clear does, the touch snapshot
// emptied, the keyboard map the identity.
void IO_Init();
void IO_End();
void IO_UpdateFrame();
// The merge of the pending copy into the frame copy. The first merge of a run starts the
// pending copy from the frame copy: what scripts set before it stays, what the window sent
// before it is dropped.
void IO_CopyPendingInput();

// Back to the start of a run: both copies, the keyboard map, the mouse position the events
// test, the break-on-error option, the playback buffers, the virtual keys, the dialog queue, the
// gamepads (records, mappings, the device back end).
void Input_Reset();
