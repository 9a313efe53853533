// Fuzz target: saved games, as game_load and game_load_buffer read them, on the fuzz game's world
// (FuzzRunner.cpp). A stream is read whole and checked before anything changes: a refused one
// must leave the world's saved form byte for byte as it was; one that is accepted changes the
// world, which then starts again so that every input meets the same state.
//
// Seeds: "-write_seeds=<folder>" saves the started game, and the game after a room change, into
// the folder (the fuzz build runs it; fuzz/README.md).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzRunner.h"
#include "FuzzSupport.h"
#include "core/Error.h"
#include "lib/Buffer.h"
#include "runner/builtins/GameSave.h"
#include "runner/world/RoomChange.h"

namespace {

std::vector<uint8_t> SaveGame()
{
    Buffer_Standard buffer(1024, BUFFER_GROW, 1);
    if (!GameSave_Write(buffer)) std::abort();
    return std::vector<uint8_t>(buffer.m_data, buffer.m_data + buffer.m_usedSize);
}

void WriteSeeds(const std::string& folder)
{
    FuzzRunner_Start();
    Fuzz_WriteFile(folder + "/first_room.sav", SaveGame());
    SwitchRoom(1);
    Fuzz_WriteFile(folder + "/second_room.sav", SaveGame());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz_WriteSeedsIfAsked(*argc, *argv, WriteSeeds);
    FuzzRunner_Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size > (1 << 20)) return 0;
    std::vector<uint8_t> bytes(input, input + size);
    Buffer_Standard buffer(bytes.data(), int32_t(size), BUFFER_FIXED, 1, false);
    buffer.m_usedSize = int32_t(size);
    // The state as a saved game writes it: a refused input must leave every byte of it as it was.
    const std::vector<uint8_t> before = SaveGame();
    bool accepted = false;
    try {
        accepted = GameSave_Read(buffer);
    } catch (const PTTWLException&) {
        // "Save game format has changed" and the like: refused before anything changed.
    }
    if (!accepted && SaveGame() != before) std::abort();
    if (accepted) FuzzRunner_Restart();
    Fuzz_Collect();
    return 0;
}
