// Fuzz target: the -playback recording file, as the input update reads it: the file opened by the
// command line's rules (a regular file), then frame records read and decoded one a frame until
// the file ends (a last record cut short included), each frame merged as a replayed frame and the
// recorded cursor read back. The file is written afresh for each input.
//
// Seeds: "-write_seeds=<folder>" writes recordings of a few frames of keys, buttons, the mouse
// and the wheel (fuzz/README.md).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "FuzzSupport.h"
#include "input/InputFrameRecord.h"
#include "input/InputRecording.h"
#include "input/InputState.h"
#include "runner/data/CommandLine.h"

namespace {

namespace fs = std::filesystem;

fs::path s_root;
volatile uint32_t g_sink = 0;

void WriteSeeds(const std::string& folder)
{
    for (int frames : {1, 3}) {
        std::vector<uint8_t> bytes;
        for (int f = 0; f < frames; ++f) {
            IOFrameInput frame{};
            frame.keyHeld['A' + f] = 1;
            frame.keyPressed['A' + f] = 1;
            frame.mouseX = 10 * f;
            frame.mouseY = 5 * f;
            frame.wheelUp[0] = uint8_t(f & 1);
            uint8_t record[kInputFrameRecordSize];
            InputFrameRecord_Encode(frame, record);
            bytes.insert(bytes.end(), record, record + sizeof record);
        }
        Fuzz_WriteFile(folder + "/frames" + std::to_string(frames) + ".rec", bytes);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz_WriteSeedsIfAsked(*argc, *argv, WriteSeeds);
    Fuzz_QuietConsoles();
    s_root = Fuzz_ScratchFolder("fuzz_playback");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    const std::string path = (s_root / "input.rec").string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    std::fwrite(input, 1, size, file);
    std::fclose(file);
    g_Switches.playbackInput = true;
    g_Switches.recordInput = false;
    g_Switches.inputFile = path;
    InputRecording_Open();
    if (!InputRecording_IsPlayingFile()) std::abort();
    // The file ends after at most one frame per record and the short one after them.
    const size_t frames = size / kInputFrameRecordSize + 2;
    uint32_t sum = 0;
    for (size_t f = 0; f < frames; ++f) {
        IOFrameInput frame{};
        if (!InputRecording_ReadFrame(&frame)) std::abort();
        InputRecording_AfterMerge(&frame);
        int x = 0, y = 0;
        InputRecording_GetCursorScreen(&x, &y);
        sum += uint32_t(frame.mouseX) + frame.keyHeld[65] + uint32_t(x) + uint32_t(y);
    }
    g_sink = sum;
    InputRecording_Close();
    return 0;
}
