#include "EventBodyWriter.h"

#include "DataFileWriter.h"

namespace {

constexpr size_t kActionRecordSize = 36;
constexpr size_t kActionCodeIndexOffset = 32;

} // namespace

size_t Pack_EventBodySize(const std::optional<uint32_t>& codeIndex)
{
    return 4 + (codeIndex ? 4 + kActionRecordSize : 0);
}

void Pack_WriteEventBody(ChunkWriter& chunk, const std::optional<uint32_t>& codeIndex)
{
    if (!codeIndex) {
        chunk.U32(0);
        return;
    }
    chunk.U32(1);
    chunk.OffsetOfHere(chunk.Size() + 4);
    chunk.Zeros(kActionCodeIndexOffset);
    chunk.U32(*codeIndex);
}
