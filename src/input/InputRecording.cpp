#include "input/InputRecording.h"

void InputRecording_Open() {}

void InputRecording_Close() {}

bool InputRecording_ReadFrame(IOFrameInput*)
{
    return false;
}

void InputRecording_AfterMerge(IOFrameInput*) {}

void InputRecording_WriteFrame(const IOFrameInput&) {}
