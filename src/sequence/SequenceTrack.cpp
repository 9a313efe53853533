#include "sequence/SequenceTrack.h"

int32_t TrackTagMap_Find(const TrackTagMap* map, int32_t kind)
{
    if (!map) return -1;
    for (size_t slot = 0; slot < map->kinds.size(); ++slot)
        if (map->kinds[slot] == kind) return int32_t(slot);
    return -1;
}
