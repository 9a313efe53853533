// Fuzz target: decompressed input playback data, as a load hands it over after decompression
// (InputPlayback_LoadData). Accepted data is then replayed frame by frame into the frame copy
// until playback ends by itself, which it must do within the frames the data can hold; a frame
// block is never read past the data.
//
// Seeds: "-write_seeds=<folder>" writes recordings of each flag set (the fuzz build runs it;
// fuzz/README.md).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/MemoryManager.h"
#include "input/InputPlayback.h"
#include "input/InputState.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"
#include "lib/DsMap.h"
#include "net/HttpRequestList.h"

namespace {

void WriteSeeds(const std::string& folder)
{
    for (int flags : {0, 1, 3, 4, 5, 7}) {
        InputPlaybackState state;
        InputPlayback_StartRecording(state, flags);
        for (int frame = 0; frame < 3; ++frame) {
            g_IOFrame.keyHeld[65] = uint8_t(frame & 1);
            g_IOFrame.deviceX[0] = frame * 7;
            InputPlayback_RecordFrame(state, g_IOFrame);
        }
        Buffer_Standard* buffer = GetIBuffer(state.recordBuffer);
        const int32_t end = buffer->Seek(1, 0);
        std::vector<uint8_t> bytes(buffer->m_data, buffer->m_data + end);
        std::memcpy(&bytes[size_t(state.countOffset)], &state.frameCount, 4);
        Fuzz_WriteFile(folder + "/flags" + std::to_string(flags) + ".play", bytes);
        BufferTable_Free(state.recordBuffer);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz_QuietConsoles();
    BufferTable_InitLocks();
    Fuzz_WriteSeedsIfAsked(*argc, *argv, WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size > (1 << 20)) return 0;
    auto* data = static_cast<uint8_t*>(MemoryManager::Alloc(size + 1, __FILE__, __LINE__, false));
    std::memcpy(data, input, size);
    InputPlaybackState state;
    if (InputPlayback_LoadData(state, data, int32_t(size))) {
        InputPlayback_Start(state);
        // Each replayed frame reads at least nothing; the data runs out after at most size
        // frames of four bytes or more, and a flag set of no devices ends at once.
        for (size_t frame = 0; state.playing; ++frame) {
            if (frame > size) std::abort();
            InputPlayback_PlayFrame(state, &g_IOFrame);
        }
    }
    BufferTable_Free(state.playBuffer);
    // The end event's map goes with its request, as the asynchronous pass would destroy it.
    for (HTTP_REQ_CONTEXT* request = g_pHttpHead; request != nullptr; request = request->m_next) {
        int32_t map = -1;
        if (request->m_resultFunction != nullptr) request->m_resultFunction(request, request->m_userData, &map);
        DsMapDestroyByIndex(map);
    }
    HttpRequestList_Free();
    std::memset(&g_IOFrame, 0, sizeof g_IOFrame);
    return 0;
}
