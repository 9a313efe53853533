#pragma once
// RollbackNetworkInfo: the network information the session facade keeps for display, filled by
// the networked back end every 500 ms.

#include <cstdint>
#include <vector>

namespace rollback {

struct RollbackEndpointInfo {
    uint32_t queue = 0;
    int32_t frame_advantage = 0;
    uint32_t round_trip = 0; // ms
    uint32_t frame_rate = 0; // the peer's
    uint32_t frame_delay = 0; // the peer's
};

struct RollbackNetworkInfo {
    uint32_t kbits_sent = 0; // per second since the last update
    uint32_t kbits_received = 0;
    uint32_t packets_sent = 0;
    uint32_t packets_received = 0;
    uint32_t frame_rate = 0;
    uint32_t frames_resimulated = 0;
    uint32_t frame_delay = 0;
    uint32_t time_sync_total = 0;
    uint32_t barrier_refusals = 0;
    int32_t relay_ping = -1;
    int32_t endpoint_count = 0;
    int32_t state_bytes = 0;     // written by the game side's state save
    int32_t saved_instances = 0; // likewise
    std::vector<RollbackEndpointInfo> endpoints;
};

} // namespace rollback
