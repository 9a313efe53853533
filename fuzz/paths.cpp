// Fuzz target: the paths chunk (PATH). Every accepted path is read at a few fractions, edited and
// transformed, then the table is freed for the next input.
//
// Seeds: "-write_seeds=<folder>" writes PATH images of straight, smooth, open, closed and absent
// paths (fuzz/README.md).

#include <bit>
#include <vector>

#include "FuzzChunkReader.h"
#include "PathWriter.h"
#include "runner/world/CPath.h"
#include "runner/world/PathTable.h"

namespace {

volatile uint32_t g_sink = 0;

void WriteSeeds(const std::string& folder)
{
    PackPath smooth{true, "pth_smooth", 1, false, 8, {{0, 0, 100}, {64, 0, 50}, {64, 64, 100}, {0, 64, 0}}};
    PackPath straight{true, "pth_line", 0, true, 4, {{1, 2, 100}, {30, 40, 100}}};
    PackPath absent;
    absent.present = false;
    const std::vector<std::vector<PackPath>> seeds = {{smooth, absent, straight}, {straight}};
    Fuzz_WriteChunkSeeds(folder, "paths", seeds, Pack_WritePaths);
}

void UsePaths()
{
    uint32_t sum = 0;
    // The copies go after the slots read.
    const int32_t read = Path_SlotCount();
    for (int32_t i = 0; i < read; ++i) {
        CPath* path = Path_Get(i);
        if (path == nullptr) continue;
        for (float f : {0.0f, 0.3f, 1.0f}) sum += std::bit_cast<uint32_t>(path->GetPosition(f).x);
        sum += std::bit_cast<uint32_t>(path->GetLength());
        Path_FindByName(Path_GetName(i));
        // A copy is transformed, so an enormous point list is not copied more than once.
        const int32_t copy = Path_Duplicate(i);
        CPath* edited = Path_Get(copy);
        edited->Rotate(33);
        edited->Rescale(2, 0.5f);
        edited->Reverse();
        edited->SetKind(1);
        edited->SetPrecision(3);
        sum += std::bit_cast<uint32_t>(edited->GetSpeed(0.5f));
    }
    g_sink = sum;
}

} // namespace

TWL_FUZZ_CHUNK_TARGET("PATH", PATH_Load, UsePaths, Path_FreeAll, WriteSeeds)
