#pragma once
// PeerMesh: two to four networked back ends over a FakeNetwork on a fake clock, each with its
// own counter game fed by its own inputs, played tick by tick as the game side plays a frame
// (poll, local input, inputs of all players, step, advance). Each peer records the checksum of
// every frame once it is confirmed, which is what the peers must agree on.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "CounterGame.h"
#include "FakeNetwork.h"
#include "net/rollback/Peer2PeerBackend.h"
#include "net/rollback/RollbackRandom.h"
#include "platform/FakeClock.h"

struct MeshPeer {
    CounterGame game;
    std::unique_ptr<rollback::Peer2PeerBackend> backend;
    int32_t handle = -1;
    int32_t players = 0;
    bool alive = true;
    std::function<uint8_t(int32_t frame)> inputOf;
    std::map<int32_t, uint32_t> confirmedChecksums;
    std::vector<int32_t> localInputAnswers; // what AddLocalInput answered during re-runs
    std::function<void()> duringRerun;
    uint32_t flags = 0;
    int32_t played = 0; // live frames

    std::vector<rollback::RollbackEventCode> Codes() const
    {
        std::vector<rollback::RollbackEventCode> codes;
        for (const auto& event : game.events) codes.push_back(event.code);
        return codes;
    }
    bool Has(rollback::RollbackEventCode code) const
    {
        for (const auto& event : game.events)
            if (event.code == code) return true;
        return false;
    }

    void Simulate()
    {
        uint8_t values[rollback::GameInput::kCapacity] = {};
        backend->SyncInput(values, players, &flags);
        game.Step(values, players);
        backend->AdvanceFrame();
    }
    // One frame of the game loop; true when a frame was played.
    bool Tick()
    {
        if (!alive) return false;
        backend->DoPoll();
        const uint8_t input = inputOf ? inputOf(backend->GetSync().GetFrameCount()) : 0;
        if (backend->AddLocalInput(handle, &input, 1) != 0) return false;
        Simulate();
        ++played;
        Record();
        return true;
    }
    void Record()
    {
        const int32_t confirmed = backend->GetConfirmedFrame();
        for (int32_t f = confirmed; f >= 0 && f > confirmed - rollback::Sync::kSavedFrames; --f) {
            if (confirmedChecksums.count(f) != 0) break;
            uint32_t checksum = 0;
            if (backend->GetSync().GetFrameChecksum(f, &checksum)) confirmedChecksums[f] = checksum;
        }
    }
};

class PeerMesh {
public:
    static constexpr uint16_t kBasePort = 7000;
    static constexpr int64_t kFrameMs = 16;

    explicit PeerMesh(int players, int spectators = 0) : m_scoped(m_clock)
    {
        rollback::RollbackRandom_Seed(11);
        AdvanceMs(10'000);
        for (int i = 0; i < players; ++i) {
            auto peer = std::make_unique<MeshPeer>();
            peer->players = players;
            peer->backend = rollback::Peer2PeerBackend::Create(&peer->game, network.Open(uint16_t(kBasePort + i)),
                                                               uint16_t(kBasePort + i), players, 1);
            MeshPeer* raw = peer.get();
            peer->game.frameHook = [raw] {
                if (raw->duringRerun) raw->duringRerun();
                raw->Simulate();
            };
            peer->inputOf = [i](int32_t frame) { return uint8_t((frame * (i + 3)) / 7 % 5 + i * 16); };
            for (int p = 0; p < players; ++p) {
                rollback::RollbackPlayer player;
                player.player_num = p + 1;
                if (p == i) {
                    player.type = rollback::kPlayerLocal;
                    peer->backend->AddPlayer(player, &peer->handle);
                } else {
                    player.type = rollback::kPlayerRemote;
                    player.address = FakeNetwork::Loopback(0).address;
                    player.port = uint16_t(kBasePort + p);
                    int32_t ignored = 0;
                    peer->backend->AddPlayer(player, &ignored);
                }
            }
            for (int s = 0; s < spectators; ++s) {
                rollback::RollbackPlayer spectator;
                spectator.type = rollback::kPlayerSpectator;
                spectator.address = FakeNetwork::Loopback(0).address;
                spectator.port = uint16_t(kBasePort + 100 + s);
                peer->backend->AddPlayer(spectator, nullptr);
            }
            peers.push_back(std::move(peer));
        }
    }

    void AdvanceMs(int64_t ms) { m_clock.Advance(ms * 1000); }
    // One frame on every live peer, then the frame's time.
    void Tick()
    {
        for (auto& peer : peers) peer->Tick();
        if (onTick) onTick();
        AdvanceMs(kFrameMs);
    }
    // Ticks until every live peer runs, within a bound.
    bool Start(int maxTicks = 600)
    {
        for (int t = 0; t < maxTicks; ++t) {
            bool all = true;
            for (auto& peer : peers)
                if (peer->alive && peer->backend->Synchronizing()) all = false;
            if (all) return true;
            Tick();
        }
        return false;
    }
    // Ticks until every live peer has played frames live frames, within a bound.
    void PlayUntil(int32_t frames, int maxTicks = 20'000)
    {
        for (int t = 0; t < maxTicks; ++t) {
            bool done = true;
            for (auto& peer : peers)
                if (peer->alive && peer->played < frames) done = false;
            if (done) return;
            Tick();
        }
    }
    // Frames both peers confirmed, and how many of them differ.
    static std::pair<int, int> Compare(const MeshPeer& a, const MeshPeer& b)
    {
        int common = 0, different = 0;
        for (const auto& [frame, checksum] : a.confirmedChecksums) {
            auto it = b.confirmedChecksums.find(frame);
            if (it == b.confirmedChecksums.end()) continue;
            ++common;
            if (it->second != checksum) ++different;
        }
        return {common, different};
    }

    FakeNetwork network;
    std::vector<std::unique_ptr<MeshPeer>> peers;
    std::function<void()> onTick;

private:
    FakeClock m_clock{1'000'000};
    ScopedClockSource m_scoped;
};
