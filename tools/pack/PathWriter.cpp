/*
 * Runs over the paths twice, first for the sizes the offset table needs before any record exists,
 * then for the records themselves. Both loops have to skip the same absent paths, or the table's
 * offsets no longer meet the records.
 */
#include "PathWriter.h"

#include "DataFileWriter.h"
#include "LayoutWriter.h"
#include "runner/data/format/ContainerFormat.h"
#include "runner/data/format/PathFormat.h"

void Pack_WritePaths(DataFileWriter& file, const std::vector<PackPath>& paths)
{
    ChunkWriter& chunk = file.Chunk(CHUNK_PATH);
    std::vector<std::optional<size_t>> sizes;
    for (const PackPath& path : paths) {
        if (!path.present) {
            sizes.emplace_back();
            continue;
        }
        // Has to equal what the second loop writes for this path: the fixed record, 4 bytes, then
        // the points.
        sizes.push_back(Layout_Size<PathRecord>() + 4 + Layout_Size<PathPointRecord>() * path.points.size());
    }
    Layout_WriteOffsetTable(chunk, sizes);
    for (const PackPath& path : paths) {
        if (!path.present) continue;
        Layout_Write(chunk, PathRecord{path.name.c_str(), path.kind, path.closed, path.precision});
        std::vector<PathPointRecord> points;
        for (const std::array<float, 3>& p : path.points) points.push_back({p[0], p[1], p[2]});
        Layout_Write(chunk, points);
    }
}
