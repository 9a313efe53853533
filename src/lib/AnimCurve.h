#pragma once
// Animation curves: the curve, channel and point objects (collected script structs of kinds 11
// to 13 with accessor properties), the curve table, baking a channel into (x, value) pairs and
// evaluating it.
//
// Invariants:
// - A curve in the table holds its slot index and is in the root container; a curve out of the
//   table has slot index -1 and lives as long as something refers to it.
// - A channel's baked list is empty, or the bake of its points as they stood at its version
//   stamp; any change of its type, iterations or points empties it or shows in the points'
//   stamps, so evaluation never reads a stale bake.
// - Children (a curve's channels, a channel's points) are held by raw pointer, never null, each
//   stored through the write barrier; the parent's Mark queues them.

#include <cstdint>
#include <string>
#include <vector>

#include "lib/SequenceBase.h"

// The six numbers of a point: handles are offsets from the point, read by bezier channels only.
class CCurvePoint final : public CSequenceBaseClass {
public:
    CCurvePoint();

    float m_posx = 0;
    float m_value = 0;
    float m_inX = 0;
    float m_inY = 0;
    float m_outX = 0;
    float m_outY = 0;
};

enum AnimCurveType : uint32_t {
    ANIMCURVE_LINEAR = 0, // any value other than 1 and 2 bakes as linear too
    ANIMCURVE_SMOOTH = 1, // centripetal Catmull-Rom
    ANIMCURVE_BEZIER = 2,
};

struct AnimCurvePair {
    float x;
    float value;
};

class CAnimCurveChannel final : public CSequenceBaseClass {
public:
    CAnimCurveChannel();

    bool Mark(uint32_t* bitmap, int32_t capacity) override;

    // The points in their order (nothing sorts them), each stored with the write barrier.
    void SetPoints(std::vector<CCurvePoint*> points);
    const std::vector<CCurvePoint*>& Points() const { return m_points; }

    // True when the baked list is empty or a point changed since the bake; looks at the points
    // at most once per value of the version counter.
    bool NeedsRebake();
    // Rebuilds the baked list; the version then becomes the newest of its own and the points'.
    void Bake();
    void ClearBake() { m_baked.clear(); }
    const std::vector<AnimCurvePair>& Baked() const { return m_baked; }

    std::string m_name;
    bool m_hasName = false;
    uint32_t m_type = ANIMCURVE_LINEAR;
    int32_t m_iterations = 16;
    // How many bakes ran (what tests count).
    int64_t m_bakeCount = 0;

protected:
    void RefreshFromChildren() override;

private:
    void TakeNewestPointVersion();
    void BakeLinear();
    void BakeBezier();
    void BakeCatmullRom();

    std::vector<CCurvePoint*> m_points;
    std::vector<AnimCurvePair> m_baked;
};

class CAnimCurve final : public CSequenceBaseClass {
public:
    CAnimCurve();

    bool Mark(uint32_t* bitmap, int32_t capacity) override;

    void SetChannels(std::vector<CAnimCurveChannel*> channels);
    const std::vector<CAnimCurveChannel*>& Channels() const { return m_channels; }

    int32_t m_slotIndex = -1;
    std::string m_name;
    bool m_hasName = false;
    bool m_fromGameData = false;

protected:
    void RefreshFromChildren() override;

private:
    std::vector<CAnimCurveChannel*> m_channels;
};

// The value at x (clamped to [0, 1]), baking first when the channel needs it. A channel that
// bakes no pair gives 0, one pair gives its value.
float AnimCurveChannel_Evaluate(CAnimCurveChannel* channel, float x);

// The curve table.
CAnimCurve* AnimCurve_Create();
CAnimCurve* AnimCurve_Get(int32_t index);
bool AnimCurve_Exists(int32_t index);
// The curve still stands in a table slot (the pointer is compared, never read).
bool AnimCurve_IsValidObject(const CAnimCurve* curve);
// The slot index of the first curve (in slot order) named exactly so; -1 when none.
int32_t AnimCurve_FindByName(const char* name);
// Null when there is no curve or it has no name.
const char* AnimCurve_GetName(int32_t index);
// Names the curve, which may already stand in the table.
void AnimCurve_SetName(CAnimCurve* curve, std::string name);
// Grows each time a curve is named: searches by name that remembered answers start again.
uint64_t AnimCurve_NamesVersion();
// Frees the curve's slot; the collector takes the curve once nothing refers to it. A curve that
// is not in the table is ignored.
void AnimCurve_Destroy(CAnimCurve* curve);
int32_t AnimCurve_Count();
int32_t AnimCurve_Capacity();
// How many curves the data file held.
int32_t AnimCurve_LoadedCount();
void AnimCurve_SetLoadedCount(int32_t count);
// Empties the table (a new run); the curves are left to the collector.
void AnimCurve_FreeAll();

// Bakes channel channelIndex of the curve when it needs it and appends every pair to out as
// (x * xScale + xOffset, value * valueScale): what the sequence tracks build their lists from.
// Nothing for a channel index the curve does not have.
void AnimCurve_AppendScaledChannel(CAnimCurve* curve, int32_t channelIndex, std::vector<AnimCurvePair>* out,
                                   float xOffset, float xScale, float valueScale);
