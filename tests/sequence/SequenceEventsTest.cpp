// Sequence events: the message keyframes a head crossed, queued in crossing order for the update
// and for sprites' sequences, and an event member that holds no method.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "SequenceTestSupport.h"
#include "sequence/SequenceEvents.h"
#include "sequence/SequenceInstance.h"

namespace {

using Queued = std::vector<std::pair<float, int32_t>>;

class SequenceEvents : public SequenceFixture {
protected:
    void TearDown() override
    {
        // The queues, the pending events and the instances sit behind free functions rather than
        // in the fixture, so whatever one test leaves there would show up in the next one's
        // expectations.
        SequenceEvents_ClearQueues();
        Sequence_ClearPendingEvents();
        SequenceInstance_FreeAll();
        SequenceFixture::TearDown();
    }

    // A sequence of length 30 at one frame a step with message keyframes at the frames.
    static CSequence* WithMessages(int32_t loopMode, std::initializer_list<float> frames)
    {
        CSequence* sequence = Sequence_Create();
        sequence->m_length = 30.0f;
        sequence->m_loopMode = loopMode;
        sequence->m_playbackSpeed = 1.0f;
        sequence->m_playbackSpeedType = 1;
        for (float frame : frames) {
            auto* key = new CMessageEventKey();
            // Every key carries the same text, so entries in the queue are told apart by their
            // frame alone.
            key->m_events = {"m"};
            auto map = OneKey(key);
            EXPECT_TRUE(sequence->m_messageEvents->AddKeyframe(frame, 0.0f, false, false, map));
        }
        return sequence;
    }
};

TEST_F(SequenceEvents, CrossedMessagesAreQueuedInCrossingOrder)
{
    // Each expected pair is a keyframe's frame and the 7 handed to SequenceInstance_QueueEvents.
    // Going back from 25 to 5 meets 20 before 10; the wrapped head going from 29 to 1 passes 29.5
    // and then 0.5, and must not pick up 10 or 20, which lie outside both stretches.
    const struct {
        const char* name;
        int32_t loopMode;
        float from, to, direction;
        bool wrapped;
        Queued expected;
    } cases[] = {
        {"forward over one", SEQUENCE_LOOP, 9.5f, 10.5f, 1, false, {{10, 7}}},
        {"backward over two", SEQUENCE_LOOP, 25, 5, -1, false, {{20, 7}, {10, 7}}},
        {"looped across the end", SEQUENCE_LOOP, 29, 1, 1, true, {{29.5f, 7}, {0.5f, 7}}},
        {"standing still", SEQUENCE_LOOP, 12, 12, 1, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSequence* sequence = WithMessages(c.loopMode, {0.5f, 10, 20, 29.5f});
        CSequenceInstance* instance = SequenceInstance_Create();
        instance->m_sequence = sequence->m_index;
        instance->m_previousHeadPosition = c.from;
        instance->m_headPosition = c.to;
        instance->m_headDirection = c.direction;
        instance->m_wrapped = c.wrapped;
        // The queue adds up over calls, so entries of the row before would otherwise stand ahead
        // of this row's.
        SequenceEvents_ClearQueues();
        SequenceInstance_QueueEvents(instance, sequence, 7, 60.0f);
        EXPECT_EQ(SequenceEvents_QueuedMessages(), c.expected);
    }
}

TEST_F(SequenceEvents, ASpritesSequenceQueuesItsMessagesUntilTheBroadcast)
{
    CSequence* sprite = WithMessages(SEQUENCE_LOOP, {2, 4});
    sprite->m_playbackSpeed = 30.0f;
    sprite->m_playbackSpeedType = 0;
    // The head goes from 1.5 to 4.5 and so passes both 2 and 4; the 12 comes back as the second
    // half of each queued pair.
    Sequence_CollectCrossedEvents(sprite, 12, 30.0f, 1.0f, 1.0f, 1.5f, 4.5f);
    EXPECT_EQ(SequenceEvents_QueuedMessages(), (Queued{{2, 12}, {4, 12}}));
    Sequence_ClearPendingEvents();
    EXPECT_TRUE(SequenceEvents_QueuedMessages().empty());
    // A null sequence is accepted and queues nothing.
    Sequence_CollectCrossedEvents(nullptr, 12, 30.0f, 1.0f, 1.0f, 1.5f, 4.5f);
    EXPECT_TRUE(SequenceEvents_QueuedMessages().empty());
}

TEST_F(SequenceEvents, AMemberWithoutAMethodCallsNothing)
{
    // No message keyframes are needed: only the instance's own event members are under test, and
    // the event data must still read -1 after all the calls.
    CSequence* sequence = WithMessages(SEQUENCE_LOOP, {});
    CSequenceInstance* instance = SequenceInstance_Create();
    instance->m_sequence = sequence->m_index;
    // The members hold -1 from the start: every event of the instance passes without a call.
    for (const auto& [type, subtype] : {std::pair{0, 0}, {1, 0}, {12, 0}, {3, 0}, {3, 1}, {3, 2}, {7, 76}, {9, 9}})
        SequenceInstance_RunEvent(instance, type, subtype);
    EXPECT_EQ(Sequence_EventData(), -1);
}

} // namespace
