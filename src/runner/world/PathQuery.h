#pragma once
// What path following asks of the path resources: whether a path exists, its length, and at a
// fraction f of its length its point speed (a percentage, 100 the normal speed) and position.
// The path resources install the queries when they load; until then no path exists.

#include <cstdint>

// What an instance does at the end of its path (path_start's action, path_endaction): the values
// games pass as path_action_stop, _restart, _continue and _reverse. Any other value stops.
enum PathEndAction : int32_t { PATH_END_STOP = 0, PATH_END_RESTART = 1, PATH_END_CONTINUE = 2, PATH_END_REVERSE = 3 };

struct PathQueries {
    bool (*exists)(int32_t path) = nullptr;
    float (*length)(int32_t path) = nullptr;
    float (*speedAt)(int32_t path, float f) = nullptr;
    void (*pointAt)(int32_t path, float f, float* x, float* y) = nullptr;
};

// Queries without an exists entry mean no path exists.
void PathQuery_Set(const PathQueries& queries);
bool PathQuery_Exists(int32_t path);
float PathQuery_Length(int32_t path);
float PathQuery_SpeedAt(int32_t path, float f);
void PathQuery_PointAt(int32_t path, float f, float* x, float* y);
