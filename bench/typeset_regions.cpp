// The text element's box getter and region test on the runner with the HUD fixture's game loaded
// headless on the null device. get_width of an element whose settings do not change (its two
// dirty-flag tests and a member read) beside the floor, a compiled method of a struct that returns
// a member: within 2 times. region_detect over a page of 50 regions of 3 boxes each, the pointer
// under none of them, so every box is read (its cached inverse, the pointer mapped once), beside
// the floor, the same 600 box numbers read and compared through the kit alone: within 1.5 times.

#include <benchmark/benchmark.h>

#include <string>

#include "TypesetBenchSupport.h"
#include "script/Kit.h"
#include "typeset/ElementInternal.h"

using namespace twl;
using namespace typeset;

namespace {

constexpr int kRegions = 50;
constexpr int kBoxesPerRegion = 3;

TWL_NAME(bench_width);

bool GameUp()
{
    return TypesetBench_RegularFontUp(std::string(TYPESET_HUD_FIXTURE) + "/game.json");
}

Value Element()
{
    return Call(twl_Script_typeset, GlobalObject, GlobalObject, String("[fnt_regular]Regions of a dialogue"));
}

// 50 regions of 3 boxes on the element's page, all above the pointer (50, 1000) and across it, so
// that each box's four numbers are read before the last test fails.
Value RegionsOnPage(const Value& element)
{
    Value regions = Array();
    for (int i = 0; i < kRegions; ++i) {
        Value boxes = Array();
        for (int j = 0; j < kBoxesPerRegion; ++j) {
            const double y = 10 * i + 3 * j;
            boxes.SetAt(j, Struct({{n___x1, Real(0)}, {n___y1, Real(y)}, {n___x2, Real(100)}, {n___y2, Real(y + 2)}}));
        }
        regions.SetAt(i, Struct({{n___name, String(("region " + std::to_string(i)).c_str())},
                                 {n___bbox_array, boxes},
                                 {n___start_glyph, Real(0)},
                                 {n___end_glyph, Real(0)}}));
    }
    const Value model = CallMember(element, n___get_model, GlobalObject, Bool(true));
    Set(Get(model, n___pages_array).At(0), n___region_array, regions);
    return regions;
}

} // namespace

// 1 bench_width = function() { return __bbox_raw_width; };
TWL_SCRIPT(bench_regions_member)
{
    frame.Line(1);
    return Get(self, n___bbox_raw_width);
}

namespace {

const MethodMember kFloorMethods[] = {{n_bench_width, twl_Script_bench_regions_member}};

void BM_TypesetGetWidth(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    const Value element = Element();
    CallMember(element, n_get_width, GlobalObject);
    for (auto _ : state) benchmark::DoNotOptimize(CallMember(element, n_get_width, GlobalObject));
}
BENCHMARK(BM_TypesetGetWidth);

// The floor: a compiled method that returns a member.
void BM_TypesetGetWidthFloor(benchmark::State& state)
{
    const Value holder = Struct({{n___bbox_raw_width, Real(50)}});
    SetMethods(holder, kFloorMethods);
    for (auto _ : state) benchmark::DoNotOptimize(CallMember(holder, n_bench_width, GlobalObject));
}
BENCHMARK(BM_TypesetGetWidthFloor);

void BM_TypesetRegionDetect(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    const Value element = Element();
    RegionsOnPage(element);
    const Value x = Real(0), y = Real(0), px = Real(50), py = Real(1000);
    if (!CallMember(element, n_region_detect, GlobalObject, x, y, px, py).IsUndefined())
        return state.SkipWithError("the pointer is over a region");
    for (auto _ : state) benchmark::DoNotOptimize(CallMember(element, n_region_detect, GlobalObject, x, y, px, py));
    state.counters["boxes"] = kRegions * kBoxesPerRegion;
}
BENCHMARK(BM_TypesetRegionDetect)->Unit(benchmark::kMicrosecond);

// The floor: the same boxes read and tested against the same point through the kit.
void BM_TypesetRegionDetectFloor(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not load");
    const Value regions = RegionsOnPage(Element());
    const Value px = Real(50), py = Real(1000);
    for (auto _ : state) {
        Value result = Undefined();
        for (int32_t i = kRegions - 1; i >= 0 && result.IsUndefined(); --i) {
            const Value region = regions.At(i);
            const Value boxes = Get(region, n___bbox_array);
            for (int32_t j = 0; j < kBoxesPerRegion; ++j) {
                const Value box = boxes.At(j);
                if (px >= Get(box, n___x1) && py >= Get(box, n___y1) && px <= Get(box, n___x2) &&
                    py <= Get(box, n___y2)) {
                    result = Get(region, n___name);
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(result);
    }
    state.counters["boxes"] = kRegions * kBoxesPerRegion;
}
BENCHMARK(BM_TypesetRegionDetectFloor)->Unit(benchmark::kMicrosecond);

} // namespace
