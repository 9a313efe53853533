/*
 * Copies the evaluation path stack into a vector of object pointers, so that a path outlasts later
 * changes to the stack; hashing and equality use the pointer values, not the objects.
 */
#include "sequence/TrackPath.h"

#include "sequence/EvalPath.h"

uint32_t TrackPath_Hash(const TrackPath& path)
{
    uint32_t hash = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        const uint32_t w = uint32_t(reinterpret_cast<uintptr_t>(path[i]));
        const uint32_t r = uint32_t(i + 7) % 32u;
        hash ^= (w << (31u - r)) | (w >> r);
    }
    return hash;
}

bool TrackPath_Equals(const TrackPath& a, const TrackPath& b)
{
    return a == b;
}

TrackPath TrackPath_Current()
{
    PTObjectBase* const* data = EvalPath_Data();
    return TrackPath(data, data + EvalPath_Count());
}
