/*
 * Keeps timelines in one process-wide table where a timeline's index is its position, so adding
 * appends and lookup is a bounds check plus an array read.
 */
#include "runner/Timeline.h"

#include <memory>

namespace {

std::vector<std::unique_ptr<CTimeline>>& Table()
{
    static std::vector<std::unique_ptr<CTimeline>> table;
    return table;
}

} // namespace

CTimeline* Timeline_Find(int32_t index)
{
    if (index < 0 || size_t(index) >= Table().size()) return nullptr;
    return Table()[size_t(index)].get();
}

int32_t Timeline_Add(const CTimeline& timeline)
{
    // Each copy has its own heap block, so pointers from Timeline_Find stay valid when the vector
    // grows.
    Table().push_back(std::make_unique<CTimeline>(timeline));
    return int32_t(Table().size()) - 1;
}

void Timeline_FreeAll()
{
    Table().clear();
}

void RegisterTimelineFunctions() {}
