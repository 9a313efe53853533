/*
 * Writes a table's count and offsets ahead of its records, from their sizes alone.
 */
#include "LayoutWriter.h"

void Layout_WriteOffsetTable(ChunkWriter& chunk, const std::vector<std::optional<size_t>>& sizes)
{
    chunk.U32(uint32_t(sizes.size()));
    size_t at = chunk.Size() + 4 * sizes.size();
    for (const std::optional<size_t>& size : sizes) {
        if (size) {
            chunk.OffsetOfHere(at);
            at += *size;
        } else {
            // An absent entry takes no space: with sizes 8, none and 4, the third record starts 8
            // bytes after the first.
            chunk.U32(0);
        }
    }
}
