// The datagram proxy the network tests put between two endpoints: each fault alone, on a clock
// the test gives, and the same seed giving the same faults.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/UdpShim.h"
#include "NetTestSupport.h"

namespace {

// Ten numbered datagrams from A through the shim, pumped at 0 and then at each time given; what
// B read, in order.
std::vector<std::string> ThroughShim(const UdpShimFaults& faults, uint32_t seed, const std::vector<int64_t>& pumps)
{
    // The shim stands between the two sockets: A sends to the shim's port for A, and B receives
    // what the shim passes on.
    RawPeer a = RawPeer::Datagram();
    RawPeer b = RawPeer::Datagram();
    UdpShim shim(faults, seed);
    shim.SetEndpoints(a.Port(), b.Port());
    for (int i = 0; i < 10; ++i) a.SendTo(shim.PortForA(), std::to_string(i));
    // Gives the datagrams time to reach the shim's socket, so that the pump at 0 takes them all in
    // and their delays count from 0.
    NetTest_Wait(5);
    shim.Pump(0);
    for (int64_t at : pumps) shim.Pump(at);
    std::vector<std::string> read;
    // An empty read ends the loop, which works because each datagram sent here holds a digit.
    for (std::string got; !(got = b.ReadDatagram(20)).empty();) read.push_back(got);
    return read;
}

TEST(UdpShim, EachFault)
{
    const std::vector<std::string> inOrder = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    struct Case {
        const char* name;
        UdpShimFaults faults;
        std::vector<int64_t> pumps;
        size_t count;
        bool ordered;
    };
    // A delay of 50'000 is not over at 49'999 and is over at exactly 50'000. In the last case the
    // pump at 100'000 lies far beyond the delay of 10 and the jitter of 1000, so nothing is still
    // held back.
    const Case cases[] = {
        {"none", {}, {}, 10, true},
        {"all lost", {.loss = 1}, {1'000'000}, 0, true},
        {"delayed, not yet due", {.delay = 50'000}, {49'999}, 0, true},
        {"delayed, due", {.delay = 50'000}, {50'000}, 10, true},
        {"every one twice", {.duplicate = 1}, {}, 20, false},
        {"reordered", {.delay = 10, .jitter = 1000, .reorder = 0.5}, {100'000}, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixed seed makes the random cases repeatable, so the reordered one can't come out in
        // order by chance on some runs.
        const std::vector<std::string> read = ThroughShim(c.faults, 7, c.pumps);
        EXPECT_EQ(read.size(), c.count);
        if (c.ordered && c.count == 10) {
            EXPECT_EQ(read, inOrder);
        }
        if (!c.ordered) {
            EXPECT_NE(read, inOrder);
            // Ten different values show that nothing was lost: the doubled case reads 20
            // datagrams, but still the same ten texts.
            EXPECT_EQ(std::set<std::string>(read.begin(), read.end()).size(), 10u);
        }
    }
}

TEST(UdpShim, AnswersComeBackAndFlippedBitsAreCounted)
{
    RawPeer a = RawPeer::Datagram();
    RawPeer b = RawPeer::Datagram();
    // At a rate of 1 each datagram is hit. Corruption changes the content and not the length, so
    // "ping" still arrives as 4 bytes.
    UdpShim shim({.corrupt = 1}, 3);
    shim.SetEndpoints(a.Port(), b.Port());
    a.SendTo(shim.PortForA(), "ping");
    NetTest_Wait(5);
    shim.Pump(0);
    const std::string got = b.ReadDatagram();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_NE(got, "ping");
    b.SendTo(shim.PortForB(), "pong");
    NetTest_Wait(5);
    shim.Pump(1);
    EXPECT_EQ(a.ReadDatagram().size(), 4u);
    // The counts are kept by direction: one datagram went each way, so each is 1.
    EXPECT_EQ(shim.Corrupted(UdpShim::kFromA), 1);
    EXPECT_EQ(shim.Corrupted(UdpShim::kFromB), 1);
    // This is the time given to the pump that took in B's answer, not a time from the system's
    // clock.
    EXPECT_EQ(shim.LastArrival(), 1);
}

TEST(UdpShim, TheSameSeedGivesTheSameFaults)
{
    const UdpShimFaults faults{.loss = 0.3, .delay = 10, .jitter = 1000, .reorder = 0.3, .duplicate = 0.2};
    const std::vector<int64_t> pumps = {100'000};
    // Each run has its own sockets and its own shim, so the seed, the faults and the pump times
    // are all that the two have in common.
    EXPECT_EQ(ThroughShim(faults, 11, pumps), ThroughShim(faults, 11, pumps));
}

} // namespace
