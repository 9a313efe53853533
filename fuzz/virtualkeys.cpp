// Fuzz target: the virtual keys' section of a saved game (IO_ReadVirtualKeys). A refused section
// leaves the table as it was; an accepted one is installed, reacts to a touch in every key and
// draws, and writes a section that reads back to the same table.
//
// Seeds: "-write_seeds=<folder>" writes the section of a new table and of one with keys in use,
// shown and hidden (the fuzz build runs it; fuzz/README.md).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "input/PointerEvents.h"
#include "input/VirtualKeys.h"
#include "lib/Buffer.h"
#include "runner/data/SaveValues.h"

namespace {

std::vector<uint8_t> Section()
{
    Buffer_Standard buffer(512, BUFFER_GROW, 1);
    IO_SaveVirtualKeys(&buffer);
    return std::vector<uint8_t>(buffer.m_data, buffer.m_data + buffer.m_cursor);
}

void WriteSeeds(const std::string& folder)
{
    IO_InitVirtualKeys();
    Fuzz_WriteFile(folder + "/new.vk", Section());
    IO_AddVirtualKey(0, 0, 32, 32, 65);
    IO_AddVirtualKey(40, 0, 32, 32, 0);
    IO_GetVirtualKey(1)->mouseButton = 1;
    IO_GetVirtualKey(1)->flags |= kVirtualKeyVisible;
    Fuzz_WriteFile(folder + "/two_keys.vk", Section());
    IO_InitVirtualKeys();
}

bool Read(const std::vector<uint8_t>& bytes, SavedVirtualKeys* saved)
{
    std::vector<uint8_t> copy = bytes;
    Buffer_Standard buffer(copy.data(), int32_t(copy.size()), BUFFER_FIXED, 1, false);
    buffer.m_usedSize = int32_t(copy.size());
    Save_ClearReadFailure();
    return IO_ReadVirtualKeys(&buffer, saved);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz_QuietConsoles();
    Fuzz_WriteSeedsIfAsked(*argc, *argv, WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size > (1 << 20)) return 0;
    IO_InitVirtualKeys();
    const std::vector<uint8_t> before = Section();
    SavedVirtualKeys saved;
    if (!Read(std::vector<uint8_t>(input, input + size), &saved)) {
        if (Section() != before) std::abort();
        return 0;
    }
    IO_InstallVirtualKeys(saved);
    if (IO_GetVirtualKeyCount() < 0 || IO_GetVirtualKeyCount() > kVirtualKeyRecords) std::abort();
    for (int i = 0; i < IO_GetVirtualKeyCount(); ++i) {
        const VirtualKeyRecord* key = IO_GetVirtualKey(i);
        g_FramePointerEvents[i % kPointerEventRecords] = {kPointerStatePressed, key->left, key->top, i};
    }
    IO_UpdateVirtualKeys();
    IO_BuildVirtualKeyVertices(-1, -1, 640, 480, 0, 0);
    IO_BuildVirtualKeyVertices(int(size % 7) - 1, 3, 640, 480, 10, 10);
    const std::vector<uint8_t> written = Section();
    SavedVirtualKeys again;
    if (!Read(written, &again) || again.count != saved.count) std::abort();
    if (std::memcmp(again.records, saved.records, sizeof(VirtualKeyRecord) * size_t(saved.count)) != 0) std::abort();
    PointerEvents_ClearFrame();
    return 0;
}
