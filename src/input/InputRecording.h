#pragma once
// Input recording and playback as the input update reaches them: the record file of -record and
// -playback (one InputFrameRecord per frame, written unbuffered), and the playback buffers that
// scripts drive (input/InputPlayback.h).
//
// A replayed frame moves the pointer too: device 0's position follows the recorded mouseX and
// mouseY, and the desktop cursor query answers the recorded cursorScreen.

struct IOFrameInput;

// Start-up and shutdown of the record file. Playback wins when both switches are set; a file
// that cannot be opened is logged and leaves that mode off, so live input still reaches the game.
void InputRecording_Open();
void InputRecording_Close();
// True when the frame comes from the playback file instead of live input (the frame was read
// into frame, or nothing was left to read: the last frame's held state stays, without edges).
bool InputRecording_ReadFrame(IOFrameInput* frame);
// After the merge of live input: the playback buffers record the frame or replay one into it.
void InputRecording_AfterMerge(IOFrameInput* frame);
// After the update: the frame is appended to the record file when recording.
void InputRecording_WriteFrame(const IOFrameInput& frame);
// True while frames come from the playback file.
bool InputRecording_IsPlayingFile();
// The desktop cursor position: the recorded one during file playback, else the live one.
void InputRecording_GetCursorScreen(int* x, int* y);
