// Cameras: a lookup by id through the per-view entries, as every view asks for its camera each
// frame; and one frame's camera work for 8 visible views whose cameras follow moving targets:
// the update (following and rebuilding), the copy of a cached view that the draw pass's camera
// cache hands a 2D camera, and the apply that sets the cull rectangle and the device matrices
// (on the null device).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "gfx/GraphicsDevice.h"
#include "layer/Camera.h"
#include "layer/CameraManager.h"
#include "runner/shell/RuntimeReset.h"
#include "runner/shell/Wiring.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/Room.h"

namespace {

constexpr int32_t kViews = 8;

// A current room whose 8 views each have a camera that follows its own instance.
struct EightViews {
    EightViews()
    {
        Wiring_Install();
        room.m_width = 4000;
        room.m_height = 4000;
        Run_Room = &room;
        CCameraManager& cameras = CameraManager_Get();
        cameras.CreateDefaultCamera();
        for (int32_t view = 0; view < kViews; ++view) {
            auto* instance = new CInstance(float(100 + view * 300), 500.0f, 100001 + view, -1, false);
            InstanceHash_Add(instance);
            instances.push_back(instance);
            CCamera* camera = cameras.CreateCamera();
            camera->SetViewWidth(320);
            camera->SetViewHeight(240);
            camera->SetBorder(64, 64);
            camera->SetSpeed(-1, -1);
            camera->SetTarget(instance->m_id);
            camera->RebuildMatrices();
            room.m_views[size_t(view)].visible = true;
            room.m_views[size_t(view)].cameraId = camera->GetID();
            // What the draw pass's cache would hold for the view's rectangle.
            auto snapshot = std::make_unique<CCamera>();
            snapshot->CopyViewFrom(*camera);
            snapshots.push_back(std::move(snapshot));
        }
        cameras.CreateScriptInstance(); // refreshes the per-view entries
        cameras.CreateCamera();         // the last hit now names no view's camera
    }
    ~EightViews()
    {
        for (CInstance* instance : instances) {
            InstanceHash_Remove(instance);
            delete instance;
        }
        Run_Room = nullptr;
        Runtime_Reset();
    }

    CRoom room;
    std::vector<CInstance*> instances;
    std::vector<std::unique_ptr<CCamera>> snapshots;
};

void BM_GetCameraThroughTheViewEntries(benchmark::State& state)
{
    EightViews world;
    CCameraManager& cameras = CameraManager_Get();
    int32_t ids[kViews];
    for (int32_t view = 0; view < kViews; ++view) ids[view] = world.room.m_views[size_t(view)].cameraId;
    int32_t view = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cameras.GetCamera(ids[view]));
        view = (view + 1) & (kViews - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetCameraThroughTheViewEntries);

void BM_FrameOfEightFollowingViews(benchmark::State& state)
{
    g_GraphicsDevice.backEnd = "null";
    if (!GR_D3D_Init(nullptr, 64, 48, 0)) {
        state.SkipWithError("no null device");
        return;
    }
    {
        EightViews world;
        CCameraManager& cameras = CameraManager_Get();
        float step = 0.0f;
        for (auto _ : state) {
            step = step > 200.0f ? 0.0f : step + 3.0f; // every target moves, so every view does
            for (int32_t view = 0; view < kViews; ++view) {
                world.instances[size_t(view)]->m_x = float(100 + view * 300) + step;
                const int32_t id = world.room.m_views[size_t(view)].cameraId;
                cameras.UpdateCamera(id);
                cameras.SetActiveCamera(id);
                CCamera* camera = cameras.GetActiveCamera();
                camera->CopyViewFrom(*world.snapshots[size_t(view)]);
                camera->Apply();
                cameras.SetActiveCamera(-1);
            }
        }
        state.SetItemsProcessed(state.iterations());
    }
    GR_Shutdown();
}
BENCHMARK(BM_FrameOfEightFollowingViews);

} // namespace
