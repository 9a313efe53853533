#pragma once
// What path following asks of the path resources: whether a path exists, its length, and at a
// fraction f of its length its point speed (a percentage, 100 the normal speed) and position.
// The path resources install the queries when they load; until then no path exists.

#include <cstdint>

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
