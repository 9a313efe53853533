// Skeleton and vector sprites on the null device: 100 instances of a 30-bone, 20-slot skeleton
// with a 200-vertex weighted mesh posed (an animation of every bone) and rendered in one frame;
// the pose step of 100 instances of a 30-bone rig (torso, arms, legs, tail) without constraints
// and with three (two-bone IK on a leg, a transform constraint on an arm, a path constraint
// laying the eight-bone tail along a curve); and one vector frame of 2,000 fill triangles with
// the anti-aliasing fringe on.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BenchDevice.h"
#include "BenchSaveArea.h"
#include "gfx/VertexBatch.h"
#include "skeleton/SkAtlas.h"
#include "skeleton/SkSkeleton.h"
#include "skeleton/SkeletonInstance.h"
#include "skeleton/SkeletonRender.h"
#include "skeleton/SkeletonSprite.h"
#include "skeleton/VectorSprite.h"
#include "sprite/Sprite.h"
#include "sprite/TexturePage.h"

namespace {

// Also the length kRig has to match, so both skeletons cost the same number of bones.
constexpr int kBones = 30;
// Has to stay below kBones: RigText hangs its last region on kRig[kSlots], which is entry 20 of 30
// here.
constexpr int kSlots = 20;
// Two vertices to a column make 100 columns. The divisor 100.0 in the u coordinate below follows
// from this, so the two change together.
constexpr int kMeshVertices = 200;

// Builds the skeleton's JSON by hand as one chain: b0 is the root and each later bone hangs on the
// one before it, so posing b29 depends on all the others. Slot s0 carries the mesh, and s1 to s19
// carry one small region each.
std::string SkeletonText()
{
    std::string t = R"({"bones":[{"name":"b0"})";
    // Starts at 1 because the root is already written without a parent, which also lets every
    // entry here begin with a comma.
    for (int b = 1; b < kBones; ++b)
        t += ",{\"name\":\"b" + std::to_string(b) + "\",\"parent\":\"b" + std::to_string(b - 1) +
             "\",\"x\":4,\"rotation\":3,\"length\":4}";
    t += R"(],"slots":[)";
    for (int s = 0; s < kSlots; ++s)
        t += std::string(s ? "," : "") + "{\"name\":\"s" + std::to_string(s) + "\",\"bone\":\"b" + std::to_string(s) +
             "\",\"attachment\":\"" + (s == 0 ? "mesh" : "r") + "\"}";
    t += R"(],"skins":[{"name":"default","attachments":{)";
    for (int s = 0; s < kSlots; ++s) {
        t += std::string(s ? "," : "") + "\"s" + std::to_string(s) + "\":{";
        if (s != 0) {
            t += R"("r":{"path":"tex","width":8,"height":8}})";
            continue;
        }
        // A strip of weighted vertices, each on two bones, and its triangles.
        std::string uvs, vertices, triangles;
        for (int v = 0; v < kMeshVertices; ++v) {
            const int column = v / 2, row = v % 2;
            uvs += std::string(v ? "," : "") + std::to_string(column / 100.0) + "," + std::to_string(row);
            // The modulus is kBones - 1 so that bone + 1 below is still a bone: column 28 uses
            // bones 28 and 29, and column 29 starts again at 0 and 1.
            const int bone = column % (kBones - 1);
            // Nine numbers per vertex: the bone count, then bone, x, y and weight twice. The
            // weights 0.5 and 0.5 add up to 1. Vertex 3 (column 1, row 1) gives 2, 1,1,8,0.5,
            // 2,0,8,0.5.
            vertices += std::string(v ? "," : "") + "2," + std::to_string(bone) + "," + std::to_string(column) + "," +
                        std::to_string(row * 8) + ",0.5," + std::to_string(bone + 1) + ",0," + std::to_string(row * 8) +
                        ",0.5";
            // An odd v completes a column, and from the second column on it closes a quad with the
            // previous one. v = 3 gives triangles 0,1,2 and 1,3,2; up to v = 199 that makes 99
            // quads, 198 triangles.
            if (v >= 2 && v % 2 == 1) {
                triangles += std::string(triangles.empty() ? "" : ",") + std::to_string(v - 3) + "," +
                             std::to_string(v - 2) + "," + std::to_string(v - 1) + "," + std::to_string(v - 2) + "," +
                             std::to_string(v) + "," + std::to_string(v - 1);
            }
        }
        t += R"("mesh":{"type":"mesh","path":"tex","uvs":[)" + uvs + "],\"triangles\":[" + triangles +
             "],\"vertices\":[" + vertices + "],\"hull\":4}}";
    }
    t += R"(}}],"animations":{"wave":{"bones":{)";
    for (int b = 0; b < kBones; ++b)
        t +=
            std::string(b ? "," : "") + "\"b" + std::to_string(b) +
            R"(":{"rotate":[{"time":0,"value":0,"curve":[0.2,5,0.4,10]},{"time":1,"value":20}],"translate":[{"time":0},{"time":1,"x":2}]})";
    // Closes bones, wave, animations and the document, in that order.
    t += "}}}}";
    return t;
}

// One sprite and 100 instances playing "wave" on it. Check ready before use: the constructor
// leaves it false when the device doesn't start or the texts don't load, and then there are no
// instances.
struct Fixture {
    CSkeletonSprite sprite;
    // Declared after sprite, so destroyed before it: every instance was built with a pointer to
    // that sprite.
    std::vector<std::unique_ptr<CSkeletonInstance>> instances;
    bool ready = false;

    explicit Fixture(const std::string& json = SkeletonText())
    {
        // The atlas's page is looked for in the save area and the game's files before the
        // fixture puts its own pixels in: without a save area the sandbox refuses the look-up.
        static const BenchSaveArea area;
        if (!Bench_StartNullDevice(256, 256)) return;
        SkeletonWorld_Hooks().gameSpeed = [] { return 60.0f; };
        const std::string atlas = "page.png\nsize: 16, 16\ntex\n  xy: 0, 0\n  size: 16, 16\n";
        if (!sprite.LoadTexts(atlas.data(), atlas.size(), json.c_str(), "")) return;
        std::vector<uint8_t> pixels(16 * 16 * 4, 0xFF);
        // Has to follow LoadTexts, which creates the atlas page that gets the texture here. The
        // pixels are 16 x 16 opaque white, matching the size the atlas text gives.
        sprite.Atlas()->pages[0].texturePage = TexturePage_CreateFromRGBA(16, 16, pixels.data(), pixels.size());
        for (int i = 0; i < 100; ++i) {
            instances.push_back(std::make_unique<CSkeletonInstance>(&sprite));
            instances.back()->SetAnimation("wave", true, nullptr);
        }
        ready = true;
    }
};

void BM_HundredSkeletonsPosedAndRendered(benchmark::State& state)
{
    // Static, because the library may call this function several times while it settles on an
    // iteration count; the set-up is then paid once and outside the timed loop.
    static Fixture fixture;
    if (!fixture.ready) {
        state.SkipWithError("no skeleton");
        return;
    }
    float frame = 0;
    for (auto _ : state) {
        frame += 1;
        for (size_t i = 0; i < fixture.instances.size(); ++i) {
            CSkeletonInstance& s = *fixture.instances[i];
            SkBone_SetYDown(true);
            // The added i puts each instance at a different point of the animation, so the 100
            // poses aren't copies of one another. Positions form a 10 x 10 grid 20 apart: i = 37
            // lands at (140, 60).
            s.Update(frame + float(i), float(i % 10) * 20, float(i / 10) * 20, 1, 1, 0, nullptr, nullptr);
            SkeletonRender_Render(fixture.sprite, *s.Skeleton(), 0xFFFFFF, 1.0f);
        }
        // Once per frame, after all the instances, and inside the loop so that emptying the batch
        // is part of the measured time.
        GR_VB_Flush();
    }
    state.counters["instances"] = double(fixture.instances.size());
}
BENCHMARK(BM_HundredSkeletonsPosedAndRendered)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// One row of the rig table. A null parent marks the root, for which RigText writes the name alone
// and ignores the numbers.
struct RigBone {
    const char* name;
    const char* parent;
    float x, y, rotation, length;
};

// 30 bones: the last two are the IK and transform constraints' targets.
constexpr RigBone kRig[] = {
    {"root", nullptr, 0, 0, 0, 0}, {"hip", "root", 0, 20, 90, 6},      {"s1", "hip", 6, 0, 0, 5},
    {"s2", "s1", 5, 0, 0, 5},      {"s3", "s2", 5, 0, 0, 5},           {"s4", "s3", 5, 0, 0, 5},
    {"head", "s4", 5, 0, 0, 6},    {"l1", "s4", 4, 2, 150, 6},         {"l2", "l1", 6, 0, -20, 6},
    {"l3", "l2", 6, 0, -10, 3},    {"r1", "s4", 4, -2, -150, 6},       {"r2", "r1", 6, 0, 20, 6},
    {"r3", "r2", 6, 0, 10, 3},     {"ll1", "hip", 0, 3, 170, 8},       {"ll2", "ll1", 8, 0, 10, 8},
    {"lf", "ll2", 8, 0, 80, 3},    {"rl1", "hip", 0, -3, 190, 8},      {"rl2", "rl1", 8, 0, -10, 8},
    {"rf", "rl2", 8, 0, -80, 3},   {"t1", "hip", -2, 0, 180, 3},       {"t2", "t1", 3, 0, 0, 3},
    {"t3", "t2", 3, 0, 0, 3},      {"t4", "t3", 3, 0, 0, 3},           {"t5", "t4", 3, 0, 0, 3},
    {"t6", "t5", 3, 0, 0, 3},      {"t7", "t6", 3, 0, 0, 3},           {"t8", "t7", 3, 0, 0, 3},
    {"t9", "t8", 3, 0, 0, 3},      {"legTarget", "root", -4, 2, 0, 0}, {"armTarget", "root", 14, 30, 45, 0},
};
// The array takes its length from its rows, so a bone added or dropped without changing kBones
// stops the build here.
static_assert(std::size(kRig) == kBones);

// Both variants have the same bones, slots, path attachment and animation; only the constraint
// blocks differ, so the gap between the two timings is the cost of the constraints.
std::string RigText(bool constrained)
{
    std::string t = R"({"bones":[)";
    for (const RigBone& b : kRig) {
        // The address test finds the first row, which takes no comma. It works only while b is a
        // reference into kRig, not a copy.
        t += std::string(&b == kRig ? "" : ",") + "{\"name\":\"" + b.name + "\"";
        if (b.parent != nullptr)
            t += ",\"parent\":\"" + std::string(b.parent) + "\",\"x\":" + std::to_string(b.x) +
                 ",\"y\":" + std::to_string(b.y) + ",\"rotation\":" + std::to_string(b.rotation) +
                 ",\"length\":" + std::to_string(b.length);
        t += "}";
    }
    // A region on each of the first 20 bones after the root, and the tail's path on the hip.
    t += R"(],"slots":[{"name":"tail","bone":"hip","attachment":"tail"})";
    // Skips the root at index 0 and includes kSlots itself: s1 rides on hip (row 1) and s20 on t2
    // (row 20).
    for (int s = 1; s <= kSlots; ++s)
        t += ",{\"name\":\"s" + std::to_string(s) + "\",\"bone\":\"" + kRig[s].name + "\",\"attachment\":\"r\"}";
    // 24 plain numbers, an x and y for each of the 12 vertices, without the bone counts and
    // weights the mesh above has.
    t += R"(],"skins":[{"name":"default","attachments":{"tail":{"tail":{"type":"path","vertexCount":12,
        "vertices":[3,0,0,0,-3,0, -5,6,-8,6,-11,6, -13,0,-16,0,-19,0, -21,6,-24,6,-27,6]}})";
    for (int s = 1; s <= kSlots; ++s)
        t += ",\"s" + std::to_string(s) + R"(":{"r":{"path":"tex","width":4,"height":2}})";
    t += "}}]";
    // The three work on separate bones: a leg, an arm and the tail. The first two aim at bones,
    // while the path's target "tail" is the slot holding the path attachment.
    if (constrained)
        t += R"(,"ik":[{"name":"leg","bones":["ll1","ll2"],"target":"legTarget"}],
            "transform":[{"name":"arm","order":1,"bones":["r1","r2","r3"],"target":"armTarget","mixRotate":0.5,
                          "mixX":0.5,"mixScaleX":0.5,"mixShearY":0.5}],
            "path":[{"name":"tail","order":2,"bones":["t1","t2","t3","t4","t5","t6","t7","t8","t9"],
                     "target":"tail","rotateMode":"chain"}])";
    t += R"(,"animations":{"wave":{"bones":{)";
    for (const RigBone& b : kRig)
        t +=
            std::string(&b == kRig ? "" : ",") + "\"" + b.name +
            R"(":{"rotate":[{"time":0,"value":0,"curve":[0.2,5,0.4,10]},{"time":1,"value":20}],"translate":[{"time":0},{"time":1,"x":2}]})";
    t += "}}}}";
    return t;
}

void BM_HundredRigSteps(benchmark::State& state)
{
    // One fixture per variant, built on first use and kept. One that failed to load is kept too,
    // so later calls skip with the error rather than load again.
    static std::unique_ptr<Fixture> fixtures[2];
    const bool constrained = state.range(0) != 0;
    std::unique_ptr<Fixture>& fixture = fixtures[constrained];
    if (fixture == nullptr) fixture = std::make_unique<Fixture>(RigText(constrained));
    if (!fixture->ready) {
        state.SkipWithError("no skeleton");
        return;
    }
    float frame = 0;
    for (auto _ : state) {
        frame += 1;
        // Updates only, with no rendering or flush, so the time is that of the pose step.
        for (size_t i = 0; i < fixture->instances.size(); ++i) {
            SkBone_SetYDown(true);
            fixture->instances[i]->Update(frame + float(i), float(i % 10) * 20, float(i / 10) * 20, 1, 1, 0, nullptr,
                                          nullptr);
        }
    }
    state.SetLabel(constrained ? "IK, transform and path constraints" : "no constraints");
}
BENCHMARK(BM_HundredRigSteps)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_VectorFrameWithFringe(benchmark::State& state)
{
    static bool started = Bench_StartNullDevice(256, 256);
    if (!started) {
        state.SkipWithError("no device");
        return;
    }
    // One subshape: a grid of 2,000 triangles, every edge of the outline with a fringe.
    static CSprite sprite;
    // Assembles the sprite's data word by word and loads it once. The order of the inserts is the
    // layout the loader reads, so nothing can be moved or resized on its own.
    static bool loaded = [] {
        std::vector<uint32_t> words = {0x80000000u, 7, 1, 1, 1, 0, 0, 0, 0, 1, 1, 0, 1};
        words.insert(words.end(), {1, 0xFF3366CC});
        const int columns = 51, rows = 21; // 50 x 20 cells, two triangles each
        const uint32_t points = columns * rows, triangles = 2000;
        std::vector<uint32_t> edges;
        // Pairs of neighbouring points along the first row, (0,1) to (49,50): 50 pairs, the count
        // written as edges.size() / 2 below.
        for (int c = 0; c + 1 < columns; ++c) edges.insert(edges.end(), {uint32_t(c), uint32_t(c + 1)});
        // These counts have to agree with the arrays appended after them: 1,071 points, 2,000
        // triangles and the edge pairs.
        words.insert(words.end(),
                     {0, 0, uint32_t(-1), points, 0, triangles, 0, 0, uint32_t(edges.size() / 2), points, 0, 0});
        // Stores a float's bits in a word: f(1) is 0x3F800000, where a plain conversion would give
        // 1. memcpy does this without breaking the aliasing rules.
        auto f = [](float v) {
            uint32_t u;
            std::memcpy(&u, &v, 4);
            return u;
        };
        // Row by row, so the point at (r, c) has index r * columns + c, which the triangles rely
        // on. Spacing 40 makes the grid 2000 x 800, the extents repeated in the blocks further
        // down.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) words.insert(words.end(), {f(float(c) * 40), f(float(r) * 40)});
        for (int r = 0; r + 1 < rows; ++r)
            for (int c = 0; c + 1 < columns; ++c) {
                const uint32_t a = uint32_t(r * columns + c), b = a + 1, d = a + uint32_t(columns), e = d + 1;
                // Two triangles per cell sharing the diagonal a to e: the first cell gives 0,1,52
                // and 52,51,0.
                words.insert(words.end(), {a, b, e, e, d, a});
            }
        words.insert(words.end(), edges.begin(), edges.end());
        // One pair for each point, in the same order as the positions.
        for (uint32_t p = 0; p < points; ++p) words.insert(words.end(), {f(0), f(-1)});
        words.insert(words.end(), {0, 1, f(0), f(2000), f(0), f(800), 0, 0, 0, 1, f(0), f(2000), f(0), f(800)});
        words.insert(words.end(), {1, 0, 1, 0, 256, 256, 256, 256, 0, 0, 0, 0, f(0), f(2000), f(0), f(800)});
        words.insert(words.end(), {f(1), f(0), f(0), f(0), f(1), f(0), f(0), f(0), f(1)});
        std::string error;
        // The length is in bytes, hence four per word.
        return VectorSprite_Load(&sprite, reinterpret_cast<const uint8_t*>(words.data()), words.size() * 4, 0, 0, false,
                                 &error);
    }();
    if (!loaded) {
        state.SkipWithError("no vector sprite");
        return;
    }
    VectorDraw_Settings().antialias = true;
    VectorDraw_Settings().level = 0.5f;
    for (auto _ : state) {
        sprite.Draw(0, 10, 10, 1, 1, 15, 0xFFFFFF, 1);
        GR_VB_Flush();
    }
}
BENCHMARK(BM_VectorFrameWithFringe)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

} // namespace
