/*
 * Forwards path questions to the installed function table, falling back to length 0, speed 100 and
 * point (0, 0); once exists is set, the other three entries must be too, since they are called
 * unchecked.
 */
#include "runner/world/PathQuery.h"

namespace {

PathQueries s_queries;

} // namespace

void PathQuery_Set(const PathQueries& queries)
{
    s_queries = queries;
}

bool PathQuery_Exists(int32_t path)
{
    return s_queries.exists != nullptr && s_queries.exists(path);
}

float PathQuery_Length(int32_t path)
{
    return PathQuery_Exists(path) ? s_queries.length(path) : 0.0f;
}

float PathQuery_SpeedAt(int32_t path, float f)
{
    return PathQuery_Exists(path) ? s_queries.speedAt(path, f) : 100.0f;
}

void PathQuery_PointAt(int32_t path, float f, float* x, float* y)
{
    *x = *y = 0.0f;
    if (PathQuery_Exists(path)) s_queries.pointAt(path, f, x, y);
}
