/*
 * Keeps the paths in one growing vector whose positions are the path indexes, and fills it either
 * one path at a time or whole from a data chunk. Nearly every operation goes through Path_Get,
 * which turns a bad or emptied index into null. The Query functions at the top are the same table
 * seen through PathQuery, once Path_InstallQueries has handed them over.
 */
#include "runner/world/PathTable.h"

#include <memory>
#include <string>
#include <vector>

#include "core/Error.h"
#include "runner/data/LayoutReader.h"
#include "runner/data/format/PathFormat.h"
#include "runner/world/CPath.h"
#include "runner/world/PathQuery.h"

namespace {

struct PathSlot {
    std::unique_ptr<CPath> path;
    std::string name;
    bool named = false; // a slot revived by Path_Assign has a path and no name
};

std::vector<PathSlot>& Slots()
{
    static std::vector<PathSlot> slots;
    return slots;
}

bool InRange(int32_t index)
{
    return index >= 0 && size_t(index) < Slots().size();
}

std::string NewPathName(int32_t index)
{
    return "__newpath" + std::to_string(index);
}

struct ReadPath {
    bool present = false;
    PathRecord record;
    std::vector<PathPointRecord> points;
};

bool ReadPathRecord(DataReader& chunk, uint32_t offset, ReadPath* out)
{
    // Reads through a separate reader, because PATH_Load goes on taking offsets from the chunk
    // after this call. The points follow the fixed part of the record, so the two reads must stay
    // in this order.
    DataReader record = chunk.RecordAt(offset, Layout_Size<PathRecord>());
    if (!Layout_Read(record, out->record) || !Layout_Read(record, out->points)) return false;
    out->present = true;
    return true;
}

bool QueryExists(int32_t index)
{
    return Path_Get(index) != nullptr;
}

float QueryLength(int32_t index)
{
    // No null test is needed here or in the next two: PathQuery calls exists first and skips them
    // for a path that is not live.
    return Path_Get(index)->GetLength();
}

float QuerySpeedAt(int32_t index, float f)
{
    return Path_Get(index)->GetSpeed(f);
}

void QueryPointAt(int32_t index, float f, float* x, float* y)
{
    const PathPosition position = Path_Get(index)->GetPosition(f);
    *x = position.x;
    *y = position.y;
}

} // namespace

int32_t Path_Add()
{
    const int32_t index = int32_t(Slots().size());
    // The index is taken before the slot is added, so with three slots the new path is index 3,
    // named "__newpath3".
    Slots().push_back({std::make_unique<CPath>(), NewPathName(index), true});
    return index;
}

int32_t Path_Duplicate(int32_t index)
{
    const CPath* source = Path_Get(index);
    if (source == nullptr) return -1;
    const int32_t copy = Path_Add();
    // Path_Add may move the slots in memory, but source stays valid because a slot holds only a
    // pointer to its path. A PathSlot reference taken before the add would not survive it.
    Slots()[size_t(copy)].path->Assign(*source);
    return copy;
}

bool Path_Assign(int32_t target, int32_t source)
{
    const CPath* from = Path_Get(source);
    if (from == nullptr || !InRange(target)) return false;
    // Tested after the liveness check, so assigning an empty index to itself gives false without
    // raising the error.
    if (target == source) {
        PTError("ERROR: Can not assign a path to itself!");
        return false;
    }
    PathSlot& slot = Slots()[size_t(target)];
    if (!slot.path) slot.path = std::make_unique<CPath>();
    slot.path->Assign(*from);
    return true;
}

bool Path_Delete(int32_t index)
{
    if (Path_Get(index) == nullptr) return false;
    PathSlot& slot = Slots()[size_t(index)];
    slot.path.reset();
    slot.name.clear();
    slot.named = false;
    return true;
}

bool Path_Exists(int32_t index)
{
    return Path_Get(index) != nullptr;
}

CPath* Path_Get(int32_t index)
{
    return InRange(index) ? Slots()[size_t(index)].path.get() : nullptr;
}

const char* Path_GetName(int32_t index)
{
    if (Path_Get(index) == nullptr) return "<undefined>";
    return Slots()[size_t(index)].name.c_str();
}

int32_t Path_FindByName(const char* name)
{
    if (name == nullptr) return -1;
    for (size_t i = 0; i < Slots().size(); ++i) {
        const PathSlot& slot = Slots()[i];
        // Without the named test, a search for "" would find a revived slot. A loaded path whose
        // record has no name is named "" and does match.
        if (slot.path && slot.named && slot.name == name) return int32_t(i);
    }
    return -1;
}

int32_t Path_CountInUse()
{
    int32_t count = 0;
    for (const PathSlot& slot : Slots())
        if (slot.path) ++count;
    return count;
}

int32_t Path_SlotCount()
{
    return int32_t(Slots().size());
}

void Path_FreeAll()
{
    Slots().clear();
    Slots().shrink_to_fit();
}

bool PATH_Load(DataReader& chunk)
{
    const uint32_t count = chunk.U32();
    // Each offset takes four bytes, so a count the chunk cannot hold is refused before it sizes
    // the vector.
    if (!chunk.CountFits(count, 4)) return false;
    std::vector<ReadPath> read(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = chunk.U32();
        if (chunk.Failed()) return false;
        if (offset == 0) continue;
        if (!ReadPathRecord(chunk, offset, &read[i])) {
            chunk.Fail("PATH: the record of path %u is malformed", i);
            return false;
        }
    }

    // From here on nothing returns false: every failure has already returned above, with the old
    // table untouched.
    Path_FreeAll();
    Slots().resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (!read[i].present) continue;
        const PathRecord& record = read[i].record;
        std::vector<PathPoint> points;
        points.reserve(read[i].points.size());
        for (const PathPointRecord& p : read[i].points) points.push_back({p.x, p.y, p.speed});
        PathSlot& slot = Slots()[i];
        slot.path = std::make_unique<CPath>();
        slot.path->SetFromRecord(int32_t(record.kind), record.closed, int32_t(record.precision), std::move(points));
        slot.name = record.name != nullptr ? record.name : "";
        slot.named = true;
    }
    return true;
}

void Path_InstallQueries()
{
    PathQuery_Set({QueryExists, QueryLength, QuerySpeedAt, QueryPointAt});
}
