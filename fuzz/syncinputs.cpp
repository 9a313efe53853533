// Fuzz target: the rollback synchroniser driven as a back end drives it, two to four players,
// the local one and peers whose inputs come from the fuzz input (generation, frame, size and
// bits, each near the expected value or anything at all). Per frame: the peers' inputs, the
// rollback check, the local input (refused at the barrier), every player's input, one step of
// the counter game (now and then synchronising on the frame, again on each re-run of it), the advance. No input may trip a
// consistency check (which ends the process), crash, or make a queue store more than one input
// and its padding at once.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CounterGame.h"
#include "FuzzRollback.h"
#include "net/rollback/Sync.h"

namespace {

// A value near what a correct peer sends, or any value at all.
int32_t Near(FuzzBytes& in, int32_t expected)
{
    const uint8_t how = in.U8();
    if (how < 200) return expected + int32_t(how % 5) - 2;
    return in.I32();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_InitializeRollback();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace rollback;
    FuzzBytes in(data, size);
    const int32_t players = 2 + in.U8() % 3;
    const int32_t inputSize = 1 + in.U8() % 4;
    CounterGame game;
    std::vector<ConnectStatus> statuses(static_cast<size_t>(players));
    Sync sync(statuses.data());
    sync.Init({&game, 8, players, inputSize});
    sync.SetFrameDelay(0, in.U8() % 4);
    const std::vector<bool> active(static_cast<size_t>(players), true);
    std::vector<uint8_t> values(static_cast<size_t>(players * inputSize));
    // The frames on which the game synchronises, decided when a frame first runs live, so that a
    // re-run of the frame synchronises again as a deterministic game would.
    std::vector<int8_t> syncOnFrame(1024, -1);
    bool live = false;
    uint8_t syncByte = 0;
    game.frameHook = [&] {
        sync.SynchronizeInputs(values.data(), int32_t(values.size()));
        game.Step(values.data(), int32_t(values.size()));
        int8_t& decided = syncOnFrame[size_t(sync.GetFrameCount()) % syncOnFrame.size()];
        if (decided == -1) decided = live && syncByte >= 250 ? 1 : 0;
        if (decided == 1) sync.SyncOnFrame(true, active);
        sync.IncrementFrame();
    };

    for (int frames = 0; frames < 400 && !in.Empty(); ++frames) {
        const int remotes = in.U8() % 4;
        for (int r = 0; r < remotes; ++r) {
            const int queue = 1 + in.U8() % (players - 1);
            GameInput input;
            input.Init(nullptr, inputSize);
            const InputQueue& target = sync.Queue(queue);
            input.generation = Near(in, target.LastAddedFrameGeneration() < 0 ? sync.GetGeneration()
                                                                              : target.LastAddedFrameGeneration());
            input.frame = Near(in, target.LastUserAddedFrame() + 1);
            if (in.U8() >= 240) input.size = in.I32();
            for (int i = 0; i < GameInput::kCapacity; ++i) input.bits[i] = i < inputSize ? in.U8() % 4 : 0;
            sync.AddRemoteInput(queue, input);
        }
        sync.CheckSimulation();

        GameInput local;
        local.Init(nullptr, inputSize);
        local.bits[0] = in.U8() % 4;
        std::vector<GameInput> stored;
        if (sync.AddLocalInput(0, local, active, &stored) != 0) continue;
        if (stored.size() > 21) __builtin_trap(); // an input after at most 20 frames of padding
        syncByte = in.U8();
        live = true;
        game.frameHook();
        live = false;
    }
    return 0;
}
