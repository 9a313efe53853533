#pragma once
// Parameter tracks: real tracks (type 3, independent real channels such as x and y) and colour
// tracks (type 4, the four bytes of a colour). Each turns its keyframes into one sorted list of
// (x, value) points per channel, a cache rebuilt only when the keyframes (or the curves they
// name) changed, and answers a channel's value at a head position.
//
// Invariants:
// - A channel's list is not built until first asked; once one channel is built, every channel
//   below it is too, and a rebuild rebuilds them all.
// - m_pointsStamp is the keyframe store's stamp that the lists reflect; the store is asked at
//   most once per value of the version counter (m_pointsChecked).
// - A linked track is evaluated through the last track of its link chain (LinkEnd); Evaluate
//   itself reads the track's own store.

#include <cstdint>
#include <vector>

#include "lib/AnimCurve.h"
#include "sequence/SequenceTrack.h"

class CSequenceParameterTrack : public CSequenceBaseTrack {
public:
    // The channel's value at head, in a sequence of length frames; false (out untouched) for a
    // disabled track, one without keyframes, or a channel with no points.
    bool EvaluateChannel(int32_t channel, float head, float length, float* out);
    // Rebuilds one channel's list from the keyframes.
    void RebuildCurves(int32_t channel, float length);
    bool KeyframesChangedSince(int64_t stamp);
    // The store's change stamp; -1 without one.
    int64_t GetKeyframesStamp() const;
    // Appends a point (0, 0) to the channel's list (made when absent) and returns it.
    AnimCurvePair* AddPoint(int32_t channel);
    // The channel's list; null while not built.
    const std::vector<AnimCurvePair>* Points(int32_t channel) const;
    int32_t ChannelCount() const { return int32_t(m_channels.size()); }

    // 0 holds each point's value until the next point; anything else blends linearly.
    int32_t m_interpolation = 0;

protected:
    explicit CSequenceParameterTrack(int32_t type);
    // True for the colour track: constants are colour bytes, values run 0..1.
    bool IsColour() const { return m_type == TRACK_COLOUR; }

private:
    struct Channel {
        bool built = false;
        std::vector<AnimCurvePair> points;
    };

    std::vector<Channel> m_channels;
    int64_t m_pointsStamp;
    int64_t m_pointsChecked;
};

class CSequenceRealTrack final : public CSequenceParameterTrack {
public:
    CSequenceRealTrack();
    bool Evaluate(int32_t channel, float head, float length, float* out);
};

class CSequenceColorTrack final : public CSequenceParameterTrack {
public:
    CSequenceColorTrack();
    // The four channels packed into a colour (red in the low byte); the channel is ignored.
    bool Evaluate(int32_t channel, float head, float length, uint32_t* out);
};

// The byte of a colour that a colour channel reads (0 alpha, 1 red, 2 green, 3 blue; 0 above).
uint32_t ColourChannel_Byte(uint32_t colour, int32_t channel);
// A component of 0..1 as a colour byte: times 255, truncated, held to 0..255 (NaN gives 0).
uint32_t ColourChannel_Pack(float component);

// The built-in parameter a track of that name drives (names compared without case); 0 for none.
int32_t SequenceTrack_SubTypeFor(const char* name);
// Sets the track's subType from its name, as the name setter does.
void SequenceTrack_SubTypeFromName(CSequenceBaseTrack* track);
