// The rollback core's two hot paths, each beside its floor: the checksum of a saved frame against
// zlib's adler32 over the same 256 KB, and a rollback of 8 frames with a 64 KB state (each frame
// saved as a copy, loaded as a copy, checksummed) against the same copies and checksums written
// out by hand. Read the pairs' times together: the checksum should stay within 1.5 times adler32,
// the rollback within 1.3 times its floor.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>
#include <zlib.h>

#include "net/rollback/Sync.h"

namespace {

using namespace rollback;

std::vector<uint8_t> Bytes(size_t size)
{
    std::vector<uint8_t> bytes(size);
    uint32_t x = 12345;
    for (uint8_t& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = uint8_t(x >> 16);
    }
    return bytes;
}

void BM_FrameChecksum(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = Bytes(256 * 1024);
    for (auto _ : state) benchmark::DoNotOptimize(Sync_Checksum(bytes.data(), int32_t(bytes.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_FrameChecksum);

void BM_Adler32Floor(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = Bytes(256 * 1024);
    for (auto _ : state) benchmark::DoNotOptimize(adler32(1, bytes.data(), uInt(bytes.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_Adler32Floor);

constexpr size_t kStateBytes = 64 * 1024;
constexpr int kRollbackFrames = 8;

// A game whose state is 64 KB of bytes: saved as a new copy, loaded by copying back.
class CopyGame : public SessionListener {
public:
    std::vector<uint8_t> state = Bytes(kStateBytes);
    Sync* sync = nullptr;

    bool SaveGameState(uint8_t** buffer, int32_t* length, void** idList, int32_t* idListLength) override
    {
        *buffer = static_cast<uint8_t*>(std::malloc(kStateBytes));
        std::memcpy(*buffer, state.data(), kStateBytes);
        *length = int32_t(kStateBytes);
        *idList = nullptr;
        *idListLength = 0;
        return true;
    }
    bool LoadGameState(const uint8_t* buffer, int32_t length, const void*, int32_t) override
    {
        std::memcpy(state.data(), buffer, size_t(length));
        return true;
    }
    bool LogGameState(const char*, const uint8_t*, int32_t) override { return true; }
    bool CompareStates(const uint8_t*, int32_t, const uint8_t*, int32_t) override { return true; }
    void FreeBuffer(void* block) override { std::free(block); }
    bool AdvanceFrame() override
    {
        uint8_t input[1];
        sync->SynchronizeInputs(input, 1);
        state[0] = uint8_t(state[0] + input[0] + 1);
        sync->IncrementFrame();
        return true;
    }
    bool OnEvent(const RollbackEvent&) override { return true; }
    bool OnAllPlayersReady() override { return true; }
};

void BM_AdjustSimulation(benchmark::State& state)
{
    CopyGame game;
    ConnectStatus status[1];
    Sync sync(status);
    game.sync = &sync;
    sync.Init({&game, 8, 1, 1});
    const std::vector<bool> active{true};
    for (int f = 0; f < 20; ++f) {
        GameInput input;
        input.Init(nullptr, 1);
        input.bits[0] = uint8_t(f);
        std::vector<GameInput> stored;
        sync.AddLocalInput(0, input, active, &stored);
        game.AdvanceFrame();
    }
    const int32_t present = sync.GetFrameCount();
    for (auto _ : state) sync.AdjustSimulation(present - kRollbackFrames);
    benchmark::DoNotOptimize(game.state[0]);
}
BENCHMARK(BM_AdjustSimulation);

// One load and, per frame, one save with its checksum: what a rollback cannot do without.
void BM_AdjustSimulationFloor(benchmark::State& state)
{
    std::vector<uint8_t> live = Bytes(kStateBytes);
    std::vector<uint8_t*> ring(10);
    for (uint8_t*& saved : ring) {
        saved = static_cast<uint8_t*>(std::malloc(kStateBytes));
        std::memcpy(saved, live.data(), kStateBytes);
    }
    uint32_t checksums = 0;
    for (auto _ : state) {
        std::memcpy(live.data(), ring[0], kStateBytes);
        for (int f = 1; f <= kRollbackFrames; ++f) {
            live[0] = uint8_t(live[0] + 1);
            std::free(ring[size_t(f)]);
            ring[size_t(f)] = static_cast<uint8_t*>(std::malloc(kStateBytes));
            std::memcpy(ring[size_t(f)], live.data(), kStateBytes);
            checksums += Sync_Checksum(ring[size_t(f)], int32_t(kStateBytes));
        }
    }
    benchmark::DoNotOptimize(checksums);
    for (uint8_t* saved : ring) std::free(saved);
}
BENCHMARK(BM_AdjustSimulationFloor);

} // namespace
