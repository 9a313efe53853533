#pragma once
// Input recording and playback as the input update reaches them: the record file of -record and
// -playback, and the playback buffers scripts drive. A stand-in until recording arrives: no
// file is open and no buffer records or plays, so every frame takes live input.

struct IOFrameInput;

// Start-up and shutdown of the record file.
void InputRecording_Open();
void InputRecording_Close();
// True when the frame comes from the playback file instead of live input (the frame was read
// into frame, or nothing was left to read).
bool InputRecording_ReadFrame(IOFrameInput* frame);
// After the merge of live input: the playback buffers record the frame or replay one into it.
void InputRecording_AfterMerge(IOFrameInput* frame);
// After the update: the frame is appended to the record file when recording.
void InputRecording_WriteFrame(const IOFrameInput& frame);
