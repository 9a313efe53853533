#pragma once
// UdpProtocol: this machine's end of the conversation with one remote player or spectator. It
// synchronises with its peer in five round trips, then streams the local inputs (resent until
// acknowledged), keeps the link alive, measures the round trip, the frame rate and the
// bandwidth, notices silence, and hands what it learns to the back end as events.
//
// What a peer sends is checked before it is used: a datagram that does not hold its declared
// layout, an input run that fails any decoding check, or an acknowledgement of inputs this side
// never had, is dropped ("recv rejecting") and counted; nothing it carries can trip a
// consistency check. At most kMaxPendingOutput inputs wait for an acknowledgement: a peer that
// leaves that many unacknowledged is given up.
//
// The receive sequence, against which late datagrams are dropped, moves only for a message taken
// whole, and the sync messages never move it. Nothing vouches for a datagram's sequence number,
// so it is believed only of a message that brings news (input frames that continue the received
// ones, or an acknowledgement of pending inputs: no late or replayed datagram holds either) or
// that lies a few numbers on. News is taken whatever its number, so a forged number can hold
// back no more than the messages before the peer's next frame.

#include <cstdint>
#include <deque>
#include <vector>

#include "net/rollback/Backend.h"
#include "net/rollback/GameInput.h"
#include "net/rollback/Poll.h"
#include "net/rollback/Sync.h"
#include "net/rollback/Udp.h"
#include "net/rollback/UdpMsg.h"

namespace rollback {

struct UdpProtocolEvent {
    enum Type : int32_t {
        Unknown = -1,
        Connected = 0,
        Synchronizing = 1,
        Synchronized = 2,
        Input = 3,
        Disconnected = 4,
        NetworkInterrupted = 5,
        NetworkResumed = 6,
    };
    Type type = Unknown;
    GameInput input;
    struct {
        int32_t total = 0;
        int32_t count = 0;
    } synchronizing;
    struct {
        int32_t disconnect_timeout = 0;
    } network_interrupted;
};

class UdpProtocol final : public IPollSink {
public:
    static constexpr int kSyncRoundTrips = 5;
    static constexpr uint32_t kSyncRetryMs = 2000;
    static constexpr uint32_t kSyncRetryConnectedMs = 200;
    static constexpr uint32_t kPendingResendMs = 200;
    static constexpr uint32_t kQualityReportMs = 1000;
    static constexpr uint32_t kNetworkStatsMs = 1000;
    static constexpr uint32_t kKeepAliveMs = 200;
    static constexpr uint32_t kShutdownMs = 5000;
    static constexpr int kUdpOverheadBytes = 28;
    static constexpr int kAdvantageRing = 40;
    static constexpr size_t kMaxPendingOutput = 128;

    enum State { Syncing, Running, Disconnected };

    UdpProtocol();

    // ip in network order, port in host order; localStatus is the back end's four records (or
    // null). Registers with poll: an endpoint is initialised once.
    void Init(Udp* udp, Poll* poll, int32_t queue, uint32_t ip, uint16_t port, ConnectStatus* localStatus,
              uint32_t routingWord);
    // Bytes of every input this peer sends; a run of any other size is refused.
    void SetInputSize(int32_t size) { m_inputSize = size; }
    void Synchronize();

    bool HandlesMsg(const SocketAddress& source, const uint8_t* message, int length) const;
    void OnMsg(const uint8_t* message, int length);
    void SendInput(const GameInput& input);
    bool GetEvent(UdpProtocolEvent* event);
    bool GetPeerConnectStatus(int id, int32_t* frame) const;
    void GetNetworkStats(RollbackNetworkStats* stats) const;
    void SetLocalFrameNumber(int32_t localFrame, int32_t localFrameDelay);
    int RecommendFrameDelay() const;
    void OnNewGeneration(int32_t generation);
    void Disconnect();
    bool OnLoopPoll() override;

    void SetDisconnectTimeout(uint32_t ms) { m_disconnectTimeout = ms; }
    void SetDisconnectNotifyStart(uint32_t ms) { m_disconnectNotifyStart = ms; }
    void SetLocalFrameRate(int32_t fps) { m_localFrameRate = fps; }
    void SetSendLatency(int32_t ms) { m_sendLatency = ms; }
    void SetLocalSlot(bool on) { m_localSlot = on; }
    // Leaves the endpoint inactive (the local player's slot has no peer).
    void Deactivate() { m_udp = nullptr; }

    bool IsStarted() const { return m_udp != nullptr; }
    bool IsLocalSlot() const { return m_localSlot; }
    bool IsRunning() const { return m_currentState == Running; }
    bool IsSyncing() const { return m_currentState == Syncing; }
    bool IsConnected() const { return m_connected; }
    State CurrentState() const { return m_currentState; }
    int32_t Queue() const { return m_queue; }
    int32_t GetRoundTripTime() const { return m_roundTripTime; }
    int32_t GetRemoteFrameDelay() const { return m_remoteFrameDelay; }
    int32_t GetRemoteFrameRate() const { return m_remoteFrameRate; }
    int32_t GetLocalFrameAdvantage() const { return m_localFrameAdvantage; }
    size_t PendingOutput() const { return m_pendingOutput.size(); }
    uint16_t MagicNumber() const { return m_magicNumber; }
    // The sequence number late messages are measured against.
    uint16_t ReceiveSequence() const { return m_nextRecvSeq; }
    // Messages dropped for failing a check.
    int32_t RejectedMessages() const { return m_rejected; }
    const GameInput& LastReceivedInput() const { return m_lastReceivedInput; }
    const GameInput& LastAckedInput() const { return m_lastAckedInput; }

    // Fills the advantage ring (tests of RecommendFrameDelay).
    void SetAdvantageSamples(int32_t value);

private:
    struct QueueEntry {
        uint32_t queueTime;
        SocketAddress destination;
        UdpMsg msg;
    };
    struct DelayedMsg {
        uint32_t releaseTime;
        std::vector<uint8_t> bytes;
    };

    void SendMsg(UdpMsg& msg);
    void PumpSendQueue();
    void WriteRouting(UdpMsg& msg) const;
    void Transmit(UdpMsg& msg, const SocketAddress& destination);
    void ProcessMsg(const uint8_t* message, int length);
    void SendSyncRequest();
    void SendPendingOutput();
    void QueueEvent(const UdpProtocolEvent& event);
    void QueueEvent(UdpProtocolEvent::Type type);
    void Reject(const UdpMsg* msg, const char* why);
    void LogMsg(const char* prefix, const UdpMsg& msg) const;
    // Drops the pending inputs up to (generation, frame); true when there were any.
    bool AckInputs(int32_t generation, int32_t frame);
    // Whether an acknowledgement of (generation, frame) drops a pending input.
    bool Retires(int32_t generation, int32_t frame) const;
    // Whether it acknowledges an input past every one this side sent or queued for the peer.
    bool AcksUnsent(int32_t generation, int32_t frame) const;
    // Whether a message would bring news, as its handler would find, without taking it.
    bool BringsNews(const UdpMsg& msg) const;
    void UpdateNetworkStats();
    uint32_t Jitter(int32_t latency) const;

    bool OnSyncRequest(const UdpMsg& msg);
    bool OnSyncReply(const UdpMsg& msg);
    // The handlers answer whether they took the message; news tells whether it brought news.
    bool OnInput(const UdpMsg& msg, bool* news);
    bool OnQualityReport(const UdpMsg& msg);
    bool OnQualityReply(const UdpMsg& msg);
    bool OnInputAck(const UdpMsg& msg, bool* news);

    Udp* m_udp = nullptr; // borrowed; null while inactive
    SocketAddress m_peerAddr;
    int32_t m_queue = -1;
    uint16_t m_magicNumber = 0;
    uint16_t m_remoteMagicNumber = 0;
    bool m_connected = false;
    bool m_localSlot = false;
    uint32_t m_routingWord = 0;
    int32_t m_sendLatency = 0;
    int32_t m_oopPercent = 0;
    int32_t m_inputSize = 0;

    bool m_ooPacketHeld = false;
    uint32_t m_ooPacketSendTime = 0;
    SocketAddress m_ooPacketDestination;
    UdpMsg m_ooPacket;
    std::deque<QueueEntry> m_sendQueue;
    std::deque<DelayedMsg> m_receiveDelayQueue;

    int32_t m_roundTripTime = 0;
    uint32_t m_packetsSent = 0;
    uint32_t m_bytesSent = 0;
    uint32_t m_kbpsSent = 0;
    uint32_t m_statsStartTime = 0;

    ConnectStatus* m_localConnectStatus = nullptr; // borrowed
    ConnectStatus m_peerConnectStatus[UDP_MSG_MAX_PLAYERS];
    State m_currentState = Syncing;

    uint32_t m_roundTripsRemaining = 0;
    uint32_t m_syncRandom = 0;
    bool m_syncRequested = false;
    uint32_t m_syncRequestTime = 0;
    uint32_t m_lastQualityReportTime = 0;
    uint32_t m_lastNetworkStatsTime = 0;
    uint32_t m_lastInputPacketRecvTime = 0;

    int32_t m_localFrameAdvantage = 0;
    int32_t m_localFrameRate = 60;
    int32_t m_remoteFrameRate = 60;
    int32_t m_localFrameDelay = 0;
    int32_t m_remoteFrameDelay = 0;

    std::deque<GameInput> m_pendingOutput;
    GameInput m_lastReceivedInput;
    uint32_t m_lastReceivedInputTime = 0;
    GameInput m_lastSentInput;
    GameInput m_lastAckedInput;
    uint32_t m_lastSendTime = 0;
    uint32_t m_lastRecvTime = 0;
    uint32_t m_shutdownTimeout = 0;
    uint32_t m_disconnectTimeout = 0;
    uint32_t m_disconnectNotifyStart = 0;
    bool m_disconnectEventSent = false;
    bool m_disconnectNotifySent = false;
    uint16_t m_nextSendSeq = 0;
    uint16_t m_nextRecvSeq = 0;
    int32_t m_advantageRing[kAdvantageRing] = {};
    int32_t m_rejected = 0;
    std::deque<UdpProtocolEvent> m_eventQueue;
};

} // namespace rollback
