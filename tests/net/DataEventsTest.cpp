// Data events in bulk: many packets of one read and a packet split over reads, round after
// round (the maps and records of a round are those the last one gave back), a disconnect right
// behind the last packets, and the order and numbering of events a poll holds back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetTestSupport.h"

namespace {

using DataEvents = NetFixture;

int32_t LiveMaps()
{
    int32_t highest = 0;
    int32_t length = 0;
    return DsMap_GetStats(&highest, &length);
}

std::string Payload(int round, int packet)
{
    // Sizes 0 to 600 bytes: empty packets, pooled blocks and heap blocks.
    return std::string(size_t(packet * 15 % 601), char('a' + (round * 7 + packet) % 26));
}

TEST_F(DataEvents, ManyPacketsOfOneReadAndOneSplitOverReadsArriveWholeInOrderRoundAfterRound)
{
    const double server = Server(0, 4, false);
    RawPeer peer = LoggedIn(Port(server));
    const std::vector<NetEvent> connected = TakeNetEvents();
    ASSERT_EQ(connected.size(), 1u);
    constexpr int kPackets = 40;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::string bytes;
        for (int i = 0; i < kPackets; ++i) bytes += Framed(Payload(round, i));
        // The last packet's header and the start of its payload come with the others.
        const std::string last = Framed(std::string(300, char('A' + round)));
        peer.Send(bytes + last.substr(0, 100));
        std::vector<NetEvent> events = PollForEvents(kPackets);
        peer.Send(last.substr(100));
        for (NetEvent& event : PollForEvents(1)) events.push_back(std::move(event));
        ASSERT_EQ(events.size(), size_t(kPackets + 1));
        for (int i = 0; i <= kPackets; ++i) {
            SCOPED_TRACE(i);
            const NetEvent& event = events[size_t(i)];
            const std::string payload = i < kPackets ? Payload(round, i) : last.substr(kEnginePacketHeaderSize);
            EXPECT_EQ(event.kind, kAsyncNetworkingEvent);
            EXPECT_EQ(event.Keys(), (std::set<std::string>{"type", "id", "buffer", "size", "ip", "port"}));
            EXPECT_EQ(event["type"], "3");
            EXPECT_EQ(event["id"], connected[0]["socket"]);
            EXPECT_EQ(event["size"], std::to_string(payload.size()));
            EXPECT_EQ(event.payload, payload);
            EXPECT_EQ(event["ip"], "127.0.0.1");
            EXPECT_EQ(event["port"], std::to_string(Port(server)));
        }
        EXPECT_EQ(LiveMaps(), 0);
    }
}

TEST_F(DataEvents, ADisconnectRightBehindPacketsComesAfterThem)
{
    const double server = Server(0, 4, true);
    RawPeer peer = RawPeer::Connect(Port(server));
    const std::vector<NetEvent> connected = PollForEvents(1);
    ASSERT_EQ(connected.size(), 1u);
    peer.Send(Framed("one") + Framed("two"));
    peer.Close();
    const std::vector<NetEvent> events = PollForEvents(3);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].payload, "one");
    EXPECT_EQ(events[1].payload, "two");
    EXPECT_EQ(events[2]["type"], "2");
    EXPECT_EQ(events[2]["socket"], connected[0]["socket"]);
}

// The event requests on the list, oldest first: their maps' "n" and their ids.
std::vector<std::pair<int, int32_t>> Queued()
{
    std::vector<std::pair<int, int32_t>> queued;
    MutexGuard lock(HttpMutex_Get());
    for (HTTP_REQ_CONTEXT* request = g_pHttpHead; request != nullptr; request = request->m_next) {
        int32_t map = -1;
        request->m_resultFunction(request, request->m_userData, &map);
        const TV key = TV::String("n");
        queued.emplace_back(int(GetDsMapByIndex(map)->Find(key.get())->val), request->m_id);
    }
    return queued;
}

TEST_F(DataEvents, EventsHeldByABatchJoinTheListInTheirOrderWhenTheOutermostCloses)
{
    const auto queue = [](int n) { Async_CreateEventRequest(CreateDsMap(1, "n", double(n), nullptr), 68); };
    queue(0);
    {
        const AsyncEventBatch outer;
        queue(1);
        {
            const AsyncEventBatch inner;
            queue(2);
        }
        queue(3);
        EXPECT_EQ(Queued().size(), 1u) << "held until the outermost batch closes";
    }
    queue(4);
    const std::vector<std::pair<int, int32_t>> queued = Queued();
    ASSERT_EQ(queued.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(queued[size_t(i)].first, i);
        EXPECT_EQ(queued[size_t(i)].second, queued[0].second + i) << "numbered in the list's order";
    }
    EXPECT_EQ(TakeNetEvents().size(), 5u);
}

} // namespace
