// Parameter tracks: the parameter a name drives, the point lists that real and colour tracks
// build from constant and curve keyframes, their evaluation, when they are rebuilt, and the
// packing of colour components.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "SequenceTestSupport.h"
#include "core/Console.h"
#include "sequence/ParameterTrack.h"

namespace {

using Points = std::vector<std::pair<float, float>>;

// Builds tracks with constant or curve keyframes and reads back their values and point lists.
// Evaluate builds the lists and Points only shows what is built, so a test must evaluate a track
// before it compares points.
class ParameterTracks : public SequenceFixture {
protected:
    // Interpolation 0 holds the earlier point's value and 1 blends linearly between points. Real
    // tracks default to hold here, colour tracks to blending.
    static CSequenceRealTrack* Real(int32_t interpolation = 0)
    {
        auto* track = static_cast<CSequenceRealTrack*>(SequenceTrack_Create(TRACK_REAL));
        track->m_interpolation = interpolation;
        return track;
    }
    static CSequenceColorTrack* Colour(int32_t interpolation = 1)
    {
        auto* track = static_cast<CSequenceColorTrack*>(SequenceTrack_Create(TRACK_COLOUR));
        track->m_interpolation = interpolation;
        return track;
    }
    // Returns void because a gtest ASSERT needs that. A failure ends this helper only, and the
    // calling test runs on.
    static void AddReal(CSequenceParameterTrack* track, float frame, float length, float value, bool stretch = false,
                        int32_t channel = 0)
    {
        auto* key = new CRealTrackKey();
        key->m_value = value;
        auto map = OneKey(key, channel);
        ASSERT_TRUE(track->GetKeyframeStore()->AddKeyframe(frame, length, stretch, false, map));
    }
    // The index is not checked here, so a test can name a curve that does not exist. EXPECT
    // replaces ASSERT because the helper returns a value.
    static CRealTrackKey* AddRealCurve(CSequenceParameterTrack* track, float frame, float length, int32_t curveIndex)
    {
        auto* key = new CRealTrackKey();
        key->m_curveIndex = curveIndex;
        auto map = OneKey(key);
        EXPECT_TRUE(track->GetKeyframeStore()->AddKeyframe(frame, length, false, false, map));
        return key;
    }
    // The colour is packed with red in the lowest byte and alpha in the highest.
    static void AddColour(CSequenceColorTrack* track, float frame, float length, uint32_t colour)
    {
        auto* key = new CColorTrackKey();
        key->m_colour = colour;
        auto map = OneKey(key);
        ASSERT_TRUE(track->GetKeyframeStore()->AddKeyframe(frame, length, false, false, map));
    }
    // A channel with no list and one with an empty list both come back empty. Call Points directly
    // where the difference matters.
    static Points PointsOf(CSequenceParameterTrack* track, int32_t channel)
    {
        Points points;
        if (const std::vector<AnimCurvePair>* list = track->Points(channel))
            for (const AnimCurvePair& p : *list) points.emplace_back(p.x, p.value);
        return points;
    }
    // Evaluates and so also builds the lists. On failure it records the error and returns the -999
    // set beforehand. The length is the sequence's, which decides where a last stretched keyframe
    // ends.
    static float At(CSequenceRealTrack* track, float head, int32_t channel = 0, float length = 30)
    {
        float value = -999;
        EXPECT_TRUE(track->Evaluate(channel, head, length, &value)) << "at " << head;
        return value;
    }
};

TEST_F(ParameterTracks, ANameGivesTheParameterItDrivesWhateverItsCase)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"IMAGE_ANGLE", 8}, {"framesize", 20}, {"position", 14}, {"Line_Spacing", 22}, {"nothing", 0}, {nullptr, 0},
    };
    for (const auto& [name, subType] : cases) {
        SCOPED_TRACE(name ? name : "(no name)");
        // The lookup ignores case, and an unknown or null name gives 0 instead of failing.
        EXPECT_EQ(SequenceTrack_SubTypeFor(name), subType);
    }
}

TEST_F(ParameterTracks, ARealConstantHoldsUpToTheNextKeyframe)
{
    CSequenceRealTrack* track = Real();
    AddReal(track, 0, 10, 5);
    AddReal(track, 10, 10, 7);
    EXPECT_EQ(At(track, 9.5f), 5);
    // A constant gives a point at its start and one at start plus length, so x = 10 appears twice:
    // the end of the 5 and the start of the 7. Outside the list the nearest end point holds, as at
    // 25 and -3.
    EXPECT_EQ(PointsOf(track, 0), (Points{{0, 5}, {10, 5}, {10, 7}, {20, 7}}));
    EXPECT_EQ(At(track, 10), 7) << "the later of two points at one x";
    EXPECT_EQ(At(track, 25), 7);
    EXPECT_EQ(At(track, -3), 5);

    // Blending changes nothing here, because the two points of a constant have equal values and no
    // gap lies between the keyframes.
    CSequenceRealTrack* linear = Real(1);
    AddReal(linear, 0, 10, 5);
    AddReal(linear, 10, 10, 7);
    EXPECT_EQ(At(linear, 10), 7);
    EXPECT_EQ(At(linear, 15), 7);

    CSequenceRealTrack* held = Real(0);
    AddReal(held, 0, 1, 2);
    AddReal(held, 4, 1, 6);
    // Nothing has evaluated this track yet, so there are no points. This check must stay ahead of
    // the At call, which builds them.
    EXPECT_EQ(PointsOf(held, 0).size(), 0u);
    // Blending would give 4 here, halfway from 2 to 6.
    EXPECT_EQ(At(held, 2), 2) << "hold: the earlier point's value";
    EXPECT_EQ(PointsOf(held, 0), (Points{{0, 2}, {4, 6}})) << "a length of 1 gives no end point";

    CSequenceRealTrack* stretched = Real();
    AddReal(stretched, 0, 1, 1, true);
    AddReal(stretched, 6, 1, 3, true);
    // Called only to build the lists, with a sequence length of 10. The first stretched keyframe
    // then runs to the next one at 6 and the last to 11, one past that length, whatever their own
    // length of 1 says.
    At(stretched, 0, 0, 10);
    EXPECT_EQ(PointsOf(stretched, 0), (Points{{0, 1}, {6, 1}, {6, 3}, {11, 3}}));
}

TEST_F(ParameterTracks, AColourHoldsToAFrameBeforeTheNextAndBlendsOverIt)
{
    CSequenceColorTrack* track = Colour();
    // Red 0x20 then 0x40; alpha 0xFF, green and blue 0 throughout.
    AddColour(track, 0, 10, 0xFF000020u);
    AddColour(track, 10, 10, 0xFF000040u);
    uint32_t colour = 0;
    // A colour constant ends at start plus length minus 1, here 9, which leaves one frame to blend
    // over: 9.5 is halfway from 0x20 to 0x40, so 0x30.
    ASSERT_TRUE(track->Evaluate(0, 9.5f, 30, &colour));
    EXPECT_EQ(colour, 0xFF000030u);
    // Channel 1 holds red, and components are kept as fractions of 255.
    EXPECT_EQ(PointsOf(track, 1),
              (Points{{0, 0x20 / 255.0f}, {9, 0x20 / 255.0f}, {10, 0x40 / 255.0f}, {19, 0x40 / 255.0f}}));
    ASSERT_TRUE(track->Evaluate(0, 4, 30, &colour));
    EXPECT_EQ(colour, 0xFF000020u);
}

TEST_F(ParameterTracks, CurveKeyframesSpreadTheirCurveOverWholeFrames)
{
    CAnimCurve* ramp = MakeCurve({{{0, 0}, {1, 1}}}, true);
    CSequenceRealTrack* track = Real(1);
    // The length is cut to whole frames: 10.7 counts as 10, so the curve's 0 to 1 spans frames 5
    // to 15 and frame 10 reads 0.5.
    AddRealCurve(track, 5, 10.7f, ramp->m_slotIndex);
    EXPECT_EQ(At(track, 10), 0.5f);
    EXPECT_EQ(PointsOf(track, 0), (Points{{5, 0}, {15, 1}}));

    // A key on channel 0 only lends its curve to the other channels (the curve's last channel
    // when it has fewer); a constant lends nothing.
    CAnimCurve* two = MakeCurve({{{0, 0}, {1, 1}}, {{0, 100}, {1, 200}}}, true);
    CSequenceRealTrack* lent = Real(1);
    AddRealCurve(lent, 0, 10, two->m_slotIndex);
    // Channel 1 runs from 100 to 200 over ten frames, so frame 5 gives 150. Reading the curve's
    // channel 0 by mistake would give 0.5.
    EXPECT_EQ(At(lent, 5, 1), 150);
    EXPECT_EQ(At(lent, 5, 2), 150) << "past the curve's channels: its last";
    CSequenceRealTrack* constant = Real();
    AddReal(constant, 0, 10, 4);
    float value = -1;
    EXPECT_FALSE(constant->Evaluate(1, 5, 30, &value));
    EXPECT_EQ(value, -1) << "no value: the out place is left alone";

    // A colour curve of 0 to 255 runs the byte from 0 to 255.
    CAnimCurve* bytes = MakeCurve({{{0, 0}, {1, 255}}}, true);
    // The one key on channel 0 lends its single-channel curve to the other components, so all four
    // bytes run together from 0 to 0xFFFFFFFF.
    CSequenceColorTrack* colour = Colour();
    auto* key = new CColorTrackKey();
    key->m_curveIndex = bytes->m_slotIndex;
    auto map = OneKey(key);
    ASSERT_TRUE(colour->GetKeyframeStore()->AddKeyframe(0, 10, false, false, map));
    // Starts at 1 so that a result of 0 proves the value was written.
    uint32_t packed = 1;
    ASSERT_TRUE(colour->Evaluate(0, 0, 30, &packed));
    EXPECT_EQ(packed, 0u);
    ASSERT_TRUE(colour->Evaluate(0, 10, 30, &packed));
    EXPECT_EQ(packed, 0xFFFFFFFFu);
}

TEST_F(ParameterTracks, AskingAChannelBuildsEveryChannelBelowIt)
{
    CSequenceRealTrack* track = Real();
    // The only key sits on channel 3, so channels 0 to 2 get lists with nothing in them.
    AddReal(track, 0, 10, 1, false, 3);
    EXPECT_EQ(At(track, 2, 3), 1);
    EXPECT_EQ(track->ChannelCount(), 4);
    for (int32_t channel = 0; channel < 3; ++channel) {
        SCOPED_TRACE(channel);
        // Checked through Points itself, since PointsOf would not tell a missing list from an
        // empty one.
        EXPECT_NE(track->Points(channel), nullptr);
        EXPECT_TRUE(track->Points(channel)->empty());
    }
}

TEST_F(ParameterTracks, ListsAreRebuiltOnlyWhenTheKeyframesChanged)
{
    CAnimCurve* ramp = MakeCurve({{{0, 0}, {1, 10}}}, true);
    CSequenceRealTrack* track = Real(1);
    AddRealCurve(track, 0, 10, ramp->m_slotIndex);
    EXPECT_EQ(At(track, 5), 5);
    // The curve's bake count serves as the witness: a second evaluation with nothing changed must
    // not bake the curve again.
    const int64_t bakes = ramp->Channels()[0]->m_bakeCount;
    EXPECT_EQ(At(track, 5), 5);
    EXPECT_EQ(ramp->Channels()[0]->m_bakeCount, bakes);

    // A changed point of the curve reaches the track through its store.
    CCurvePoint* end = ramp->Channels()[0]->Points()[1];
    end->m_value = 20;
    // Setting the value is followed by the mark that carries the change up through the curve to
    // the store. The ramp then runs from 0 to 20, so frame 5 gives 10 instead of 5.
    end->MarkChanged();
    EXPECT_EQ(At(track, 5), 10);
    AddReal(track, 20, 1, 3);
    EXPECT_EQ(At(track, 20.5f), 3);
}

TEST_F(ParameterTracks, AMissingCurveIsReportedAtEachRebuild)
{
    // Fills some of the curve table, so that index 7 is missing from a table that is not empty.
    for (int i = 0; i < 5; ++i) MakeCurve({{{0, 0}}}, true);
    CSequenceRealTrack* track = Real();
    AddRealCurve(track, 0, 10, 7);
    TErrStreamConsole debug;
    // Declared after the console it points to, so it is destroyed first and the console outlives
    // the redirect.
    const ConsoleRedirect redirect(g_DebugConsole, &debug);
    float value = 0;
    EXPECT_FALSE(track->Evaluate(0, 1, 30, &value));
    // Nothing changes between the two calls, yet the curve is looked for and reported again.
    EXPECT_FALSE(track->Evaluate(0, 1, 30, &value));
    EXPECT_EQ(debug.GetText(), "Could not find anim curve.\nCould not find anim curve.\n");
}

// A component below 0 (a curve overshooting its range) once wrapped into the bytes beside it.
TEST_F(ParameterTracks, ColourComponentsAreHeldToAByte)
{
    // The fraction is cut, not rounded: 0.5 gives 127.5 and so 127. NaN gives 0. Values as large
    // as 1e30 have to be limited before the conversion to an integer, which C++ leaves undefined
    // when out of range.
    const std::pair<float, uint32_t> cases[] = {
        {0.0f, 0},   {1.0f, 255},  {0.5f, 127}, {-0.2f, 0}, {1.7f, 255}, {std::numeric_limits<float>::quiet_NaN(), 0},
        {-1e30f, 0}, {1e30f, 255},
    };
    for (const auto& [component, byte] : cases) {
        SCOPED_TRACE(component);
        EXPECT_EQ(ColourChannel_Pack(component), byte);
    }
    // Flat at -100, so every component is below 0 and the whole packed colour must be 0.
    CAnimCurve* dip = MakeCurve({{{0, -100}, {1, -100}}}, true);
    CSequenceColorTrack* track = Colour();
    auto* key = new CColorTrackKey();
    key->m_curveIndex = dip->m_slotIndex;
    auto map = OneKey(key);
    ASSERT_TRUE(track->GetKeyframeStore()->AddKeyframe(0, 10, false, false, map));
    uint32_t colour = 1;
    ASSERT_TRUE(track->Evaluate(0, 5, 30, &colour));
    EXPECT_EQ(colour, 0u);
}

TEST_F(ParameterTracks, ADisabledOrEmptyTrackGivesNoValue)
{
    CSequenceRealTrack* track = Real();
    float value = 9;
    EXPECT_FALSE(track->Evaluate(0, 0, 30, &value));
    AddReal(track, 0, 10, 1);
    track->SetTag(std::make_unique<TrackTag>(TagDisable));
    EXPECT_FALSE(track->Evaluate(0, 0, 30, &value));
    // Both refusals, for no keyframes and for the disable tag, must leave the caller's value
    // alone.
    EXPECT_EQ(value, 9);
    // Tags gives a const map, hence the cast. With the tag gone the same keyframe counts again.
    TrackTagMap_Remove(const_cast<TrackTagMap*>(track->Tags()), TagDisable);
    EXPECT_TRUE(track->Evaluate(0, 0, 30, &value));
    EXPECT_EQ(value, 1);
}

} // namespace
