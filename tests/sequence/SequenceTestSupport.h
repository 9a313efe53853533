#pragma once
// Test support for the sequence tests: a fixture with a fresh object world whose tables
// (sequences, curves, track ids) start and end empty, and makers of keyframes and curves.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../lib/MathTestSupport.h"
#include "lib/AnimCurve.h"
#include "sequence/KeyData.h"
#include "sequence/KeyframeStore.h"
#include "sequence/Sequence.h"
#include "sequence/SequenceManager.h"
#include "sequence/SequenceTrack.h"

class SequenceFixture : public LibFixture {
protected:
    void SetUp() override
    {
        LibFixture::SetUp();
        Sequence_Shutdown();
    }
    void TearDown() override
    {
        Sequence_Shutdown();
        LibFixture::TearDown();
    }
};

// A channel map of one key data on channel 0 (or the given channel).
inline std::unique_ptr<KeyChannelMap> OneKey(CTrackKeyBase* key, int32_t channel = 0)
{
    auto map = KeyChannelMap_Create();
    key->m_channel = channel;
    map->Insert(channel, key);
    return map;
}

// Adds a keyframe of key data made by make() on channel 0; the add's answer.
template <class Make>
bool AddKey(CKeyframeStore* store, float frame, float length, bool stretch, Make make)
{
    auto map = OneKey(make());
    return store->AddKeyframe(frame, length, stretch, false, map);
}

// Keyframes of length 0 with no key data at the frames given.
inline void AddEmptyKeyframes(CKeyframeStore* store, std::initializer_list<float> frames, float length = 0.0f)
{
    for (float frame : frames) {
        auto map = KeyChannelMap_Create();
        EXPECT_TRUE(store->AddKeyframe(frame, length, false, false, map));
    }
}

// A curve (outside the table unless inTable) with one linear channel per list of (x, value).
inline CAnimCurve* MakeCurve(std::vector<std::vector<std::pair<float, float>>> channels, bool inTable)
{
    CAnimCurve* curve = inTable ? AnimCurve_Create() : new CAnimCurve();
    std::vector<CAnimCurveChannel*> made;
    for (const auto& points : channels) {
        auto* channel = new CAnimCurveChannel();
        std::vector<CCurvePoint*> list;
        for (const auto& [x, value] : points) {
            auto* point = new CCurvePoint();
            point->m_posx = x;
            point->m_value = value;
            list.push_back(point);
        }
        channel->SetPoints(std::move(list));
        made.push_back(channel);
    }
    curve->SetChannels(std::move(made));
    return curve;
}
