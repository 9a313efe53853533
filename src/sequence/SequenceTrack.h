#pragma once
// Sequence tracks: the part of a track that the runner reads before the sequence subsystem
// arrives, which owns tracks and will grow this record: its tag map.

#include <cstdint>
#include <memory>
#include <vector>

// Kinds of track tag.
enum TrackTagKind : int32_t {
    TagInvisible = 1,
};

// The tags a track carries, by kind.
struct TrackTagMap {
    std::vector<int32_t> kinds;
};

// The slot of the first tag of that kind, or -1 (also for no map).
int32_t TrackTagMap_Find(const TrackTagMap* map, int32_t kind);

class CSequenceBaseTrack {
public:
    // False only while the track carries an invisible tag.
    bool IsVisible() const;

    std::unique_ptr<TrackTagMap> m_tags; // null: no tags
};
