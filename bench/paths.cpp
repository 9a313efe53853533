// Paths and motion planning. The motion stage with 2,000 instances following closed smooth paths
// of 32 points, beside a plain loop that reads the same positions with CPath::GetPosition into an
// array; and mp_grid_path's search from one corner to the far one across a square grid (the
// side is the argument: 256 and 1000) with 30 % of its cells blocked, beside a plain
// breadth-first search over a std::vector of the same cells.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Wiring.h"
#include "runner/world/CPath.h"
#include "runner/world/Event.h"
#include "runner/world/GameStep.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/Object.h"
#include "runner/world/PathTable.h"
#include "runner/world/Room.h"
#include "sim/MotionGrid.h"

namespace {

// Times path following and grid search, each beside a plain loop over the same input. Followers
// sets up a room, its paths and its instances in the runner's global state; one benchmark steps
// them with GameStep_MoveInstances, the other calls Floor, which leaves the instances alone and
// keeps its own positions. The grid pair builds equal cells from BlockedCells, so their "points"
// counters can be compared.
constexpr int32_t kFollowers = 2000;
constexpr int32_t kPaths = 8;
constexpr int32_t kPathPoints = 32;
constexpr float kPathSpeed = 3.0f;
constexpr int32_t kEndActionRestart = 1;
constexpr double kBlockedShare = 0.3;

class Followers {
public:
    Followers()
    {
        Wiring_Install();
        Object_Add();
        Object_Insert(std::make_unique<CObject>(0));
        BuildObjectEventLists();
        // The global points into this object, so the scene must stay where it is while the motion
        // stage runs.
        Run_Room = &m_room;
        m_room.m_width = m_room.m_height = 1024;
        for (int32_t p = 0; p < kPaths; ++p) {
            const int32_t index = Path_Add();
            CPath* path = Path_Get(index);
            path->SetKind(PATH_KIND_SMOOTH);
            for (int32_t i = 0; i < kPathPoints; ++i) {
                const float a = float(i) * 6.2831853f / float(kPathPoints);
                // A ring with five bumps: path 0 has radii from 85 to 115 and path 7 from 225 to
                // 255, so the points stay between 257 and 767, inside the 1024 room.
                const float r = 100.0f + 20.0f * float(p) + 15.0f * std::sin(5.0f * a);
                path->AddPoint(512.0f + r * std::cos(a), 512.0f + r * std::sin(a), 100);
            }
            m_paths.push_back(index);
        }
        for (int32_t i = 0; i < kFollowers; ++i) {
            auto* instance = new CInstance(0, 0, 100001 + i, 0, true);
            m_room.AddInstance(instance);
            // The remainder deals the followers out evenly, 250 to each of the 8 paths.
            instance->StartPath(m_paths[size_t(i % kPaths)], kPathSpeed, 1.0f, 0.0f, false, kEndActionRestart);
            m_instances.push_back(instance);
            m_fractions.push_back(float(i) / float(kFollowers));
        }
        m_out.resize(size_t(kFollowers) * 2);
    }
    // Each instance leaves the id index before it is deleted, so the index keeps no pointer to
    // freed memory. m_room is still alive during Runtime_Reset, as members go after this body.
    ~Followers()
    {
        for (CInstance* instance : m_instances) {
            InstanceHash_Remove(instance);
            delete instance;
        }
        Runtime_Reset();
    }

    void Floor()
    {
        for (size_t i = 0; i < m_instances.size(); ++i) {
            const CPath* path = Path_Get(m_paths[i % kPaths]);
            float& f = m_fractions[i];
            // Speed is a distance per step, so dividing by the length gives a share of the path:
            // on a length of 600, 3 / 600 = 0.005, or 200 steps a lap.
            f += kPathSpeed / path->GetLength();
            // One subtraction is enough because the step is far below 1 on these paths.
            if (f > 1.0f) f -= 1.0f;
            const PathPosition p = path->GetPosition(f);
            m_out[2 * i] = p.x;
            m_out[2 * i + 1] = p.y;
        }
        benchmark::DoNotOptimize(m_out.data());
    }

private:
    CRoom m_room;
    std::vector<int32_t> m_paths;
    std::vector<CInstance*> m_instances;
    std::vector<float> m_fractions;
    std::vector<float> m_out;
};

void BM_MotionStageOnPaths(benchmark::State& state)
{
    Followers scene;
    for (auto _ : state) GameStep_MoveInstances(true);
    state.SetItemsProcessed(state.iterations() * kFollowers);
}
BENCHMARK(BM_MotionStageOnPaths);

void BM_PathPositionsFloor(benchmark::State& state)
{
    Followers scene;
    for (auto _ : state) scene.Floor();
    state.SetItemsProcessed(state.iterations() * kFollowers);
}
BENCHMARK(BM_PathPositionsFloor);

// The blocked cells of an n x n grid, row-major, with both corners free.
std::vector<bool> BlockedCells(int32_t n)
{
    // The fixed seed gives both searches the same cells for a given n.
    std::mt19937 random(2024);
    std::bernoulli_distribution blocked(kBlockedShare);
    std::vector<bool> cells(size_t(n) * size_t(n));
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = blocked(random);
    // Start and goal are freed after the draws, so the search can stand on both ends, though a
    // route between them is still not certain.
    cells.front() = cells.back() = false;
    return cells;
}

void BM_GridPath(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    const std::vector<bool> cells = BlockedCells(n);
    const int32_t grid = MPGrid_Create(0, 0, n, n, 4, 4);
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x = 0; x < n; ++x)
            if (cells[size_t(y) * size_t(n) + size_t(x)]) MPGrid_AddCell(grid, x, y);
    CPath path;
    // Lands in the last cell: with n = 256 it is 1022, and 1022 / 4 gives cell 255. The start at
    // 1, 1 lies in cell 0.
    const int32_t far = n * 4 - 2;
    for (auto _ : state) benchmark::DoNotOptimize(MPGrid_Path(grid, &path, 1, 1, far, far, false));
    state.counters["points"] = double(path.GetNumPoints());
    MPGrid_FreeAll();
}
BENCHMARK(BM_GridPath)->Arg(256)->Arg(1000);

// The same search on a plain vector: distances, four sides, the walk back.
void BM_GridPathFloor(benchmark::State& state)
{
    const int32_t n = int32_t(state.range(0));
    const std::vector<bool> cells = BlockedCells(n);
    std::vector<int32_t> distance(size_t(n) * n);
    // A cell is marked when queued and so enters at most once, which makes n * n slots enough.
    std::vector<int32_t> queue(size_t(n) * n);
    std::vector<int32_t> route;
    for (auto _ : state) {
        // -1 is blocked, 0 not reached yet, and a positive value is the steps from the start plus
        // one. The start therefore gets 1, or it would look unreached.
        for (size_t i = 0; i < distance.size(); ++i) distance[i] = cells[i] ? -1 : 0;
        size_t head = 0, tail = 0;
        const int32_t goal = n * n - 1;
        distance[0] = 1;
        queue[tail++] = 0;
        bool found = false;
        while (head < tail) {
            const int32_t c = queue[head++];
            if (c == goal) {
                found = true;
                break;
            }
            const int32_t x = c % n, y = c / n, d = distance[size_t(c)] + 1;
            const int32_t next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& p : next)
                if (p[0] >= 0 && p[1] >= 0 && p[0] < n && p[1] < n && distance[size_t(p[1] * n + p[0])] == 0) {
                    distance[size_t(p[1] * n + p[0])] = d;
                    queue[tail++] = p[1] * n + p[0];
                }
        }
        route.clear();
        if (found)
            for (int32_t c = goal; c != 0;) {
                route.push_back(c);
                // The cell that queued this one holds exactly one less, so a match is always
                // found. The walk stops at the start, so want never drops to 0 and cannot match an
                // unreached cell.
                const int32_t x = c % n, y = c / n, want = distance[size_t(c)] - 1;
                const int32_t next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
                for (const auto& p : next)
                    if (p[0] >= 0 && p[1] >= 0 && p[0] < n && p[1] < n && distance[size_t(p[1] * n + p[0])] == want) {
                        c = p[1] * n + p[0];
                        break;
                    }
            }
        benchmark::DoNotOptimize(route.data());
    }
    // The route leaves out the start, hence the plus one. It reads 1 when the goal was not
    // reached.
    state.counters["points"] = double(route.size() + 1);
}
BENCHMARK(BM_GridPathFloor)->Arg(256)->Arg(1000);

} // namespace
