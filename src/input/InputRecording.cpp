/*
 * Ties one file either to reading frames in or to writing them out. InputRecording_Open picks the
 * mode from the switches, and the two flags it sets decide what the per-frame calls do. While
 * playing, InputRecording_ReadFrame fills the frame and the merge is skipped; otherwise
 * InputRecording_AfterMerge hands the merged frame to the script buffers, and
 * InputRecording_WriteFrame stores the result.
 */
#include "input/InputRecording.h"

#include <cstdio>
#include <string>

#include "core/Console.h"
#include "input/InputFrameRecord.h"
#include "input/InputPlayback.h"
#include "input/InputState.h"
#include "input/PointerEvents.h"
#include "platform/RegularFile.h"
#include "platform/Window.h"
#include "runner/data/CommandLine.h"

namespace {

std::FILE* s_file = nullptr;
// At most one of the two is true, and only while s_file is open. A failed write ends recording but
// leaves the file open until InputRecording_Close.
bool s_recording = false;
bool s_playing = false;

} // namespace

void InputRecording_Open()
{
    // Closing first drops a file from an earlier call, so each early return below leaves both
    // modes off.
    InputRecording_Close();
    const RunnerSwitches& switches = g_Switches;
    if (switches.inputFile.empty() || (!switches.playbackInput && !switches.recordInput)) return;
    const bool playback = switches.playbackInput;
    // Only a regular file (or, to record into, one that can be made): a FIFO would block the
    // start-up in its open until a writer came, and a directory or device is no recording.
    std::string reason;
    s_file = RegularFile_Open(switches.inputFile.c_str(), playback ? RegularFileMode::Read : RegularFileMode::Write,
                              &reason);
    if (s_file == nullptr) {
        g_DebugConsole->Output("Unable to open input %s file %s: it %s\n", playback ? "playback" : "record",
                               switches.inputFile.c_str(), reason.c_str());
        return;
    }
    // Unbuffered, so a run that dies still leaves every frame it recorded in the file.
    std::setvbuf(s_file, nullptr, _IONBF, 0);
    s_playing = playback;
    s_recording = !playback;
}

void InputRecording_Close()
{
    if (s_file != nullptr) std::fclose(s_file);
    s_file = nullptr;
    s_recording = s_playing = false;
}

bool InputRecording_ReadFrame(IOFrameInput* frame)
{
    if (!s_playing) return false;
    // The end shows only after a read has hit it. From then on the frame is left alone and the
    // answer stays true, which keeps live input out.
    if (std::feof(s_file)) return true;
    uint8_t record[kInputFrameRecordSize];
    const size_t got = std::fread(record, 1, sizeof record, s_file);
    InputFrameRecord_Decode(record, got, frame);
    // The same three places that IO_CopyPendingInput fills from the pending position, so a
    // replayed pointer moves like a live one.
    frame->deviceX[0] = frame->mouseX;
    frame->deviceY[0] = frame->mouseY;
    g_PendingPointerEvents[0].x = frame->mouseX;
    g_PendingPointerEvents[0].y = frame->mouseY;
    return true;
}

void InputRecording_AfterMerge(IOFrameInput* frame)
{
    InputPlayback_AfterMerge(frame);
}

void InputRecording_WriteFrame(const IOFrameInput& frame)
{
    if (!s_recording) return;
    uint8_t record[kInputFrameRecordSize];
    InputFrameRecord_Encode(frame, record);
    if (std::fwrite(record, 1, sizeof record, s_file) != sizeof record) {
        g_DebugConsole->Output("Unable to write input record file, recording stopped\n");
        s_recording = false;
        return;
    }
    std::fflush(s_file);
}

bool InputRecording_IsPlayingFile()
{
    return s_playing;
}

void InputRecording_GetCursorScreen(int* x, int* y)
{
    if (s_playing) {
        *x = g_IOFrame.cursorScreen[0];
        *y = g_IOFrame.cursorScreen[1];
        return;
    }
    Window_GetGlobalMouse(x, y);
}
