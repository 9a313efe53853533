#pragma once
// Peer2PeerBackend: the networked back end. Each machine runs the game for up to four players,
// sends its local player's input to every other player's machine, predicts what has not arrived,
// and rolls back and runs again when a prediction proves wrong; up to 32 spectators receive the
// confirmed inputs of all players. It owns the synchroniser, the transport and its poll, one
// endpoint per player and per spectator, and optionally a relay session through which players
// are matched and datagrams routed.
//
// Nothing a peer or the relay sends can trip a consistency check: a relay room outside one to
// four players is a refusal, a start that would drop a player already confirmed is ignored, and a
// disconnect frame older than the saved frames is taken at the oldest one still held.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "net/rollback/Backend.h"
#include "net/rollback/NetworkInfo.h"
#include "net/rollback/Poll.h"
#include "net/rollback/SessionListener.h"
#include "net/rollback/Sync.h"
#include "net/rollback/Udp.h"
#include "net/rollback/UdpMsg.h"
#include "net/rollback/UdpProtocol.h"
#include "net/rollback/UdpRelayProtocol.h"

namespace rollback {

struct FrameRateMeter {
    int32_t nominal = 60;
    uint32_t count = 0;
    int32_t last_frame = -1;
    uint32_t last_time = 0;
    uint32_t samples[10] = {60, 60, 60, 60, 60, 60, 60, 60, 60, 60};
};
int32_t FrameRateMeter_Average(const FrameRateMeter& meter);
// One sample at frame, when it lies beyond the last.
void FrameRateMeter_Sample(FrameRateMeter* meter, int32_t frame, uint32_t now);

class Peer2PeerBackend final : public Backend, public Udp::Callbacks {
public:
    static constexpr int kMaxSpectators = 32;
    static constexpr int kPredictionFrames = 8;
    static constexpr int32_t kNoFrame = 0x0EFFFFFF;
    static constexpr uint32_t kDefaultDisconnectTimeout = 5000;
    static constexpr uint32_t kDefaultDisconnectNotifyStart = 750;
    static constexpr int32_t kSpectatorQueueBase = 1000;
    static constexpr uint32_t kNetworkInfoMs = 500;

    // Null when the player count is not 1 to 4, the input size not 1 to 30 bytes, or the inputs
    // of all players (what a spectator receives per frame) above 30 bytes.
    static std::unique_ptr<Peer2PeerBackend> Create(SessionListener* listener, const char* gameName, uint16_t localPort,
                                                    int32_t playerCount, int32_t inputSize, uint64_t gameValue);
    // The same over a transport socket of the caller's (tests); null socket binds localPort.
    static std::unique_ptr<Peer2PeerBackend> Create(SessionListener* listener, std::unique_ptr<UdpBackend> socket,
                                                    uint16_t localPort, int32_t playerCount, int32_t inputSize);
    ~Peer2PeerBackend() override;
    Peer2PeerBackend(const Peer2PeerBackend&) = delete;
    Peer2PeerBackend& operator=(const Peer2PeerBackend&) = delete;

    int32_t DoPoll() override;
    int32_t AddPlayer(const RollbackPlayer& player, int32_t* handle) override;
    int32_t AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t size) override;
    int32_t SyncInput(uint8_t* values, int32_t size, uint32_t* disconnectFlags) override;
    int32_t AdvanceFrame() override;
    int32_t DisconnectPlayer(int32_t handle) override;
    int32_t GetNetworkStats(RollbackNetworkStats* stats, int32_t handle) override;
    int32_t SetFrameDelay(int32_t frames) override;
    int32_t SetDisconnectTimeout(uint32_t milliseconds) override;
    int32_t SetDisconnectNotifyStart(uint32_t milliseconds) override;
    int32_t SetChecksumReporting(uint8_t on) override;
    int32_t SyncOnFrame(uint8_t startGeneration) override;
    int32_t StartGame() override;
    int32_t SendChat(const char* text, uint32_t destination) override;
    int32_t SetLocalPlayerPrefs(const uint8_t* bytes, uint32_t size) override;
    int32_t SetUserToken(const char* text) override;
    int32_t SetExtraNetworkLatency(int32_t milliseconds) override;
    int32_t GetConfirmedFrame() override { return m_sync.GetLastConfirmedFrame(); }

    void OnMsg(const SocketAddress& source, const uint8_t* message, int length) override;
    void OnRelayMsg(const SocketAddress& source, const UdpRelayMsg& message, int length) override;

    // Plays through the relay server at relay: every peer is reached through it, matched by
    // queue; the room's answer re-initialises the players. Asks for a room at once.
    void AttachRelay(const SocketAddress& relay, bool manualStart, bool playerPrefs);
    // A direct session tells the game its local player and count (event 1009, as a relay's room
    // does) at its first poll.
    void AnnounceLocalPlayer() { m_announcePending = true; }
    // The facade's network information, every kNetworkInfoMs.
    void FillNetworkInfo(RollbackNetworkInfo* info);
    using Backend::UpdateNetworkInfo;
    void UpdateNetworkInfo(RollbackNetworkInfo* info) override { FillNetworkInfo(info); }

    const Sync& GetSync() const { return m_sync; }
    UdpProtocol& Endpoint(int queue) { return *m_endpoints[size_t(queue)]; }
    UdpProtocol& Spectator(int index) { return *m_spectators[size_t(index)]; }
    Udp& Transport() { return m_udp; }
    UdpRelayProtocol* Relay() { return m_relay.get(); }
    const ConnectStatus& LocalConnectStatus(int queue) const { return m_localConnectStatus[queue]; }
    bool Synchronizing() const { return m_synchronizing; }
    bool Refused() const { return m_refused; }
    int32_t PlayerCount() const { return m_numPlayers; }
    int32_t LocalPlayer() const { return m_localPlayer; }
    int32_t NextSpectatorFrame() const { return m_nextSpectatorFrame; }
    const FrameRateMeter& Meter() const { return m_frameRate; }
    // Peer inputs the synchroniser refused, each of which gave its peer up.
    int32_t RefusedPeerInputs() const { return m_refusedPeerInputs; }
    // Queues given up at the oldest saved frame, the frame a peer gave being older.
    int32_t ClampedDisconnects() const { return m_clampedDisconnects; }
    // Local inputs refused while a peer could still change a frame about to leave the saved ones.
    int32_t WaitsForPeers() const { return m_waitsForPeers; }

private:
    Peer2PeerBackend(SessionListener* listener, std::unique_ptr<UdpBackend> socket, uint16_t localPort,
                     int32_t playerCount, int32_t inputSize);

    void OnProtocolEvent(const UdpProtocolEvent& event, int32_t handle);
    void OnPeerProtocolEvent(const UdpProtocolEvent& event, int queue);
    void OnSpectatorProtocolEvent(const UdpProtocolEvent& event, int index);
    void PollRelayEvents();
    void Refuse(const RollbackEvent& event);
    void DelayedInit(uint32_t playerCount, uint32_t localPlayer);
    bool DisconnectInactive(uint32_t mask);
    void MarkQueueDisconnected(int queue, int32_t frame);
    void CheckAllSynchronized();
    int32_t PollTwoPlayers();
    int32_t PollNPlayers();
    int32_t CorrectionFloor(int32_t local) const;
    std::vector<bool> ActivePlayers() const;
    void StartEndpoint(UdpProtocol& endpoint, int32_t queue, const RollbackPlayer& player, int32_t inputSize);
    void ResetConnectStatus();
    void MakeEndpoints();
    void Post(const RollbackEvent& event);
    void AutomaticFrameDelay();
    void TimeSync(int32_t frame);
    void ReportChecksums(int32_t confirmed);
    // Frames g to g + 10 of a generation starting at g, then every 60th.
    bool ChecksumDue(int32_t frame) const;

    SessionListener* m_listener; // borrowed
    std::unique_ptr<UdpRelayProtocol> m_relay;
    Poll m_poll;
    ConnectStatus m_localConnectStatus[UDP_MSG_MAX_PLAYERS];
    Sync m_sync{m_localConnectStatus};
    Udp m_udp;
    std::vector<std::unique_ptr<UdpProtocol>> m_endpoints;
    std::unique_ptr<UdpProtocol> m_spectators[kMaxSpectators];
    int32_t m_numSpectators = 0;
    int32_t m_inputSize;
    bool m_synchronizing = true;
    bool m_initialized = true;
    int32_t m_numPlayers;
    int32_t m_nextSpectatorFrame = 0;
    int32_t m_localPlayer = -1;
    int32_t m_refusedPeerInputs = 0;
    int32_t m_waitsForFirstInput = 0;
    int32_t m_waitsForPeers = 0;
    int32_t m_clampedDisconnects = 0;
    bool m_announcePending = false;
    // The relay refused this client, or this side the relay's room: the session is over.
    bool m_refused = false;

    uint32_t m_disconnectTimeout = kDefaultDisconnectTimeout;
    uint32_t m_disconnectNotifyStart = kDefaultDisconnectNotifyStart;
    bool m_automaticFrameDelay = false;
    int32_t m_nextTimeSyncFrame = 0;
    int32_t m_timeSyncTotal = 0;
    bool m_checksumReporting = false;
    int32_t m_nextChecksumFrame = 0;
    // The checksums of frames due for a report, as last saved. More than two players confirm a
    // frame once every peer has its inputs, which can be after it left the ring of saved states;
    // no rollback reaches a frame outside the ring, so the last checksum seen there is final.
    std::map<int32_t, uint32_t> m_dueChecksums;
    uint32_t m_routingWord = 0;
    SocketAddress m_relayEndpoint;
    bool m_manualStart = false;
    bool m_playerPrefs = false;
    bool m_startReceived = false;
    uint32_t m_lastNetworkInfoTime = 0;
    bool m_networkInfoStarted = false;
    uint32_t m_previousCounters[4] = {};
    FrameRateMeter m_frameRate;
};

} // namespace rollback
