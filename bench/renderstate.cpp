// State changes per second through the render-state manager, with only dirty state committed.
#include "gfx/RenderState.h"

#include <benchmark/benchmark.h>

namespace {

// Toggling between two values and back before each flush: the manager cancels the change, so
// a flush sends nothing.
void BM_SetAndCancel(benchmark::State& state)
{
    RenderStateManager manager;
    manager.FlushAll();
    for (auto _ : state) {
        manager.SetRenderState(eRS_SrcBlend, 2);
        manager.SetRenderState(eRS_SrcBlend, 5);
        benchmark::DoNotOptimize(manager.AnyDirty());
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_SetAndCancel);

// A typical draw's worth of changes (blend mode, alpha test, one sampler) then a flush that
// sends only those to the state block.
void BM_ChangeAndFlush(benchmark::State& state)
{
    RenderStateManager manager;
    manager.FlushAll();
    uint32_t flip = 0;
    for (auto _ : state) {
        flip ^= 1;
        manager.SetRenderState(eRS_DestBlend, flip ? 2 : 6);
        manager.SetRenderState(eRS_AlphaTestEnable, flip);
        manager.SetRenderState(eRS_AlphaRef, flip ? 128 : 0);
        manager.SetSamplerState(0, eSS_MagFilter, flip);
        manager.Flush();
        benchmark::DoNotOptimize(g_DeviceDirty);
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_ChangeAndFlush);

// Push, change and pop, as sequence tracks and gpu_push_state do.
void BM_PushChangePop(benchmark::State& state)
{
    RenderStateManager manager;
    manager.FlushAll();
    for (auto _ : state) {
        manager.PushStates();
        manager.SetRenderState(eRS_CullMode, 2);
        manager.SetRenderState(eRS_ZEnable, 1);
        manager.PopStates();
        manager.Flush();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_PushChangePop);

} // namespace
