/*
 * Runs the conversation with one peer: a handshake of several round trips, then inputs resent
 * until acknowledged, then a timed shutdown. Outgoing messages pass through SendMsg and the send
 * queue to Udp; incoming ones pass through OnMsg and ProcessMsg to a handler for their type, and
 * results wait in an event queue for GetEvent. The pending inputs and the last acknowledged one
 * are shared by the sending and acknowledging halves and must advance together. Init comes before
 * Synchronize, and OnLoopPoll must keep running, since retries, timeouts and the shutdown depend
 * on it.
 */
#include "net/rollback/UdpProtocol.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "net/rollback/RollbackLog.h"
#include "net/rollback/RollbackRandom.h"

namespace rollback {
namespace {

// The sequence window: a message more than this far behind (or ahead) is out of order.
constexpr uint16_t kSequenceWindow = 32768;
// How far a message that proves nothing new moves the receive sequence on. The number is the one
// field of a datagram that a copy can change without a trace, so only a few datagrams lost in a
// row are believed of it; a forged number further ahead is not taken, or every genuine datagram
// after it would count as late.
constexpr uint16_t kSequenceStep = 8;

// Whether (generation, frame) comes after the input, in the order one sender's inputs run.
bool After(int32_t generation, int32_t frame, const GameInput& input)
{
    // Generation outweighs frame: (3, 0) comes after (2, 900), and an equal pair does not come
    // after.
    return generation > input.generation || (generation == input.generation && frame > input.frame);
}

} // namespace

UdpProtocol::UdpProtocol()
{
    // Values above zero switch on an artificial delay in both directions and a share of datagrams
    // sent out of order.
    m_sendLatency = EnvInt("rollback_network_delay");
    m_oopPercent = EnvInt("rollback_oop_percent");
    for (GameInput* input : {&m_lastReceivedInput, &m_lastSentInput, &m_lastAckedInput}) {
        input->size = 1;
        // NullFrame marks that nothing has been received, sent or acknowledged yet. The decoder
        // tests for it before refusing an older generation, and OnInput tests it to decide on a
        // separate acknowledgement.
        input->frame = GameInput::NullFrame;
    }
}

void UdpProtocol::Init(Udp* udp, Poll* poll, int32_t queue, uint32_t ip, uint16_t port, ConnectStatus* localStatus,
                       uint32_t routingWord)
{
    m_udp = udp;
    m_queue = queue;
    m_localConnectStatus = localStatus;
    m_routingWord = routingWord;
    m_peerAddr.address = ip;
    m_peerAddr.port = port;
    // Zero is how the receiving side marks a magic it has not learned, so a zero drawn here would
    // make every ordered message of this side be refused.
    do {
        m_magicNumber = uint16_t(RollbackRandom_Next());
    } while (m_magicNumber == 0);
    poll->Register(this);
}

void UdpProtocol::Synchronize()
{
    if (m_udp == nullptr) return;
    m_currentState = Syncing;
    m_roundTripsRemaining = kSyncRoundTrips;
    // Cleared so that the peer's next request again makes this side send its own promptly.
    m_syncRequested = false;
    SendSyncRequest();
}

bool UdpProtocol::HandlesMsg(const SocketAddress& source, const uint8_t* message, int length) const
{
    if (m_udp == nullptr) return false;
    // Through a relay every peer's datagrams come from the relay, told apart by their queue.
    if (source.address != m_peerAddr.address || source.port != m_peerAddr.port) return false;
    // Behind a relay the first byte of the received datagram names the queue. That is the low byte
    // of the header's routing field, not hdr.queue, which lies at offset 4.
    return m_routingWord == 0 || (length > 0 && message[0] == uint8_t(m_queue));
}

void UdpProtocol::SendSyncRequest()
{
    // A new number is drawn for each request, and OnSyncReply compares with the latest, so a reply
    // to an earlier request does not count as a round trip unless the numbers happen to agree.
    m_syncRandom = uint32_t(RollbackRandom_Next()) & 0xFFFFu;
    UdpMsg msg(UdpMsg_SyncRequest);
    msg.sync_request.random_request = m_syncRandom;
    m_syncRequestTime = NowMilliseconds();
    SendMsg(msg);
}

// Outside Running the input is not queued, but a message still goes out with the acknowledgement,
// the statuses and, once disconnected, the disconnect request.
void UdpProtocol::SendInput(const GameInput& input)
{
    if (m_udp == nullptr) return;
    if (m_currentState == Running) {
        if (m_pendingOutput.size() >= kMaxPendingOutput) {
            // The peer has taken nothing for as long as the queue holds: it is given up rather
            // than the encoder handed a run it could not fit.
            if (!m_disconnectEventSent) {
                Log("Endpoint left %d inputs unacknowledged.  Disconnecting.\n", int(m_pendingOutput.size()));
                QueueEvent(UdpProtocolEvent::Disconnected);
                m_disconnectEventSent = true;
            }
            return;
        }
        // The unsigned cast keeps the slot in range even for a negative frame. RecommendFrameDelay
        // averages these samples.
        m_advantageRing[uint32_t(input.frame) % kAdvantageRing] = m_localFrameAdvantage;
        m_pendingOutput.push_back(input);
    }
    SendPendingOutput();
}

// Each message starts again from the oldest unacknowledged input, so a lost datagram is made good
// by the next one without a separate request.
void UdpProtocol::SendPendingOutput()
{
    UdpMsg msg(UdpMsg_Input);
    // The last acknowledged input is the reference because the peer is known to hold it; the last
    // one sent may have been lost. With nothing pending, m_lastSentInput keeps its value.
    UdpMsg_EncodeInputs(&msg, m_pendingOutput, m_lastAckedInput, &m_lastSentInput);
    msg.input.ack_generation = uint32_t(m_lastReceivedInput.generation);
    msg.input.ack_frame = m_lastReceivedInput.frame;
    msg.input.disconnect_requested = m_currentState == Disconnected;
    for (int i = 0; i < UDP_MSG_MAX_PLAYERS; ++i)
        msg.input.peer_connect_status[i] = m_localConnectStatus != nullptr ? m_localConnectStatus[i] : ConnectStatus{0, 0};
    SendMsg(msg);
}

void UdpProtocol::LogMsg(const char* prefix, const UdpMsg& msg) const
{
    switch (msg.hdr.type) {
    case UdpMsg_SyncRequest: Log("%s sync-request (%d).\n", prefix, int(msg.sync_request.random_request)); break;
    case UdpMsg_SyncReply: Log("%s sync-reply (%d).\n", prefix, int(msg.sync_reply.random_reply)); break;
    case UdpMsg_Input:
        Log("%s game-compressed-input (%d, %d) (+ %d bits).\n", prefix, int32_t(msg.input.start_generation),
            msg.input.start_frame, int(msg.input.num_bits));
        break;
    case UdpMsg_QualityReport: Log("%s quality report.\n", prefix); break;
    case UdpMsg_QualityReply: Log("%s quality reply.\n", prefix); break;
    case UdpMsg_KeepAlive: Log("%s keep alive.\n", prefix); break;
    case UdpMsg_InputAck: Log("%s input ack.\n", prefix); break;
    default: break;
    }
}

void UdpProtocol::SendMsg(UdpMsg& msg)
{
    LogMsg("send", msg);
    ++m_packetsSent;
    // PacketSize depends on the type and, for inputs, on num_bits, so the message must be filled
    // in before it comes here.
    m_bytesSent += uint32_t(msg.PacketSize());
    m_lastSendTime = NowMilliseconds();
    msg.hdr.magic = m_magicNumber;
    // Sync messages use up numbers too, although the receiver does not order them. The count wraps
    // from 65535 to 0, which the receiver's 16-bit difference allows for.
    msg.hdr.sequence_number = m_nextSendSeq++;
    m_sendQueue.push_back(QueueEntry{m_lastSendTime, m_peerAddr, msg});
    // Without an artificial delay the message leaves within this call; otherwise later polls pump
    // the queue.
    PumpSendQueue();
}

uint32_t UdpProtocol::Jitter(int32_t latency) const
{
    // For a non-negative draw the result runs from two thirds of the latency to just under four
    // thirds: a latency of 90 gives 60 to 119. The latency must not be zero because it is the
    // divisor; both callers check that it is positive.
    return uint32_t((2 * (int64_t(latency) + RollbackRandom_Next() % latency)) / 3);
}

void UdpProtocol::WriteRouting(UdpMsg& msg) const
{
    msg.hdr.routing = m_routingWord;
    msg.hdr.queue = uint8_t(m_queue);
}

void UdpProtocol::Transmit(UdpMsg& msg, const SocketAddress& destination)
{
    // After the shutdown time m_udp is null, and whatever still reaches this point is dropped.
    if (m_udp == nullptr) return;
    // Routing is filled in at this last step, so queued and held messages both get it here.
    WriteRouting(msg);
    uint8_t bytes[kUdpMsgMaxBytes];
    const int length = UdpMsg_Write(msg, bytes, int(sizeof bytes));
    m_udp->SendTo(bytes, length, 0, destination);
}

// The queue is worked from the front and stops at the first entry not yet due, so jitter alone
// does not reorder messages. The reordering comes from the one message that can be held aside
// while later ones overtake it.
void UdpProtocol::PumpSendQueue()
{
    while (!m_sendQueue.empty()) {
        QueueEntry& entry = m_sendQueue.front();
        if (m_sendLatency > 0) {
            const uint32_t jitter = Jitter(m_sendLatency);
            if (NowMilliseconds() < entry.queueTime + jitter) break;
        }
        if (m_oopPercent > 0 && !m_ooPacketHeld && RollbackRandom_Next() % 100 < m_oopPercent) {
            // With a latency of 50 the delay is (50 + 100) * 10 as an upper bound, so 0 to 1499
            // ms.
            const uint32_t delay = uint32_t(RollbackRandom_Next() % ((int64_t(std::max(m_sendLatency, 0)) + 100) * 10));
            Log("creating rogue oop (seq: %d  delay: %d)\n", int(entry.msg.hdr.sequence_number), int(delay));
            m_ooPacketHeld = true;
            m_ooPacketSendTime = NowMilliseconds() + delay;
            m_ooPacketDestination = entry.destination;
            m_ooPacket = entry.msg;
        } else {
            ROLLBACK_CHECK(entry.destination.address != 0, "entry.dest_addr.sin_addr.s_addr");
            Transmit(entry.msg, entry.destination);
        }
        // The entry is removed whether it was sent or set aside; until here entry refers to the
        // front of the queue.
        m_sendQueue.pop_front();
    }
    if (m_ooPacketHeld && m_ooPacketSendTime < NowMilliseconds()) {
        Log("sending rogue oop!");
        Transmit(m_ooPacket, m_ooPacketDestination);
        m_ooPacketHeld = false;
    }
}

void UdpProtocol::OnMsg(const uint8_t* message, int length)
{
    if (m_sendLatency > 0) {
        const uint32_t release = NowMilliseconds() + Jitter(m_sendLatency);
        // The bytes are copied because the caller's receive buffer is reused for the next
        // datagram.
        m_receiveDelayQueue.push_back(DelayedMsg{release, std::vector<uint8_t>(message, message + length)});
        return;
    }
    ProcessMsg(message, length);
}

// The message is null when parsing failed, since its fields are then not fit to log. Late messages
// dropped by the sequence check do not pass through here and are not counted.
void UdpProtocol::Reject(const UdpMsg* msg, const char* why)
{
    ++m_rejected;
    if (msg != nullptr) LogMsg("recv rejecting", *msg);
    Log("recv rejecting a message (%s).\n", why);
}

// Checks run from cheap to costly: layout, magic, sequence, then the handler's own. A handler
// answers false for a message it refuses, and such a message changes neither the receive sequence
// nor the receive time.
void UdpProtocol::ProcessMsg(const uint8_t* message, int length)
{
    UdpMsg msg;
    const char* why = nullptr;
    if (!UdpMsg_Parse(message, length, &msg, &why)) {
        Reject(nullptr, why);
        return;
    }
    const uint8_t type = msg.hdr.type;
    // The sync messages come before there is a sequence to keep, and take no part in it.
    const bool ordered = type != UdpMsg_SyncRequest && type != UdpMsg_SyncReply;
    if (ordered) {
        // Before synchronisation no magic is known, and none but the sync messages pass.
        if (m_remoteMagicNumber == 0 || msg.hdr.magic != m_remoteMagicNumber) {
            Reject(&msg, "a magic number other than the peer's");
            return;
        }
        // A message that brings news is no stale one, whatever its number says: it is taken
        // even behind a number that a forged copy may have set.
        const uint16_t ahead = uint16_t(msg.hdr.sequence_number - m_nextRecvSeq);
        // The 16-bit difference handles wrapping: number 2 against an expected 65534 is 4 ahead,
        // while 5 against 10 gives 65531 and counts as late.
        if (ahead > kSequenceWindow && !BringsNews(msg)) {
            Log("dropping out of order packet (seq: %d, last seq:%d)\n", int(msg.hdr.sequence_number),
                int(m_nextRecvSeq));
            return;
        }
    }
    LogMsg("recv", msg);
    bool handled = false;
    bool news = false;
    switch (type) {
    case UdpMsg_SyncRequest: handled = OnSyncRequest(msg); break;
    case UdpMsg_SyncReply: handled = OnSyncReply(msg); break;
    case UdpMsg_Input: handled = OnInput(msg, &news); break;
    case UdpMsg_QualityReport: handled = OnQualityReport(msg); break;
    case UdpMsg_QualityReply: handled = OnQualityReply(msg); break;
    case UdpMsg_KeepAlive: handled = true; break;
    case UdpMsg_InputAck: handled = OnInputAck(msg, &news); break;
    default: break;
    }
    // A refused message must not refresh m_lastRecvTime, or it would put off the disconnect
    // timeout. For accepted ones the sequence rule works like this: a keep-alive 5 ahead moves the
    // number, one 20 ahead is handled but leaves it, and an input with news sets it even
    // backwards.
    if (!handled) return;
    // Only a message taken whole moves the sequence: to its number when it brought news, else
    // only a step on.
    if (ordered && (news || uint16_t(msg.hdr.sequence_number - m_nextRecvSeq) <= kSequenceStep))
        m_nextRecvSeq = msg.hdr.sequence_number;
    m_lastRecvTime = NowMilliseconds();
    // The interruption notice is withdrawn by the first accepted message, which also allows a new
    // notice after another silence.
    if (m_disconnectNotifySent && m_currentState == Running) {
        QueueEvent(UdpProtocolEvent::NetworkResumed);
        m_disconnectNotifySent = false;
    }
}

// An acknowledgement beyond the newest input would let AckInputs empty the queue, and inputs the
// peer does not hold would be lost. OnInput and OnInputAck therefore ask this first.
bool UdpProtocol::AcksUnsent(int32_t generation, int32_t frame) const
{
    // The newest input this side has for the peer: sent, or waiting to be.
    const GameInput* newest = &m_lastSentInput;
    // The queue can end beyond the last input sent, because the encoder stops at a full stream or
    // a change of generation.
    if (!m_pendingOutput.empty()) {
        const GameInput& last = m_pendingOutput.back();
        if (After(last.generation, last.frame, m_lastSentInput)) newest = &last;
    }
    return After(generation, frame, *newest);
}

// With (2, 10) oldest, an acknowledgement of (2, 12) or (3, 0) retires it and (2, 9) does not. An
// acknowledgement covers all earlier inputs, not just the one it names.
bool UdpProtocol::Retires(int32_t generation, int32_t frame) const
{
    if (m_pendingOutput.empty()) return false;
    const GameInput& oldest = m_pendingOutput.front();
    return oldest.generation < generation || (oldest.generation == generation && oldest.frame <= frame);
}

// A trial run without side effects: news is an acknowledgement that would retire something, or a
// run with at least one new frame. An acknowledgement of unsent inputs rules the message out
// before either is considered.
bool UdpProtocol::BringsNews(const UdpMsg& msg) const
{
    int32_t ackGeneration = 0, ackFrame = 0;
    if (msg.hdr.type == UdpMsg_Input) {
        ackGeneration = int32_t(msg.input.ack_generation);
        ackFrame = msg.input.ack_frame;
    } else if (msg.hdr.type == UdpMsg_InputAck) {
        ackGeneration = int32_t(msg.input_ack.ack_generation);
        ackFrame = msg.input_ack.ack_frame;
    } else {
        return false;
    }
    if (AcksUnsent(ackGeneration, ackFrame)) return false;
    if (Retires(ackGeneration, ackFrame)) return true;
    if (msg.hdr.type != UdpMsg_Input) return false;
    // Decoding advances the input it is given, so it works on a copy; OnInput later decodes again
    // and keeps the result.
    GameInput received = m_lastReceivedInput;
    std::vector<GameInput> frames;
    const char* why = nullptr;
    return UdpMsg_DecodeInputs(msg, m_inputSize, &received, &frames, &why) && !frames.empty();
}

bool UdpProtocol::OnSyncRequest(const UdpMsg& msg)
{
    if (m_currentState == Disconnected) {
        Log("Ignoring sync request as current_state is Disconnected.\n");
        return false;
    }
    // Until the handshake completes no magic is stored, and a request with any magic is answered.
    if (m_remoteMagicNumber != 0 && msg.hdr.magic != m_remoteMagicNumber) {
        Log("Ignoring sync request from unknown endpoint (%d != %d).\n", int(msg.hdr.magic), int(m_remoteMagicNumber));
        return false;
    }
    UdpMsg reply(UdpMsg_SyncReply);
    // The peer's number is echoed unchanged, which lets the peer match the reply to its latest
    // request.
    reply.sync_reply.random_reply = msg.sync_request.random_request;
    SendMsg(reply);
    if (!m_syncRequested) {
        m_syncRequested = true;
        m_syncRequestTime = 0; // this side's own request goes at the next poll
    }
    return true;
}

// Each matching reply completes one round trip and starts the next. The last one switches to
// Running and stores the peer's magic, and from then on the other message types are accepted.
bool UdpProtocol::OnSyncReply(const UdpMsg& msg)
{
    if (m_currentState != Syncing) {
        Log("Ignoring SyncReply while not synching.\n");
        // A reply that arrives after the handshake changes no state, but from the known peer it
        // still counts as a sign of life.
        return msg.hdr.magic == m_remoteMagicNumber;
    }
    if (msg.sync_reply.random_reply != m_syncRandom) {
        Log("sync reply %d != %d.  Keep looking...\n", int(msg.sync_reply.random_reply), int(m_syncRandom));
        return false;
    }
    // Connected is reported at the first matching reply, ahead of any progress event. The flag
    // also shortens the retry interval in OnLoopPoll.
    if (!m_connected) {
        QueueEvent(UdpProtocolEvent::Connected);
        m_connected = true;
    }
    Log("Checking sync state (%d round trips remaining).\n", int(m_roundTripsRemaining));
    if (--m_roundTripsRemaining == 0) {
        Log("Synchronized!\n");
        QueueEvent(UdpProtocolEvent::Synchronized);
        m_currentState = Running;
        m_lastReceivedInput.frame = GameInput::NullFrame;
        m_remoteMagicNumber = msg.hdr.magic;
    } else {
        UdpProtocolEvent event;
        event.type = UdpProtocolEvent::Synchronizing;
        event.synchronizing.total = kSyncRoundTrips;
        // The remaining count has already been lowered, so the first matching reply reports 1.
        event.synchronizing.count = kSyncRoundTrips - int32_t(m_roundTripsRemaining);
        QueueEvent(event);
        SendSyncRequest();
    }
    return true;
}

// Both checks come first, then the statuses, the inputs and the acknowledgement are taken.
// Returning false before that point leaves the connection's state as it was, apart from the count
// of rejected messages.
bool UdpProtocol::OnInput(const UdpMsg& msg, bool* news)
{
    // The whole message is checked before anything of it is taken.
    if (AcksUnsent(int32_t(msg.input.ack_generation), msg.input.ack_frame)) {
        Reject(&msg, "an acknowledgement of inputs never sent");
        return false;
    }
    std::vector<GameInput> frames;
    // The decoder advances this copy, and m_lastReceivedInput takes it over further down.
    GameInput received = m_lastReceivedInput;
    const char* why = nullptr;
    if (!UdpMsg_DecodeInputs(msg, m_inputSize, &received, &frames, &why)) {
        Reject(&msg, why);
        return false;
    }
    // A message that asks for a disconnect does not have its statuses merged. The event is queued
    // once; the state itself changes when Disconnect is called.
    if (msg.input.disconnect_requested) {
        if (m_currentState != Disconnected && !m_disconnectEventSent) {
            Log("Disconnecting endpoint on remote request.\n");
            QueueEvent(UdpProtocolEvent::Disconnected);
            m_disconnectEventSent = true;
        }
    } else {
        UdpMsg_MergeConnectStatus(m_peerConnectStatus, msg.input.peer_connect_status, UDP_MSG_MAX_PLAYERS);
    }
    if (msg.input.num_bits > 0 && frames.empty())
        Log("Skipping past frame:(%d, %d) current is (%d, %d).\n", int32_t(msg.input.start_generation),
            msg.input.start_frame, m_lastReceivedInput.generation, m_lastReceivedInput.frame);
    m_lastReceivedInput = received;
    const uint32_t now = NowMilliseconds();
    for (const GameInput& frame : frames) {
        UdpProtocolEvent event;
        event.type = UdpProtocolEvent::Input;
        event.input = frame;
        if (Log_Enabled()) {
            char description[1024];
            frame.Describe(description, int(sizeof description), false);
            Log("Sending frame (%d, %d) to queue %d (%s).\n", frame.generation, frame.frame, m_queue, description);
        }
        QueueEvent(event);
        // This time holds off the periodic resend in OnLoopPoll, while m_lastReceivedInputTime
        // below feeds the frame advantage.
        m_lastInputPacketRecvTime = now;
    }
    if (!frames.empty()) m_lastReceivedInputTime = now;
    const bool retired = AckInputs(int32_t(msg.input.ack_generation), msg.input.ack_frame);
    *news = retired || !frames.empty();
    if (!frames.empty() && m_lastSentInput.frame == GameInput::NullFrame) {
        // A side that sends no inputs of its own (a spectator's) has none to carry the
        // acknowledgement: it goes alone, or the sender would hold every frame until it gave
        // this peer up.
        UdpMsg ack(UdpMsg_InputAck);
        ack.input_ack.ack_generation = uint32_t(m_lastReceivedInput.generation);
        ack.input_ack.ack_frame = m_lastReceivedInput.frame;
        SendMsg(ack);
    }
    return true;
}

bool UdpProtocol::OnQualityReport(const UdpMsg& msg)
{
    UdpMsg reply(UdpMsg_QualityReply);
    // The peer's own clock value goes back untouched, so the round trip is measured on one clock
    // and the two sides need not agree on the time.
    reply.quality_reply.pong = msg.quality_report.ping;
    SendMsg(reply);
    m_remoteFrameRate = msg.quality_report.frame_rate;
    m_remoteFrameDelay = msg.quality_report.frame_delay;
    return true;
}

bool UdpProtocol::OnQualityReply(const UdpMsg& msg)
{
    // Unsigned subtraction survives a clock wrap: sent at 4294967290 and answered at 10 gives 16
    // ms.
    m_roundTripTime = int32_t(NowMilliseconds() - msg.quality_reply.pong);
    return true;
}

bool UdpProtocol::OnInputAck(const UdpMsg& msg, bool* news)
{
    if (AcksUnsent(int32_t(msg.input_ack.ack_generation), msg.input_ack.ack_frame)) {
        Reject(&msg, "an acknowledgement of inputs never sent");
        return false;
    }
    *news = AckInputs(int32_t(msg.input_ack.ack_generation), msg.input_ack.ack_frame);
    return true;
}

// Retires looks at the front of the queue, so the loop drops the oldest inputs until one is newer
// than the acknowledgement. A repeated acknowledgement finds nothing to drop and answers false.
bool UdpProtocol::AckInputs(int32_t generation, int32_t frame)
{
    bool retired = false;
    while (Retires(generation, frame)) {
        const GameInput& oldest = m_pendingOutput.front();
        Log("Throwing away acked pending output frame (%d, %d)\n", oldest.generation, oldest.frame);
        // Saved before the pop because oldest refers to the front entry. This becomes the
        // reference for the next encoding, so it must move in step with the queue: the first
        // pending input has to follow it.
        m_lastAckedInput = oldest;
        m_pendingOutput.pop_front();
        retired = true;
    }
    return retired;
}

// Events come out in the order they were queued; with none waiting, the caller's event is left
// untouched.
bool UdpProtocol::GetEvent(UdpProtocolEvent* event)
{
    if (m_eventQueue.empty()) return false;
    *event = m_eventQueue.front();
    m_eventQueue.pop_front();
    return true;
}

void UdpProtocol::QueueEvent(const UdpProtocolEvent& event)
{
    if (event.type == UdpProtocolEvent::Synchronized) Log("%s (event: Synchronized).\n", "Queuing event");
    m_eventQueue.push_back(event);
}

void UdpProtocol::QueueEvent(UdpProtocolEvent::Type type)
{
    UdpProtocolEvent event;
    event.type = type;
    QueueEvent(event);
}

// The answer is what the peer last reported, not this side's own view. False stands for a
// disconnected player or an id out of range, and in the latter case the frame is NullFrame.
bool UdpProtocol::GetPeerConnectStatus(int id, int32_t* frame) const
{
    if (id < 0 || id >= UDP_MSG_MAX_PLAYERS) {
        *frame = GameInput::NullFrame;
        return false;
    }
    *frame = m_peerConnectStatus[id].last_frame;
    return !m_peerConnectStatus[id].Disconnected();
}

void UdpProtocol::GetNetworkStats(RollbackNetworkStats* stats) const
{
    stats->values[0] = int32_t(m_pendingOutput.size());
    stats->values[2] = m_roundTripTime;
    stats->values[3] = int32_t(m_kbpsSent);
    stats->values[4] = m_localFrameAdvantage;
}

// Estimates how many frames this side is ahead. Suppose the round trip is 100 ms, the last input
// came 150 ms ago and the peer runs at 60: the peer has moved on 200 ms, or 12 frames. With local
// frame 112 and last received 100 the result is 12 + 3 - 12 = 3.
void UdpProtocol::SetLocalFrameNumber(int32_t localFrame, int32_t localFrameDelay)
{
    m_localFrameDelay = localFrameDelay;
    // Zero means that no input has arrived, so there is nothing to compare with and the advantage
    // keeps its value.
    if (m_lastReceivedInputTime == 0) return;
    // The round trip and the frame rate come from the peer: the sums are taken wide and the
    // advantage clamped, so that no value it reports can overflow them.
    const int64_t half = int64_t(m_roundTripTime) / 2;
    const int64_t sinceReceived = int64_t(uint32_t(NowMilliseconds() - m_lastReceivedInputTime)) + half;
    const int64_t remoteFrames = sinceReceived * m_remoteFrameRate / 1000;
    const int64_t advantage = int64_t(localFrame) - m_lastReceivedInput.frame + (half * 60) / 1000 - remoteFrames;
    m_localFrameAdvantage = int32_t(std::clamp<int64_t>(advantage, INT32_MIN, INT32_MAX));
}

// The ring's mean is rounded and limited: 2.4 gives 0, 4.6 gives 5 and 12 gives 9. Averaging the
// whole ring keeps one late packet from swinging the result.
int UdpProtocol::RecommendFrameDelay() const
{
    int64_t sum = 0;
    for (int32_t value : m_advantageRing) sum += value;
    const long advantage = std::lround(float(sum) / float(kAdvantageRing));
    if (advantage < 3) return 0;
    return advantage > 9 ? 9 : int(advantage);
}

void UdpProtocol::SetAdvantageSamples(int32_t value)
{
    for (int32_t& slot : m_advantageRing) slot = value;
}

// A generation number is compared with frame numbers here. For generation 100, pending (0, 99)
// stays and (0, 100) goes, because the new generation replaces frames from 100 on. The scan ends
// at the first input already of that generation.
void UdpProtocol::OnNewGeneration(int32_t generation)
{
    Log("OnNewGeneration generation: %d.\n", generation);
    for (auto it = m_pendingOutput.begin(); it != m_pendingOutput.end();) {
        if (it->generation == generation) break;
        if (it->frame >= generation) {
            Log("Throwing away old generation pending output frame (%d, %d)\n", it->generation, it->frame);
            // Erasing invalidates the iterator, so the loop goes on from the one returned.
            it = m_pendingOutput.erase(it);
        } else {
            ++it;
        }
    }
}

// The socket link is kept until the shutdown time passes, so that SendInput can still carry the
// disconnect request to the peer.
void UdpProtocol::Disconnect()
{
    m_connected = false;
    m_currentState = Disconnected;
    m_shutdownTimeout = NowMilliseconds() + kShutdownMs;
}

void UdpProtocol::UpdateNetworkStats()
{
    const uint32_t now = NowMilliseconds();
    // The clock starts at the first call, so that call sees no elapsed time and reports a rate of
    // 0.
    if (m_statsStartTime == 0) m_statsStartTime = now;
    const uint32_t elapsed = now - m_statsStartTime;
    // Each packet adds a fixed overhead to its payload. A total of 20480 bytes over 10 seconds
    // gives 20480 / 10 / 1024 = 2.
    const uint32_t total = m_bytesSent + uint32_t(kUdpOverheadBytes) * m_packetsSent;
    const float seconds = float(elapsed) / 1000.0f;
    m_kbpsSent = seconds > 0 ? uint32_t(float(total) / seconds / 1024.0f) : 0;
    Log("Network Stats -- Bandwidth: %.2f KBps   Packets Sent: %5d (%.2f pps)   KB Sent: %.2f    UDP Overhead: %.2f "
        "%%.\n",
        double(m_kbpsSent), int(m_packetsSent), elapsed > 0 ? double(m_packetsSent) * 1000.0 / elapsed : 0.0,
        double(total) / 1024.0, m_bytesSent > 0 ? double(kUdpOverheadBytes) * m_packetsSent * 100.0 / m_bytesSent : 0.0);
}

// Delayed arrivals are handled before the send queue and the timers, so the checks below see the
// newest receive times. A time of 0 means that the event has not happened yet, and the periodic
// jobs then run at once.
bool UdpProtocol::OnLoopPoll()
{
    if (m_udp == nullptr) return true;
    const uint32_t now = NowMilliseconds();
    // The loop stops at the first message not yet due, so arrivals keep their order even when a
    // later one drew a shorter delay.
    while (!m_receiveDelayQueue.empty() && m_receiveDelayQueue.front().releaseTime <= now) {
        const DelayedMsg delayed = std::move(m_receiveDelayQueue.front());
        m_receiveDelayQueue.pop_front();
        ProcessMsg(delayed.bytes.data(), int(delayed.bytes.size()));
        if (m_udp == nullptr) return true;
    }
    PumpSendQueue();
    switch (m_currentState) {
    case Syncing:
        // A request the peer asked for (time 0) goes at once, whatever the clock reads. Once the
        // peer has answered or asked, it is known to be there, and a lost round trip is repaired
        // at the pace of lost inputs: a peer that already runs hears nothing else from this side.
        if (const uint32_t retry = m_connected || m_syncRequested ? kSyncRetryConnectedMs : kSyncRetryMs;
            m_syncRequestTime == 0 || m_syncRequestTime + retry < now) {
            Log("No luck syncing after %d ms... Re-queueing sync packet.\n", int(retry));
            SendSyncRequest();
        }
        break;
    case Running:
        // This repairs losses in both directions: it repeats the unacknowledged inputs, and even
        // with none pending it repeats the acknowledgement.
        if (m_lastInputPacketRecvTime == 0 || m_lastInputPacketRecvTime + kPendingResendMs < now) {
            Log("Haven't exchanged packets in a while (last received:%d  last sent:%d).  Resending.\n",
                m_lastReceivedInput.frame, m_lastSentInput.frame);
            SendPendingOutput();
            // Counting the resend as an exchange spaces the repeats by kPendingResendMs instead of
            // sending at every poll.
            m_lastInputPacketRecvTime = now;
        }
        if (m_lastQualityReportTime == 0 || m_lastQualityReportTime + kQualityReportMs < now) {
            UdpMsg msg(UdpMsg_QualityReport);
            msg.quality_report.frame_rate = int8_t(uint8_t(m_localFrameRate));
            msg.quality_report.frame_delay = int8_t(uint8_t(m_localFrameDelay));
            // OnQualityReply subtracts this value from the clock when the peer returns it.
            msg.quality_report.ping = now;
            SendMsg(msg);
            m_lastQualityReportTime = now;
        }
        if (m_lastNetworkStatsTime == 0 || m_lastNetworkStatsTime + kNetworkStatsMs < now) {
            UpdateNetworkStats();
            m_lastNetworkStatsTime = now;
        }
        // SendMsg renews m_lastSendTime for any type, so a keep-alive goes out after a real
        // silence and not alongside regular traffic.
        if (m_lastSendTime != 0 && m_lastSendTime + kKeepAliveMs < now) {
            Log("Sending keep alive packet\n");
            UdpMsg msg(UdpMsg_KeepAlive);
            SendMsg(msg);
        }
        // A zero timeout turns off both the notice and the disconnect; a zero notify time turns
        // off the notice alone.
        if (m_disconnectTimeout != 0 && m_disconnectNotifyStart != 0 && !m_disconnectNotifySent &&
            m_lastRecvTime + m_disconnectNotifyStart < now) {
            Log("Endpoint has stopped receiving packets for %d ms.  Sending notification.\n",
                int(m_disconnectNotifyStart));
            UdpProtocolEvent event;
            event.type = UdpProtocolEvent::NetworkInterrupted;
            // The time left after the notice: a timeout of 5000 with a notice at 750 reports 4250.
            event.network_interrupted.disconnect_timeout = int32_t(m_disconnectTimeout - m_disconnectNotifyStart);
            QueueEvent(event);
            m_disconnectNotifySent = true;
        }
        // The flag is shared with the full-queue case in SendInput and the peer's request in
        // OnInput, so whichever comes first queues the event and the others stay quiet.
        if (m_disconnectTimeout != 0 && m_lastRecvTime + m_disconnectTimeout < now && !m_disconnectEventSent) {
            Log("Endpoint has stopped receiving packets for %d ms.  Disconnecting.\n", int(m_disconnectTimeout));
            QueueEvent(UdpProtocolEvent::Disconnected);
            m_disconnectEventSent = true;
        }
        break;
    case Disconnected:
        if (m_shutdownTimeout < now) {
            Log("Shutting down udp connection.\n");
            // Clearing the pointer ends the endpoint's work: SendInput, HandlesMsg, Transmit and
            // this poll return early from now on.
            m_udp = nullptr;
            m_shutdownTimeout = 0;
        }
        break;
    }
    return true;
}

} // namespace rollback
