/*
 * Runs a peer-to-peer rollback session on top of the simulation state in m_sync, with one protocol
 * endpoint per player slot, optional spectators and an optional relay. The game feeds it through
 * AddLocalInput, reads back through SyncInput and closes a frame with AdvanceFrame, which also
 * polls. DoPoll does the main work: it pumps the socket, turns endpoint and relay events into
 * inputs, disconnects and listener events, has m_sync check its predictions, then works out the
 * newest confirmed frame for checksums, spectators and m_sync. The shared state is
 * m_localConnectStatus, the last frame and the disconnected flag of each queue, which the
 * endpoints are also handed. Until CheckAllSynchronized clears m_synchronizing, no input is
 * accepted and no frame is confirmed.
 */
#include "net/rollback/Peer2PeerBackend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "net/rollback/RollbackLog.h"

namespace rollback {
namespace {

// The relay's round trip as whole milliseconds; the pongs it averages carry the server's times,
// so the average is kept within what an int holds.
int32_t RelayMs(float ms)
{
    // Written as a negated comparison so that a NaN average lands here too, along with zero and
    // negative values.
    if (!(ms > 0)) return 0;
    // The limit is tested while the value is still a float, because converting a float beyond the
    // range of int32_t is undefined behaviour.
    return ms >= float(Peer2PeerBackend::kNoFrame) ? Peer2PeerBackend::kNoFrame : int32_t(ms);
}

} // namespace

// The sum is divided by a fixed ten, the length of the ring that FrameRateMeter_Sample writes, and
// rounded to the nearest whole rate: samples adding up to 596 give 60.
int32_t FrameRateMeter_Average(const FrameRateMeter& meter)
{
    uint32_t sum = 0;
    for (uint32_t sample : meter.samples) sum += sample;
    return int32_t(std::lround(float(sum) / 10.0f));
}

// Turns the frames run since the previous sample into a rate per second: 30 frames in 500 ms give
// 30 * 1000 / 500 = 60. The first call just sets the starting mark, as there is nothing to measure
// from yet.
void FrameRateMeter_Sample(FrameRateMeter* meter, int32_t frame, uint32_t now)
{
    // DoPoll can come here several times on one frame while the game waits; a frame that has not
    // moved on leaves both the ring and the mark alone.
    if (frame <= meter->last_frame) return;
    if (meter->last_frame >= 0) {
        // Unsigned subtraction gives the right distance even when the millisecond clock has
        // wrapped round between the two samples.
        const uint32_t elapsed = now - meter->last_time;
        // Two samples within the same millisecond record a rate of 0 rather than dividing by zero.
        const uint32_t sample = elapsed == 0 ? 0
                                             : uint32_t(std::lround(double(frame - meter->last_frame) * 1000.0 /
                                                                    double(elapsed)));
        meter->samples[meter->count % 10] = sample;
        ++meter->count;
    }
    meter->last_frame = frame;
    meter->last_time = now;
}

// Passes a null socket on, which makes the constructor open its own on localPort. The two unnamed
// parameters have no effect.
std::unique_ptr<Peer2PeerBackend> Peer2PeerBackend::Create(SessionListener* listener, const char* /*gameName*/,
                                                           uint16_t localPort, int32_t playerCount, int32_t inputSize,
                                                           uint64_t /*gameValue*/)
{
    return Create(listener, nullptr, localPort, playerCount, inputSize);
}

// Checks the sizes before anything is built and returns null on a refusal, so callers must test
// the result. The product is checked as well as the factors because one record must be able to
// hold the inputs of every player for a frame, as the spectators receive it.
std::unique_ptr<Peer2PeerBackend> Peer2PeerBackend::Create(SessionListener* listener,
                                                           std::unique_ptr<UdpBackend> socket, uint16_t localPort,
                                                           int32_t playerCount, int32_t inputSize)
{
    if (listener == nullptr || playerCount < 1 || playerCount > UDP_MSG_MAX_PLAYERS || inputSize < 1 ||
        inputSize > GameInput::kCapacity || inputSize * playerCount > GameInput::kCapacity) {
        Log("Refusing a peer-to-peer session of %d players with inputs of %d bytes.\n", playerCount, inputSize);
        return nullptr;
    }
    return std::unique_ptr<Peer2PeerBackend>(
        new Peer2PeerBackend(listener, std::move(socket), localPort, playerCount, inputSize));
}

Peer2PeerBackend::Peer2PeerBackend(SessionListener* listener, std::unique_ptr<UdpBackend> socket, uint16_t localPort,
                                   int32_t playerCount, int32_t inputSize)
    : m_listener(listener), m_inputSize(inputSize), m_numPlayers(playerCount)
{
    SyncConfig config;
    config.callbacks = listener;
    config.num_prediction_frames = kPredictionFrames;
    config.num_players = playerCount;
    config.input_size = inputSize;
    m_sync.Init(config);
    ROLLBACK_CHECK(playerCount <= UDP_MSG_MAX_PLAYERS, "num_players <= UDP_MSG_MAX_PLAYERS");
    // A socket handed in takes the place of one opened on localPort. Either way this object is
    // passed as the receiver, so incoming packets reach OnMsg and OnRelayMsg.
    if (socket)
        m_udp.Init(std::move(socket), &m_poll, this);
    else
        m_udp.Init(localPort, &m_poll, this);
    MakeEndpoints();
    ResetConnectStatus();
}

Peer2PeerBackend::~Peer2PeerBackend() = default;

// Builds one fresh endpoint per player slot, the local one included, so that a queue number can
// index m_endpoints directly. DelayedInit calls it again once the room's size is known.
void Peer2PeerBackend::MakeEndpoints()
{
    // The poll was given the endpoints by address in StartEndpoint, so they are unregistered
    // before clear() destroys them.
    for (auto& endpoint : m_endpoints)
        if (endpoint) m_poll.Unregister(endpoint.get());
    m_endpoints.clear();
    for (int32_t i = 0; i < m_numPlayers; ++i) m_endpoints.push_back(std::make_unique<UdpProtocol>());
}

// A last_frame of -1 means that no input of the queue has been taken; DisconnectInactive relies on
// this to tell who may still be left out of the game.
void Peer2PeerBackend::ResetConnectStatus()
{
    for (ConnectStatus& status : m_localConnectStatus) {
        status.bits = 0;
        status.SetGeneration(-1);
        status.SetDisconnected(false);
        status.last_frame = -1;
    }
}

void Peer2PeerBackend::Post(const RollbackEvent& event)
{
    m_listener->OnEvent(event);
}

// A queue counts as active when it is the local slot or its endpoint is running. The local slot
// needs its own test because it has no peer and is not started by AddPlayer.
std::vector<bool> Peer2PeerBackend::ActivePlayers() const
{
    std::vector<bool> active(size_t(m_numPlayers), false);
    for (int32_t i = 0; i < m_numPlayers; ++i)
        active[size_t(i)] = m_endpoints[size_t(i)]->IsLocalSlot() || m_endpoints[size_t(i)]->IsRunning();
    return active;
}

// Brings an endpoint up with the current settings. The timeouts are applied here because their
// setters reach just the endpoints already started, and Synchronize comes last so that the
// handshake begins with everything in place.
void Peer2PeerBackend::StartEndpoint(UdpProtocol& endpoint, int32_t queue, const RollbackPlayer& player,
                                     int32_t inputSize)
{
    endpoint.Init(&m_udp, &m_poll, queue, player.address, player.port, m_localConnectStatus, m_routingWord);
    endpoint.SetInputSize(inputSize);
    endpoint.SetDisconnectTimeout(m_disconnectTimeout);
    endpoint.SetDisconnectNotifyStart(m_disconnectNotifyStart);
    endpoint.Synchronize();
}

// Players are numbered from 1 and queues from 0, so player_num 2 becomes queue 1 and that is the
// handle returned. Spectators are taken only while the session is synchronizing, and no handle is
// written for them.
int32_t Peer2PeerBackend::AddPlayer(const RollbackPlayer& player, int32_t* handle)
{
    if (player.type == kPlayerSpectator) {
        if (m_numSpectators >= kMaxSpectators) return kErrorTooManySpectators;
        if (!m_synchronizing) return kErrorInvalidRequest;
        const int32_t index = m_numSpectators;
        // The count is raised after the slot has been filled and started, since the loops over
        // spectators use m_numSpectators as their bound and dereference every slot below it.
        m_spectators[index] = std::make_unique<UdpProtocol>();
        // A spectator sends nothing but acknowledgements: no input of its own is taken.
        StartEndpoint(*m_spectators[index], kSpectatorQueueBase + index, player, m_inputSize * m_numPlayers);
        ++m_numSpectators;
        return kErrorOk;
    }
    if (player.player_num < 1 || player.player_num > m_numPlayers) return kErrorPlayerOutOfRange;
    const int32_t queue = player.player_num - 1;
    if (handle != nullptr) *handle = queue;
    if (player.type == kPlayerRemote) {
        m_synchronizing = true;
        StartEndpoint(*m_endpoints[size_t(queue)], queue, player, m_inputSize);
    } else {
        m_localPlayer = queue;
        m_endpoints[size_t(queue)]->SetLocalSlot(true);
    }
    return kErrorOk;
}

// Takes the local player's input for the current frame, or refuses it and changes nothing but a
// counter. kErrorPredictionThreshold is the ordinary answer when this machine has run too far
// ahead: the game should keep polling and offer the input again.
int32_t Peer2PeerBackend::AddLocalInput(int32_t handle, const uint8_t* bytes, int32_t size)
{
    if (handle < 0 || handle >= m_numPlayers) return kErrorPlayerOutOfRange;
    if (m_sync.InRollback()) return kErrorInRollback;
    if (m_synchronizing) return kErrorNotSynchronized;
    const std::vector<bool> active = ActivePlayers();
    // A peer none of whose inputs of this generation has arrived holds the barrier as one that
    // lags: predicting on past the saved frames, its first input could not be taken.
    if (m_sync.GetFrameCount() - m_sync.GetGeneration() >= kPredictionFrames) {
        for (int32_t q = 0; q < m_numPlayers; ++q) {
            // Holds the barrier just for other active queues without a confirmed frame; a queue
            // that has been dropped must not block the game for good.
            if (q == handle || !active[size_t(q)] || m_sync.Queue(q).GetLastConfirmedFrame() != -1) continue;
            Log("Rejecting input from emulator: queue %d has sent no input yet.\n", q);
            ++m_waitsForFirstInput;
            return kErrorPredictionThreshold;
        }
    }
    // A frame a peer can still make this machine run again must stay among the saved frames.
    const int32_t floor = CorrectionFloor(handle);
    // With a floor of 37 the input is still accepted at frame 37 + kPredictionFrames - 1 and
    // refused from the next one on. kNoFrame means that no peer can force a correction, and it
    // must be tested first, since it is no real frame number.
    if (floor != kNoFrame && m_sync.GetFrameCount() - floor >= kPredictionFrames) {
        Log("Rejecting input from emulator: a peer can still change frame %d.\n", floor);
        ++m_waitsForPeers;
        return kErrorPredictionThreshold;
    }
    GameInput input;
    input.Init(nullptr, m_inputSize);
    // Copies at most m_inputSize bytes, so a longer input is cut. A null or empty one leaves the
    // record as Init made it and still counts as an input.
    if (bytes != nullptr && size > 0) std::memcpy(input.bits, bytes, size_t(std::min(size, m_inputSize)));
    std::vector<GameInput> stored;
    const int status = m_sync.AddLocalInput(handle, input, active, &stored);
    // One call can store several records or none, so the connect status follows the last one and
    // every record goes to the running peers, oldest first. A success without records sends
    // nothing.
    if (status == 0 && !stored.empty()) {
        const GameInput& last = stored.back();
        Log("setting local connect status for local queue %d to (%d, %d).\n", handle, last.generation, last.frame);
        m_localConnectStatus[handle].SetGeneration(last.generation);
        m_localConnectStatus[handle].last_frame = last.frame;
        for (const GameInput& record : stored)
            for (auto& endpoint : m_endpoints)
                if (endpoint->IsRunning()) endpoint->SendInput(record);
    }
    return status;
}

// A queue's frames from the lowest last frame a running peer holds of it can still change here:
// should the queue's player go, the survivors agree on the lowest last frame any of them has, and
// each goes back to it. A queue given up here holds its frame until every peer has given it up
// too, and each then stands at the lowest frame (the poll takes the peers' lower frames first).
int32_t Peer2PeerBackend::CorrectionFloor(int32_t local) const
{
    // A peer with no frame of this generation yet holds it from the generation's first frame.
    const int32_t none = m_sync.GetGeneration() - 1;
    // kNoFrame serves as the largest value in the minimums below; if it survives to the return,
    // there is no floor.
    int32_t floor = kNoFrame;
    for (int32_t q = 0; q < m_numPlayers; ++q) {
        if (q == local) continue;
        int32_t lowest = kNoFrame;
        bool held = false;
        for (int32_t i = 0; i < m_numPlayers; ++i) {
            const UdpProtocol& endpoint = *m_endpoints[size_t(i)];
            // The queue's own peer is skipped because the question is what the others would hold
            // if that peer went. With two players this leaves nobody to ask, so no floor arises
            // there.
            if (i == q || i == local || !endpoint.IsRunning()) continue;
            int32_t frame = 0;
            // A peer that has itself given the queue up no longer counts for the floor, and its
            // frame is ignored.
            if (!endpoint.GetPeerConnectStatus(q, &frame)) continue;
            held = true;
            // For example, if two peers hold queue 2 up to frames 40 and 37, the lowest is 37. A
            // report from before the current generation is lifted to just below its first frame:
            // with generation 100, a reported 80 counts as 99.
            lowest = std::min(lowest, std::max(frame, none));
        }
        if (!held) continue;
        const ConnectStatus& status = m_localConnectStatus[q];
        // A queue already dropped here can still be pulled back to a peer's lower frame, so the
        // frame it was dropped at takes part as well.
        if (status.Disconnected()) lowest = std::min(lowest, std::max(status.last_frame, none));
        floor = std::min(floor, lowest);
    }
    return floor;
}

// The buffer must have room for one input per player; a smaller one is refused whole rather than
// filled in part. The flags are optional.
int32_t Peer2PeerBackend::SyncInput(uint8_t* values, int32_t size, uint32_t* disconnectFlags)
{
    if (m_synchronizing) return kErrorNotSynchronized;
    if (values == nullptr || size < m_numPlayers * m_inputSize) return kErrorInvalidRequest;
    const uint32_t flags = m_sync.SynchronizeInputs(values, size);
    if (disconnectFlags != nullptr) *disconnectFlags = flags;
    return kErrorOk;
}

// The frame count goes up before the poll, so the poll's corrections, confirmed frame and pacing
// already see the finished frame as past.
int32_t Peer2PeerBackend::AdvanceFrame()
{
    Log("End of frame (%d)...\n", m_sync.GetFrameCount());
    m_sync.IncrementFrame();
    DoPoll();
    return kErrorOk;
}

// Does one round of network and session work. The order matters: events are drained first, then
// predictions are checked, then the confirmed frame is worked out, and after that it is passed on.
// It may be called any number of times on the same frame.
int32_t Peer2PeerBackend::DoPoll()
{
    if (m_refused) return kErrorOk;
    // Until the room is answered the player slots are provisional, so just the relay and the
    // socket are pumped.
    if (m_relay && m_relay->GetState() != UdpRelayProtocol::kRoomAnswered) {
        m_relay->Pump();
        m_poll.Pump();
        return kErrorOk;
    }
    // A game that runs old frames again calls AdvanceFrame, which polls. Returning here keeps that
    // nested poll from taking in new inputs or starting a second correction in the middle of the
    // first.
    if (m_sync.InRollback()) return kErrorOk;
    // Announces the local player once, as soon as it is known, and before the pump, so that the
    // listener learns its own number ahead of the peer events of this poll.
    if (m_announcePending && m_localPlayer >= 0) {
        m_announcePending = false;
        RollbackEvent event{};
        event.code = RollbackEvent_PlayerAssigned;
        event.u.assigned.player = m_localPlayer;
        event.u.assigned.playerCount = m_numPlayers;
        Post(event);
    }
    m_poll.Pump();
    if (m_relay) {
        m_relay->Pump();
        PollRelayEvents();
        // One of the relay events just handled may have refused the session, and the refusal has
        // to stay the last thing the listener hears.
        if (m_refused) return kErrorOk;
    }
    // All queued peer events are handled before CheckSimulation further down, so that the check
    // sees every input that has arrived.
    for (int32_t i = 0; i < m_numPlayers; ++i) {
        UdpProtocolEvent event;
        // The endpoints can be replaced by a relay's room while their events are handled.
        while (i < int32_t(m_endpoints.size()) && m_endpoints[size_t(i)]->GetEvent(&event))
            OnPeerProtocolEvent(event, i);
    }
    for (int32_t i = 0; i < m_numSpectators; ++i) {
        UdpProtocolEvent event;
        while (m_spectators[i]->GetEvent(&event)) OnSpectatorProtocolEvent(event, i);
    }
    // Asked again at every poll, because the listener can answer that it is not ready yet. Even
    // when the session starts here, the work below waits for the next poll.
    if (m_synchronizing) {
        CheckAllSynchronized();
        return kErrorOk;
    }
    const int32_t frame = m_sync.GetFrameCount();
    if (m_automaticFrameDelay && frame % 60 == 0) AutomaticFrameDelay();
    m_sync.CheckSimulation();
    if (frame % 30 == 0) {
        FrameRateMeter_Sample(&m_frameRate, frame, NowMilliseconds());
        const int32_t average = FrameRateMeter_Average(m_frameRate);
        for (auto& endpoint : m_endpoints) endpoint->SetLocalFrameRate(average);
    }
    const int32_t delay = m_localPlayer >= 0 ? m_sync.GetFrameDelay(m_localPlayer) : 0;
    for (auto& endpoint : m_endpoints) endpoint->SetLocalFrameNumber(frame, delay);

    // Taken after CheckSimulation. Both versions can also drop a queue and adjust the simulation,
    // which is why the checksums are collected afterwards.
    const int32_t confirmed = m_numPlayers <= 2 ? PollTwoPlayers() : PollNPlayers();
    ReportChecksums(confirmed);
    Log("last confirmed frame in p2p backend is %d.\n", confirmed);
    if (confirmed >= 0) {
        if (m_numSpectators > 0) {
            // Catches up on every frame confirmed since the last poll. m_nextSpectatorFrame only
            // moves forward, so no frame is sent twice even if the confirmed frame falls back.
            while (m_nextSpectatorFrame <= confirmed) {
                Log("pushing frame %d to spectators.\n", m_nextSpectatorFrame);
                GameInput input;
                input.Init(nullptr, m_inputSize * m_numPlayers);
                // One run for the spectators: the frames are confirmed in order.
                input.generation = 0;
                input.frame = m_nextSpectatorFrame;
                // One record carries the inputs of all the players for the frame, matching the
                // input size with which AddPlayer started the spectator endpoints.
                m_sync.GetConfirmedInputs(input.bits, input.size, m_nextSpectatorFrame);
                for (int32_t i = 0; i < m_numSpectators; ++i) m_spectators[i]->SendInput(input);
                ++m_nextSpectatorFrame;
            }
        }
        Log("setting confirmed frame in sync to %d.\n", confirmed);
        m_sync.SetLastConfirmedFrame(confirmed);
    }
    TimeSync(frame);
    return kErrorOk;
}

// The shorter rule for up to two players: the confirmed frame is the lowest last frame among the
// queues still connected here. With the local queue at 52 and the remote one at 49 it is 49; once
// the remote is dropped, it is 52.
int32_t Peer2PeerBackend::PollTwoPlayers()
{
    int32_t totalMin = kNoFrame;
    for (int32_t q = 0; q < m_numPlayers; ++q) {
        bool connected = true;
        UdpProtocol& endpoint = *m_endpoints[size_t(q)];
        if (endpoint.IsRunning()) {
            int32_t ignored = 0;
            // The peer is asked about its own queue, which is how it announces that it is leaving.
            // A slot without a running endpoint keeps connected at true.
            connected = endpoint.GetPeerConnectStatus(q, &ignored);
        }
        const ConnectStatus& status = m_localConnectStatus[q];
        if (!status.Disconnected()) totalMin = std::min(status.last_frame, totalMin);
        Log("  local endp: connected = %d, last_received = %d, total_min_confirmed = %d.\n", !status.Disconnected(),
            status.last_frame, totalMin);
        if (!connected && !status.Disconnected()) {
            Log("disconnecting i %d by remote request.\n", q);
            // totalMin already includes this queue's last frame, because the queue still counted
            // as connected a few lines up.
            MarkQueueDisconnected(q, totalMin);
        }
        Log("  total_min_confirmed = %d.\n", totalMin);
    }
    return totalMin;
}

// With three or more players a frame is confirmed once every running peer also reports holding it.
// For each queue the lowest of those reports and this machine's own frame is taken: reports of 40
// and 37 with 42 here give 37. The result is the lowest over the queues that nobody has given up.
int32_t Peer2PeerBackend::PollNPlayers()
{
    int32_t totalMin = kNoFrame;
    for (int32_t q = 0; q < m_numPlayers; ++q) {
        Log("considering queue %d.\n", q);
        int32_t queueMin = kNoFrame;
        bool queueConnected = true;
        for (int32_t i = 0; i < m_numPlayers; ++i) {
            UdpProtocol& endpoint = *m_endpoints[size_t(i)];
            if (endpoint.IsRunning()) {
                int32_t lastFrame = 0;
                const bool connected = endpoint.GetPeerConnectStatus(q, &lastFrame);
                queueConnected = queueConnected && connected;
                queueMin = std::min(lastFrame, queueMin);
                Log("  endpoint %d: connected = %d, last_received = %d, queue_min_confirmed = %d.\n", i, connected,
                    lastFrame, queueMin);
            } else {
                Log("  endpoint %d: ignoring... not running.\n", i);
            }
        }
        const ConnectStatus& status = m_localConnectStatus[q];
        // Once the queue is given up here, its own frame no longer counts. While all the peers
        // still report it connected, their frames go on holding the confirmed frame back.
        if (!status.Disconnected()) queueMin = std::min(status.last_frame, queueMin);
        Log("  local endp: connected = %d, last_received = %d, queue_min_confirmed = %d.\n", !status.Disconnected(),
            status.last_frame, queueMin);
        // One peer giving the queue up is enough to drop it here. A queue already dropped is
        // handled again if a peer stands lower: dropped here at 42 with a lowest report of 37, it
        // goes back to 37. At equal frames nothing more happens, which ends the exchange.
        if (queueConnected) {
            totalMin = std::min(queueMin, totalMin);
        } else if (!status.Disconnected() || status.last_frame > queueMin) {
            Log("disconnecting queue %d by remote request.\n", q);
            MarkQueueDisconnected(q, queueMin);
        }
        Log("  total_min_confirmed = %d.\n", totalMin);
    }
    return totalMin;
}

// Gives a queue up at a chosen frame and has the simulation corrected from there. PollNPlayers can
// call it again for the same queue with a lower frame, and the listener then receives the
// disconnect event again.
void Peer2PeerBackend::MarkQueueDisconnected(int queue, int32_t frame)
{
    const int32_t current = m_sync.GetFrameCount();
    // The oldest frame the ring still holds: a peer's view can lag further behind than the frames
    // this machine can run again.
    const int32_t oldest = std::max(0, current - (Sync::kSavedFrames - 1));
    ConnectStatus& status = m_localConnectStatus[queue];
    // A frame of -1, meaning that no input was ever taken, is not clamped and causes no correction
    // further down.
    if (frame >= 0 && frame < oldest) {
        if (status.Disconnected()) {
            // Already given up here at a later frame: going back once more to the oldest saved
            // frame would not reach the peer's frame either, only repeat at every poll.
            Log("cannot go back to the disconnect frame %d of queue %d: the oldest saved frame is %d.\n", frame,
                queue, oldest);
            return;
        }
        Log("clamping the disconnect frame %d of queue %d to the oldest saved frame %d.\n", frame, queue, oldest);
        ++m_clampedDisconnects;
        frame = oldest;
    }
    m_endpoints[size_t(queue)]->Disconnect();
    Log("Changing queue %d local connect status for last frame from %d to %d on disconnect request (current: %d).\n",
        queue, status.last_frame, frame, current);
    // The status is in place before the simulation is adjusted, so calls that come back into this
    // object meanwhile find the queue already gone.
    status.SetDisconnected(true);
    status.last_frame = frame;
    // There is something to correct just when the frame lies in the past. Dropped at 95 with the
    // game at 100, the simulation is adjusted from 95; dropped at the current frame, nothing that
    // has been run changes.
    if (frame >= 0 && frame < current) {
        Log("adjusting simulation to account for the fact that %d disconnected @ %d.\n", queue, frame);
        m_sync.AdjustSimulation(frame);
        Log("finished adjusting simulation.\n");
    }
    RollbackEvent event{};
    event.code = RollbackEvent_DisconnectedFromPeer;
    event.u.disconnected.player = queue;
    Post(event);
    // The dropped queue may have been the last one the start was waiting for.
    CheckAllSynchronized();
}

// Dropping a remote player stops it at its last received frame, which undoes what was predicted
// for it since. Dropping the local player instead gives up every started peer at the current
// frame, so that nothing is run again. A second call for the same handle returns
// kErrorPlayerDisconnected and posts nothing.
int32_t Peer2PeerBackend::DisconnectPlayer(int32_t handle)
{
    if (handle < 0 || handle >= m_numPlayers) return kErrorPlayerOutOfRange;
    ConnectStatus& status = m_localConnectStatus[handle];
    if (status.Disconnected()) return kErrorPlayerDisconnected;
    if (handle != m_localPlayer) {
        Log("Disconnecting queue %d at frame %d by user request.\n", handle, status.last_frame);
        MarkQueueDisconnected(handle, status.last_frame);
    } else {
        Log("Disconnecting local player %d at frame %d by user request.\n", handle, status.last_frame);
        const int32_t current = m_sync.GetFrameCount();
        for (int32_t i = 0; i < m_numPlayers; ++i)
            if (m_endpoints[size_t(i)]->IsStarted() && !m_localConnectStatus[i].Disconnected())
                MarkQueueDisconnected(i, current);
    }
    return kErrorOk;
}

// Starts the game when nobody is left to wait for. It is called from the poll, after each
// handshake, after a disconnect and on the relay's start, and it does nothing once the session
// runs.
void Peer2PeerBackend::CheckAllSynchronized()
{
    if (!m_initialized || !m_synchronizing) return;
    // In these two modes the peers being ready is not enough: the relay's start message has to
    // arrive as well.
    if ((m_manualStart || m_playerPrefs) && !m_startReceived) return;
    for (int32_t i = 0; i < m_numPlayers; ++i) {
        UdpProtocol& endpoint = *m_endpoints[size_t(i)];
        // Holds the start for a peer whose handshake is under way. Slots that were never started,
        // such as the local one, and queues already given up do not hold it.
        if (endpoint.IsStarted() && !endpoint.IsRunning() && !m_localConnectStatus[i].Disconnected()) return;
    }
    for (int32_t i = 0; i < m_numSpectators; ++i)
        if (m_spectators[i]->IsStarted() && !m_spectators[i]->IsRunning()) return;
    // The listener has the last word; on a no the session stays as it is and the next poll asks
    // again.
    if (!m_listener->OnAllPlayersReady()) return;
    RollbackEvent event{};
    event.code = RollbackEvent_Running;
    Post(event);
    // Cleared after the event is posted, so an input offered from within the listener's handler is
    // still refused with kErrorNotSynchronized.
    m_synchronizing = false;
}

// On a new generation the running endpoints, the connect statuses and the checksum schedule all
// move to it together. If m_sync refuses, none of them is touched.
int32_t Peer2PeerBackend::SyncOnFrame(uint8_t startGeneration)
{
    if (!m_sync.SyncOnFrame(startGeneration != 0, ActivePlayers())) return kErrorSyncOnFrameFailed;
    if (startGeneration != 0) {
        const int32_t generation = m_sync.GetGeneration();
        for (int32_t i = 0; i < m_numPlayers; ++i) {
            UdpProtocol& endpoint = *m_endpoints[size_t(i)];
            if (!endpoint.IsRunning()) continue;
            // A queue whose latest input already belongs to the new generation keeps its frame.
            // Any other running queue is set to the current frame, because its old number belongs
            // to the previous generation.
            if (m_localConnectStatus[i].Generation() != generation)
                m_localConnectStatus[i].last_frame = m_sync.GetFrameCount();
            endpoint.OnNewGeneration(generation);
        }
        // The generation number is also its first frame, so the schedule restarts there. Checksums
        // still waiting belong to the old run and are dropped.
        m_nextChecksumFrame = generation;
        m_dueChecksums.clear();
    }
    return kErrorOk;
}

// Translates the connection events that peers and spectators have in common. Input and
// Disconnected fall through to the default, because the two callers treat them differently.
void Peer2PeerBackend::OnProtocolEvent(const UdpProtocolEvent& event, int32_t handle)
{
    RollbackEvent posted{};
    switch (event.type) {
    case UdpProtocolEvent::Connected:
        posted.code = RollbackEvent_ConnectedToPeer;
        posted.u.connected.player = handle;
        Post(posted);
        break;
    case UdpProtocolEvent::Synchronizing:
        posted.code = RollbackEvent_SynchronizingWithPeer;
        posted.u.synchronizing.player = handle;
        posted.u.synchronizing.count = event.synchronizing.count;
        posted.u.synchronizing.total = event.synchronizing.total;
        Post(posted);
        break;
    case UdpProtocolEvent::Synchronized:
        posted.code = RollbackEvent_SynchronizedWithPeer;
        posted.u.synchronized.player = handle;
        Post(posted);
        CheckAllSynchronized();
        break;
    case UdpProtocolEvent::NetworkInterrupted:
        posted.code = RollbackEvent_ConnectionInterrupted;
        posted.u.interrupted.player = handle;
        posted.u.interrupted.disconnectTimeout = event.network_interrupted.disconnect_timeout;
        Post(posted);
        break;
    case UdpProtocolEvent::NetworkResumed:
        posted.code = RollbackEvent_ConnectionResumed;
        posted.u.resumed.player = handle;
        Post(posted);
        break;
    default:
        break;
    }
}

void Peer2PeerBackend::OnPeerProtocolEvent(const UdpProtocolEvent& event, int queue)
{
    OnProtocolEvent(event, queue);
    if (event.type == UdpProtocolEvent::Input) {
        ConnectStatus& status = m_localConnectStatus[queue];
        // Inputs still queued from a dropped peer are ignored; taking them would move last_frame
        // away from the frame the queue was given up at.
        if (status.Disconnected()) return;
        if (!m_sync.AddRemoteInput(queue, event.input)) {
            // The peer sent an input no correct peer sends; everything after it would be refused
            // too, so the peer is given up where it stands.
            ++m_refusedPeerInputs;
            Log("giving up queue %d after a refused input.\n", queue);
            DisconnectPlayer(queue);
            return;
        }
        Log("setting remote connect status for queue %d to %d\n", queue, event.input.frame);
        // Recorded after m_sync has accepted the input, because the confirmed frame is computed
        // from last_frame and must not run ahead of what the simulation holds.
        status.SetGeneration(event.input.generation);
        status.last_frame = event.input.frame;
    } else if (event.type == UdpProtocolEvent::Disconnected) {
        DisconnectPlayer(queue);
    }
}

// Spectator handles start at kSpectatorQueueBase, which sets them apart from player queues for the
// listener. Losing a spectator closes its endpoint and posts the event, but leaves the simulation
// alone since it contributes no input.
void Peer2PeerBackend::OnSpectatorProtocolEvent(const UdpProtocolEvent& event, int index)
{
    OnProtocolEvent(event, kSpectatorQueueBase + index);
    if (event.type == UdpProtocolEvent::Disconnected) {
        m_spectators[index]->Disconnect();
        RollbackEvent posted{};
        posted.code = RollbackEvent_DisconnectedFromPeer;
        posted.u.disconnected.player = kSpectatorQueueBase + index;
        Post(posted);
    }
}

// The first endpoint that claims the packet gets it, players before spectators; an unclaimed
// packet is dropped. Behind a relay all the peers share the relay's address, so HandlesMsg is
// given the message to look at too.
void Peer2PeerBackend::OnMsg(const SocketAddress& source, const uint8_t* message, int length)
{
    for (auto& endpoint : m_endpoints) {
        if (endpoint->HandlesMsg(source, message, length)) {
            endpoint->OnMsg(message, length);
            return;
        }
    }
    for (int32_t i = 0; i < m_numSpectators; ++i) {
        if (m_spectators[i]->HandlesMsg(source, message, length)) {
            m_spectators[i]->OnMsg(message, length);
            return;
        }
    }
}

void Peer2PeerBackend::OnRelayMsg(const SocketAddress& source, const UdpRelayMsg& message, int /*length*/)
{
    if (!m_relay) return;
    // Only the relay speaks for the relay: anyone else's room answer, start or refusal is no news.
    if (source.address != m_relayEndpoint.address || source.port != m_relayEndpoint.port) {
        Log("dropping a relay message from an address other than the relay's.\n");
        return;
    }
    Log("Received relay msg: %u, type: %u.\n", message.message_id, unsigned(message.type));
    m_relay->OnRecv(message);
}

// Timing, statistics and the relay.

void Peer2PeerBackend::AutomaticFrameDelay()
{
    // Starts from twice the relay's round trip, as traffic between two players crosses the relay
    // legs of both, then takes the lowest figure measured to any connected peer. If kNoFrame
    // remains, nothing has been measured and the delay stays as it is.
    int32_t rtt = m_relay ? RelayMs(2 * m_relay->GetAverageRtt()) : kNoFrame;
    for (auto& endpoint : m_endpoints)
        if (endpoint->IsConnected()) rtt = std::min(rtt, endpoint->GetRoundTripTime());
    if (rtt == kNoFrame) return;
    // Half the round trip expressed in frames at 60 per second, rounded down: 100 ms gives 50 * 60
    // / 1000 = 3. The 64-bit product keeps a very large round trip from overflowing.
    const int32_t latency = int32_t((int64_t(rtt) / 2) * 60 / 1000);
    int32_t extra = 0;
    for (auto& endpoint : m_endpoints) {
        if (!endpoint->IsConnected()) continue;
        const int32_t remote = endpoint->GetRemoteFrameDelay();
        // Makes up for a peer that delays its inputs by less than the latency. With a latency of 3
        // and a peer's delay of 1, extra is 2 and the delay asked for is 5; the peer with the
        // largest gap decides.
        if (remote < latency) extra = std::max(extra, latency - remote);
    }
    if (latency + extra > 0 && m_localPlayer >= 0) m_sync.AdjustFrameDelay(m_localPlayer, latency + extra);
}

// Tells the game at intervals how many frames to wait for the peer furthest behind. Nothing here
// sleeps: the listener has to act on the event.
void Peer2PeerBackend::TimeSync(int32_t frame)
{
    if (frame <= m_nextTimeSyncFrame) return;
    // The interval starts over even when no wait turns out to be needed. After a check at frame
    // 300 the next one comes at 541 at the earliest, since the comparison above refuses 540 too.
    m_nextTimeSyncFrame = frame + 240;
    int wait = 0;
    for (auto& endpoint : m_endpoints)
        if (endpoint->IsRunning()) wait = std::max(wait, endpoint->RecommendFrameDelay());
    if (wait < 1) return;
    m_timeSyncTotal += wait;
    RollbackEvent event{};
    event.code = RollbackEvent_TimeSync;
    event.u.timesync.framesAhead = wait;
    Post(event);
}

// The first eleven frames of a generation are due, then every sixtieth: from generation 100 these
// are 100 to 110, then 170, 230 and so on. ReportChecksums steps through the same series, so the
// two must be changed together.
bool Peer2PeerBackend::ChecksumDue(int32_t frame) const
{
    const int32_t first = m_sync.GetGeneration();
    if (frame < m_nextChecksumFrame || frame < first) return false;
    return frame <= first + 10 || (frame - first - 10) % 60 == 0;
}

void Peer2PeerBackend::ReportChecksums(int32_t confirmed)
{
    if (!m_checksumReporting) return;
    const int32_t lastSaved = m_sync.GetLastSavedFrameNumber();
    // Looks again at each due frame still saved on every call, overwriting what was noted earlier,
    // because a frame that was run again can have a new checksum. It goes back no further than the
    // saved frames reach.
    for (int32_t frame = std::max(m_nextChecksumFrame, lastSaved - Sync::kSavedFrames + 1); frame <= lastSaved;
         ++frame) {
        uint32_t checksum = 0;
        if (ChecksumDue(frame) && m_sync.GetFrameChecksum(frame, &checksum)) m_dueChecksums[frame] = checksum;
    }
    // Reports go out only for confirmed frames, whose inputs no longer change. The second bound
    // keeps the loop finite when confirmed is kNoFrame.
    while (m_nextChecksumFrame <= confirmed && m_nextChecksumFrame <= lastSaved) {
        const auto due = m_dueChecksums.find(m_nextChecksumFrame);
        if (due != m_dueChecksums.end()) {
            Log("Report checksum of confirmed frame: %i, checksum: %i.\n", m_nextChecksumFrame, int32_t(due->second));
            if (m_relay) m_relay->ReportChecksum(uint32_t(m_nextChecksumFrame), due->second);
            m_dueChecksums.erase(due);
        }
        // Steps by one up to the generation's tenth frame after the first, then by sixty: with
        // generation 100, 109 leads to 110 and 110 to 170. It moves on even when no checksum was
        // found, so a missing one does not stall the series.
        m_nextChecksumFrame += m_nextChecksumFrame < m_sync.GetGeneration() + 10 ? 1 : 60;
    }
}

// When reporting is switched on in mid-game, the next call to ReportChecksums passes over the due
// frames that are no longer saved without reporting them.
int32_t Peer2PeerBackend::SetChecksumReporting(uint8_t on)
{
    m_checksumReporting = on != 0;
    return kErrorOk;
}

// A negative value hands the delay over to AutomaticFrameDelay and keeps the present one until its
// next adjustment. Zero or more fixes the delay and ends the automatic mode.
int32_t Peer2PeerBackend::SetFrameDelay(int32_t frames)
{
    m_automaticFrameDelay = frames < 0;
    if (frames < 0) return kErrorOk;
    if (m_localPlayer >= 0) m_sync.SetFrameDelay(m_localPlayer, frames);
    return kErrorOk;
}

// Peers already started get the value at once; the stored copy is for those that StartEndpoint
// brings up later.
int32_t Peer2PeerBackend::SetDisconnectTimeout(uint32_t milliseconds)
{
    m_disconnectTimeout = milliseconds;
    for (auto& endpoint : m_endpoints)
        if (endpoint->IsStarted()) endpoint->SetDisconnectTimeout(milliseconds);
    return kErrorOk;
}

int32_t Peer2PeerBackend::SetDisconnectNotifyStart(uint32_t milliseconds)
{
    m_disconnectNotifyStart = milliseconds;
    for (auto& endpoint : m_endpoints)
        if (endpoint->IsStarted()) endpoint->SetDisconnectNotifyStart(milliseconds);
    return kErrorOk;
}

// The latency is not remembered: it reaches the relay and the peers running at the time of the
// call, so one that starts later goes without it.
int32_t Peer2PeerBackend::SetExtraNetworkLatency(int32_t milliseconds)
{
    for (auto& endpoint : m_endpoints)
        if (endpoint->IsRunning()) endpoint->SetSendLatency(milliseconds);
    if (m_relay) m_relay->SetLatency(milliseconds);
    return kErrorOk;
}

// The caller's structure is cleared before the endpoint fills it, so no figures from an earlier
// call remain. stats must not be null.
int32_t Peer2PeerBackend::GetNetworkStats(RollbackNetworkStats* stats, int32_t handle)
{
    if (handle < 0 || handle >= m_numPlayers) return kErrorPlayerOutOfRange;
    *stats = RollbackNetworkStats{};
    m_endpoints[size_t(handle)]->GetNetworkStats(stats);
    return kErrorOk;
}

// Works out rates from how far the socket's running totals have moved since the last update. The
// first call just notes the totals, and calls less than kNetworkInfoMs after an update change
// nothing, so info then keeps its previous figures. The state_bytes and saved_instances fields are
// left to the game side.
void Peer2PeerBackend::FillNetworkInfo(RollbackNetworkInfo* info)
{
    if (m_numPlayers <= 0 || info == nullptr) return;
    const uint32_t now = NowMilliseconds();
    const uint32_t counters[4] = {m_udp.PacketsSent(), m_udp.PacketsReceived(), m_udp.BytesSent(),
                                  m_udp.BytesReceived()};
    if (!m_networkInfoStarted) {
        m_networkInfoStarted = true;
        std::memcpy(m_previousCounters, counters, sizeof counters);
        m_lastNetworkInfoTime = now;
        return;
    }
    const uint32_t elapsed = now - m_lastNetworkInfoTime;
    if (elapsed < kNetworkInfoMs) return;
    uint32_t d[4];
    // Both this difference and the elapsed time are unsigned, so a counter that has wrapped round
    // still gives the right amount.
    for (int i = 0; i < 4; ++i) d[i] = counters[i] - m_previousCounters[i];
    // Bits per millisecond equal kilobits per second: 6000 bytes in 500 ms give 6000 * 8 / 500 =
    // 96.
    info->kbits_sent = d[2] * 8 / elapsed;
    info->kbits_received = d[3] * 8 / elapsed;
    info->packets_sent = d[0] * 1000 / elapsed;
    info->packets_received = d[1] * 1000 / elapsed;
    std::memcpy(m_previousCounters, counters, sizeof counters);
    info->frame_rate = uint32_t(FrameRateMeter_Average(m_frameRate));
    info->frames_resimulated = uint32_t(m_sync.FramesResimulated());
    info->frame_delay = m_localPlayer >= 0 ? uint32_t(m_sync.GetFrameDelay(m_localPlayer)) : 0;
    info->time_sync_total = uint32_t(m_timeSyncTotal);
    // Adds up the three reasons for holding an input back: the refusals counted by m_sync, a peer
    // whose first input is missing, and a frame that can still be corrected.
    info->barrier_refusals = uint32_t(m_sync.BarrierRefusals() + m_waitsForFirstInput + m_waitsForPeers);
    info->relay_ping = m_relay ? RelayMs(m_relay->GetAverageRtt()) : -1;
    // This is the number of other players in the session, while the list below holds just the
    // endpoints that were started, so the two can differ.
    info->endpoint_count = m_numPlayers - 1;
    info->endpoints.clear();
    for (int32_t i = 0; i < m_numPlayers; ++i) {
        const UdpProtocol& endpoint = *m_endpoints[size_t(i)];
        if (!endpoint.IsStarted()) continue;
        RollbackEndpointInfo entry;
        entry.queue = uint32_t(i);
        entry.frame_advantage = endpoint.GetLocalFrameAdvantage();
        entry.round_trip = uint32_t(endpoint.GetRoundTripTime());
        entry.frame_rate = uint32_t(endpoint.GetRemoteFrameRate());
        entry.frame_delay = uint32_t(endpoint.GetRemoteFrameDelay());
        info->endpoints.push_back(entry);
    }
    m_lastNetworkInfoTime = now;
}

// Turns the session into one whose players come from a relay's room. Clearing m_initialized blocks
// CheckAllSynchronized until DelayedInit has set the room up, and m_routingWord has to be set
// before then because the endpoints receive it when they start.
void Peer2PeerBackend::AttachRelay(const SocketAddress& relay, bool manualStart, bool playerPrefs)
{
    m_relay = std::make_unique<UdpRelayProtocol>(&m_udp, relay);
    m_relayEndpoint = relay;
    // The players are the room's: nothing can start before the relay's answer.
    m_initialized = false;
    m_routingWord = 1;
    m_manualStart = manualStart;
    m_playerPrefs = playerPrefs;
    m_relay->RequestRoom(uint32_t(m_numPlayers));
}

// Asks the relay to start with those who are present. Bit i of the mask stands for queue i, so a
// local player 0 and a connected player 2 give 5. The game does not begin here: that waits for the
// relay's start event to come back.
int32_t Peer2PeerBackend::StartGame()
{
    if (!m_synchronizing) return kErrorOk;
    if (!m_relay) return kErrorUnsupported;
    uint32_t mask = 0;
    for (int32_t i = 0; i < m_numPlayers; ++i)
        if (m_endpoints[size_t(i)]->IsLocalSlot() || m_endpoints[size_t(i)]->IsConnected()) mask |= 1u << i;
    DisconnectInactive(mask);
    m_relay->SendStartGameRequest(mask);
    return kErrorOk;
}

int32_t Peer2PeerBackend::SendChat(const char* text, uint32_t destination)
{
    if (!m_relay) return kErrorUnsupported;
    m_relay->SendChat(text, destination);
    return kErrorOk;
}

// Preferences belong to the time before the start. Once the game runs, the call succeeds without
// sending anything, so a late caller sees no error.
int32_t Peer2PeerBackend::SetLocalPlayerPrefs(const uint8_t* bytes, uint32_t size)
{
    if (!m_playerPrefs) return kErrorInvalidRequest;
    if (!m_relay) return kErrorUnsupported;
    if (!m_synchronizing) return kErrorOk;
    if (size > kMaxPlayerPrefsBytes) return kErrorPrefsTooLong;
    m_relay->SendPlayerPrefs(bytes, size);
    return kErrorOk;
}

int32_t Peer2PeerBackend::SetUserToken(const char* text)
{
    if (!m_relay) return kErrorUnsupported;
    return m_relay->SetUserToken(text);
}

// Drops the queues whose bit is missing from the mask: with four players, a mask of 5 drops 1 and
// 3. The first loop checks them all before the second changes anything, so a refusal leaves every
// queue as it was. No simulation needs adjusting, since none of the dropped queues has a frame,
// and no event is posted.
bool Peer2PeerBackend::DisconnectInactive(uint32_t mask)
{
    for (int32_t i = 0; i < m_numPlayers; ++i) {
        if ((mask & (1u << i)) != 0) continue;
        if (m_localConnectStatus[i].last_frame != -1) {
            // Dropping a player whose frames are already confirmed would change the past.
            Log("ignoring a start that leaves out queue %d, confirmed up to %d.\n", i,
                m_localConnectStatus[i].last_frame);
            return false;
        }
    }
    for (int32_t i = 0; i < m_numPlayers; ++i) {
        if ((mask & (1u << i)) != 0 || m_localConnectStatus[i].Disconnected()) continue;
        Log("Disconnecting endpoint: %u.\n", unsigned(i));
        m_endpoints[size_t(i)]->Disconnect();
        m_localConnectStatus[i].SetDisconnected(true);
    }
    return true;
}

// Rebuilds the session for the room the relay assigned. The new player count must be stored first,
// because MakeEndpoints and the range check in AddPlayer work from it. Every peer is started with
// the relay's address, as all the traffic passes through it.
void Peer2PeerBackend::DelayedInit(uint32_t playerCount, uint32_t localPlayer)
{
    Log("Delayed Init num_players: %u, local_player: %u.\n", playerCount, localPlayer);
    ROLLBACK_CHECK(playerCount > 0, "num_players > 0");
    ROLLBACK_CHECK(playerCount <= UDP_MSG_MAX_PLAYERS, "num_players <= UDP_MSG_MAX_PLAYERS");
    m_numPlayers = int32_t(playerCount);
    m_localPlayer = int32_t(localPlayer);
    SyncConfig config;
    config.callbacks = m_listener;
    config.num_prediction_frames = kPredictionFrames;
    config.num_players = m_numPlayers;
    config.input_size = m_inputSize;
    m_sync.Init(config);
    MakeEndpoints();
    ResetConnectStatus();
    for (int32_t number = 1; number <= m_numPlayers; ++number) {
        if (number - 1 == m_localPlayer) continue; // the local slot has no peer
        RollbackPlayer player;
        player.type = kPlayerRemote;
        player.player_num = number;
        player.address = m_relayEndpoint.address;
        player.port = m_relayEndpoint.port;
        AddPlayer(player, nullptr);
    }
    // The local slot is marked after MakeEndpoints has replaced the endpoints; a mark set on an
    // earlier one is gone.
    m_endpoints[size_t(m_localPlayer)]->SetLocalSlot(true);
    // Set last, so the session cannot be declared ready while the room is half built.
    m_initialized = true;
}

// The flag goes up before the event is posted, so a poll made from within the listener's handler
// returns at once.
void Peer2PeerBackend::Refuse(const RollbackEvent& event)
{
    // A refused session has no room and no players: it ends here, with nothing after the refusal.
    m_refused = true;
    Post(event);
}

void Peer2PeerBackend::PollRelayEvents()
{
    UdpRelayEvent relay;
    // m_refused is tested on every round, so events queued behind a refusal are left unread.
    while (!m_refused && m_relay && m_relay->PopEvent(&relay)) {
        RollbackEvent event{};
        switch (relay.type) {
        case UdpRelayEvent::kConnected:
            // Checked before DelayedInit, so a room that is too large is refused without replacing
            // the players or the simulation state.
            if (int32_t(relay.room_size) * m_inputSize > GameInput::kCapacity) {
                // A room whose inputs do not fit one frame's record cannot be played here.
                event.code = RollbackEvent_ClientVersionUnsupported;
                std::snprintf(event.u.rejected.text, sizeof event.u.rejected.text,
                              "a room of %u players with inputs of %d bytes, more than a frame carries",
                              relay.room_size, m_inputSize);
                Log("relay: refusing %s.\n", event.u.rejected.text);
                Refuse(event);
                break;
            }
            // The room is set up before the listener is told, so a handler that calls back in
            // already meets the new players.
            DelayedInit(relay.room_size, relay.you);
            event.code = RollbackEvent_PlayerAssigned;
            event.u.assigned.player = int32_t(relay.you);
            event.u.assigned.playerCount = int32_t(relay.room_size);
            Post(event);
            break;
        case UdpRelayEvent::kConnectionRejected:
            event.code = RollbackEvent_ClientVersionUnsupported;
            std::memcpy(event.u.rejected.text, relay.text, sizeof event.u.rejected.text);
            Refuse(event);
            break;
        case UdpRelayEvent::kGameFull:
            event.code = RollbackEvent_GameFull;
            Refuse(event);
            break;
        // A start that arrives once the game is running is ignored, and so is one that would leave
        // out a queue that already has frames. Otherwise it is remembered: if handshakes are still
        // open, the game begins when the last of them ends.
        case UdpRelayEvent::kStartGame:
            if (!m_synchronizing) break;
            if (!DisconnectInactive(relay.peers)) break;
            m_startReceived = true;
            CheckAllSynchronized();
            break;
        case UdpRelayEvent::kEndGame:
            event.code = RollbackEvent_GameEnded;
            std::memcpy(event.u.gameEnded.text, relay.text, 255);
            Post(event);
            break;
        case UdpRelayEvent::kNotSupportedProtocolVersion:
            event.code = RollbackEvent_ProtocolVersionUnsupported;
            event.u.protocolVersion.unused = relay.reason;
            std::memcpy(event.u.protocolVersion.text, relay.text, 255);
            Refuse(event);
            break;
        case UdpRelayEvent::kChatMsg:
            event.code = RollbackEvent_ChatMessage;
            event.u.chat.source = int32_t(relay.source);
            event.u.chat.destination = relay.destination;
            std::memcpy(event.u.chat.text, relay.text, 127);
            Post(event);
            break;
        case UdpRelayEvent::kPlayerPrefs:
            event.code = RollbackEvent_PlayerPrefs;
            event.u.prefs.player = int32_t(relay.player);
            // The length comes from the message, so it is cut to the most the event is meant to
            // hold before it is used as the size of the copy.
            event.u.prefs.length = std::min(relay.length, kMaxPlayerPrefsBytes);
            std::memcpy(event.u.prefs.data, relay.data, event.u.prefs.length);
            Post(event);
            break;
        case UdpRelayEvent::kHighLatency:
            event.code = RollbackEvent_LatencyTooHigh;
            Refuse(event);
            break;
        }
    }
}

} // namespace rollback
