// Sequences played: sequence elements on an assets layer (250, 1,000 and 4,000 of a sequence of 4
// graphic tracks, and 200 of one of 8), each track's position, rotation, scale and colour
// sub-tracks holding 30 linear keys, in a game packed by the packer and started by the runner's
// own start-up on the null device; each size is a room of its own, and a row's arguments (the
// elements, the tracks of each) pick the room it plays. One row
// is the step's update of every element (the head's advance, the element's transform, the track
// tree evaluated into its nodes), one the drawing of every element through the draw pass's hook
// (each track's node transform around its sprite's quad, through the batch). Beside each the
// plain C++ floor doing the same work: binary search and lerp over sorted key arrays, the same
// 4 x 4 products, and one quad per track written into the batch. The aims: the draw at most 3x
// of its floor, the same cost a track from 250 to 4,000 elements; the update at most 2x.
// The runner sets each track's matrix as the device's world matrix, which sends the open batch
// every track; the floor transforms the corners itself and keeps one batch.
// The sequences are their own program (not bench_sequences): that one stands the sequence
// library up alone, this one the whole runner.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "BenchDevice.h"
#include "BenchPackedGame.h"
#include "GameDescription.h"
#include "Pack.h"
#include "core/Console.h"
#include "gfx/Matrix.h"
#include "gfx/QuadVertex.h"
#include "gfx/VertexBatch.h"
#include "gfx/ViewState.h"
#include "layer/FrameDraw.h"
#include "layer/Layer.h"
#include "runner/data/CommandLine.h"
#include "runner/shell/Startup.h"
#include "runner/shell/Wiring.h"
#include "runner/world/Room.h"
#include "runner/world/RoomChange.h"
#include "runner/world/RoomList.h"
#include "sequence/SequenceInstance.h"
#include "sequence/SequenceUpdate.h"
#include "sequence/TrackEvalNode.h"
#include "sprite/Sprite.h"

namespace {

// The rows' scenes: the elements of a room, the graphic tracks of each element's sequence.
struct Scene {
    int elements;
    int tracks;
};
constexpr Scene kScenes[] = {{250, 4}, {1000, 4}, {4000, 4}, {200, 8}};
// The sequences, one per track count the scenes use.
constexpr int kTrackCounts[] = {4, 8};
constexpr int kKeys = 30;
constexpr float kLength = float(kKeys * 4);
constexpr int kWidth = 640, kHeight = 360;
constexpr float kDegreesToRadians = 3.14159265f / 180.0f;

// A key's value on channel c of sub-track s of track t: spread so that neighbours differ.
float KeyValue(int t, int s, int c, int k)
{
    const int n = (t * 131 + s * 31 + c * 17 + k * 7) % 97;
    switch (s) {
    case 0:
        return float(n) - 48.0f; // position
    case 1:
        return float(n) * 3.7f; // rotation
    case 2:
        return 0.5f + float(n) / 97.0f; // scale
    default:
        return float(n) / 96.0f; // colour channel
    }
}

constexpr const char* kSubTracks[] = {"position", "rotation", "scale", "blend_multiply"};
constexpr int32_t kSubTypes[] = {14, 8, 15, 10};
constexpr int kChannels[] = {2, 1, 2, 4};

uint32_t ColourByte(float value)
{
    return uint32_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

PackSequence Sequence(int tracks)
{
    PackSequence sequence;
    sequence.name = "seq_bench_" + std::to_string(tracks);
    sequence.length = kLength;
    sequence.loopMode = 1;
    sequence.playbackSpeed = 1;
    sequence.playbackSpeedType = 1;
    for (int t = 0; t < tracks; ++t) {
        PackSequenceTrack& graphic = sequence.tracks.emplace_back();
        graphic.model = "GMGraphicTrack";
        graphic.name = "graphic";
        PackSequenceKeyframe& shown = graphic.keyframes.emplace_back();
        shown.frame = 0;
        shown.length = kLength;
        shown.keys.emplace_back().index = 0;
        for (int s = 0; s < 4; ++s) {
            PackSequenceTrack& sub = graphic.subTracks.emplace_back();
            sub.model = s == 3 ? "GMColourTrack" : "GMRealTrack";
            sub.name = kSubTracks[s];
            sub.subType = kSubTypes[s];
            sub.interpolation = 1;
            for (int k = 0; k < kKeys; ++k) {
                PackSequenceKeyframe& keyframe = sub.keyframes.emplace_back();
                keyframe.frame = float(k * 4);
                keyframe.length = 1;
                if (s == 3) {
                    PackSequenceKey& key = keyframe.keys.emplace_back();
                    key.word = ColourByte(1.0f) << 24 | ColourByte(KeyValue(t, s, 3, k)) << 16 |
                               ColourByte(KeyValue(t, s, 2, k)) << 8 | ColourByte(KeyValue(t, s, 1, k));
                    continue;
                }
                for (int c = 0; c < kChannels[s]; ++c) {
                    PackSequenceKey& key = keyframe.keys.emplace_back();
                    key.channel = c;
                    key.value = KeyValue(t, s, c, k);
                }
            }
        }
    }
    return sequence;
}

// An element's place: rows of 20 that start again at the top after 12 rows, inside the room.
float ElementX(int i)
{
    return float(40 + (i % 20) * 28);
}
float ElementY(int i)
{
    return float(40 + (i / 20 % 12) * 28);
}

int SequenceFor(int tracks)
{
    return int(std::find(std::begin(kTrackCounts), std::end(kTrackCounts), tracks) - std::begin(kTrackCounts));
}

// The game up once a process, started in its first room; false when it did not load.
bool GameUp()
{
    static DummyConsole quiet;
    static const bool up = [] {
        static ConsoleRedirect errors(g_ErrorConsole, &quiet);
        static ConsoleRedirect debug(g_DebugConsole, &quiet);
        if (!Bench_StartNullDevice(kWidth, kHeight)) {
            std::fprintf(stderr, "the null device did not start\n");
            return false;
        }
        PackGame game;
        std::string error;
        if (!GameDescription_Load(std::string(SEQUENCE_PICTURE_FIXTURE) + "/game.json", &game, &error)) {
            std::fprintf(stderr, "the fixture's game did not load: %s\n", error.c_str());
            return false;
        }
        game.objects.clear();
        game.codeNames.clear();
        game.sequences.clear();
        for (int tracks : kTrackCounts) game.sequences.push_back(Sequence(tracks));
        game.rooms.clear();
        game.general.roomOrder.clear();
        for (const Scene& scene : kScenes) {
            PackRoom& room = game.rooms.emplace_back();
            room.name = "rm_bench_" + std::to_string(scene.elements) + "_" + std::to_string(scene.tracks);
            room.width = kWidth;
            room.height = kHeight;
            PackLayer& layer = room.layers.emplace_back();
            layer.hasName = true;
            layer.name = "Assets";
            layer.type = PACK_LAYER_ASSETS;
            for (int i = 0; i < scene.elements; ++i) {
                PackLayerSequence& element = layer.sequences.emplace_back();
                element.sequence = SequenceFor(scene.tracks);
                element.x = int32_t(ElementX(i));
                element.y = int32_t(ElementY(i));
                element.headPosition = float(i % kKeys);
            }
            game.general.roomOrder.push_back(int32_t(game.rooms.size() - 1));
        }
        const int result = Bench_LoadPackedGame(game, {}, "bench_sequence_play");
        if (result == 0) Run_Start(); // the first room, as the main loop's start makes it
        // No view has set a cull rectangle outside the draw pass: every sprite is drawn.
        Sprite_SetCullingDisabled(true);
        if (result != 0 || !Run_Room) std::fprintf(stderr, "the game did not start (%d)\n", result);
        return result == 0 && Run_Room != nullptr;
    }();
    return up;
}

Scene SceneOf(const benchmark::State& state)
{
    return Scene{int(state.range(0)), int(state.range(1))};
}

// The row's room, entered when another is current; false (the row skipped) when it did not start.
bool EnterScene(benchmark::State& state)
{
    if (!GameUp()) {
        state.SkipWithError("the game did not start");
        return false;
    }
    const Scene scene = SceneOf(state);
    int32_t room = -1;
    for (size_t i = 0; i < std::size(kScenes); ++i)
        if (kScenes[i].elements == scene.elements && kScenes[i].tracks == scene.tracks) room = int32_t(i);
    if (room < 0) {
        state.SkipWithError("no room of that size");
        return false;
    }
    if (Run_RoomIndex != room) SwitchRoom(room);
    if (!Run_Room || Run_RoomIndex != room) {
        state.SkipWithError("the room did not start");
        return false;
    }
    return true;
}

void SceneArguments(benchmark::internal::Benchmark* row)
{
    row->ArgNames({"elements", "tracks"});
    for (const Scene& scene : kScenes) row->Args({scene.elements, scene.tracks});
}

void SequenceElementsUpdate(benchmark::State& state)
{
    if (!EnterScene(state)) return;
    const Scene scene = SceneOf(state);
    for (auto _ : state) Sequence_UpdateAll(Run_Room);
    state.SetItemsProcessed(state.iterations() * scene.elements * scene.tracks);
    // Checks that the update reached the tracks: the first element's first node has moved.
    const CLayer* layer = Room_FindLayerByName(Run_Room, "Assets");
    const CSequenceInstance* instance = layer && layer->first
                                            ? SequenceInstance_Get(layer->first->sequence.sequenceInstance)
                                            : nullptr;
    const TrackEvalNode* node = instance ? instance->m_firstNode : nullptr;
    state.counters["first_node_x"] = node ? node->m_positionX : -1e9;
}
BENCHMARK(SequenceElementsUpdate)->Apply(SceneArguments)->Unit(benchmark::kMicrosecond);

// The layer's elements drawn as the draw pass draws them, through its hook.
void SequenceElementsDraw(benchmark::State& state)
{
    if (!EnterScene(state)) return;
    const Scene scene = SceneOf(state);
    CLayer* layer = Room_FindLayerByName(Run_Room, "Assets");
    if (!layer) return state.SkipWithError("no assets layer");
    int count = 0;
    for (CLayerElement* element = layer->first; element; element = element->next)
        if (element->kind == kLayerElementSequence) ++count;
    if (count != scene.elements) return state.SkipWithError("the layer lost elements");
    const auto draw = DrawPass_Services().drawSequenceElement;
    if (!draw) return state.SkipWithError("the draw pass draws no sequences");
    Sequence_UpdateAll(Run_Room);
    for (auto _ : state) {
        for (CLayerElement* element = layer->first; element; element = element->next)
            if (element->kind == kLayerElementSequence) draw(element);
        GR_VB_Flush();
        GR_VB_EndFrame();
    }
    state.SetItemsProcessed(state.iterations() * scene.elements * scene.tracks);
}
BENCHMARK(SequenceElementsDraw)->Apply(SceneArguments)->Unit(benchmark::kMicrosecond);

// The floor: each channel's keys in sorted arrays, shared by every element of the sequence as
// the runner shares its sequence's tracks; an element's head, transform and a node per track.
struct PlainChannel {
    std::vector<float> frames;
    std::vector<float> values;
};
struct PlainTrack {
    PlainChannel channels[9]; // x, y, angle, xscale, yscale, a, r, g, b (alpha first as stored)
};
struct PlainNode {
    Matrix node;
    uint32_t colour = 0xFFFFFFFF;
};
struct PlainElement {
    float head = 0;
    Matrix transform;
    std::vector<PlainNode> nodes;
};
struct PlainScene {
    std::vector<PlainTrack> tracks;
    std::vector<PlainElement> elements;
};

PlainScene PlainElements(const Scene& scene)
{
    PlainScene out;
    out.tracks.resize(size_t(scene.tracks));
    for (int t = 0; t < scene.tracks; ++t) {
        int at = 0;
        for (int s = 0; s < 4; ++s)
            for (int c = 0; c < kChannels[s]; ++c, ++at)
                for (int k = 0; k < kKeys; ++k) {
                    out.tracks[size_t(t)].channels[at].frames.push_back(float(k * 4));
                    out.tracks[size_t(t)].channels[at].values.push_back(
                        s == 3 && c == 0 ? 1.0f : KeyValue(t, s, c, k));
                }
    }
    out.elements.resize(size_t(scene.elements));
    for (int i = 0; i < scene.elements; ++i) {
        PlainElement& e = out.elements[size_t(i)];
        e.head = float(i % kKeys);
        e.transform = Matrix_Identity();
        e.transform.m[12] = ElementX(i);
        e.transform.m[13] = ElementY(i);
        e.nodes.resize(size_t(scene.tracks));
    }
    return out;
}

float Lerp(const PlainChannel& channel, float head)
{
    const std::vector<float>& f = channel.frames;
    if (head <= f.front()) return channel.values.front();
    if (head >= f.back()) return channel.values.back();
    const size_t i = size_t(std::upper_bound(f.begin(), f.end(), head) - f.begin()) - 1;
    const float t = (head - f[i]) / (f[i + 1] - f[i]);
    return (1.0f - t) * channel.values[i] + t * channel.values[i + 1];
}

void PlainUpdate(PlainScene& scene)
{
    for (PlainElement& e : scene.elements) {
        e.head += 1.0f;
        if (e.head >= kLength) e.head -= kLength;
        for (size_t t = 0; t < scene.tracks.size(); ++t) {
            const PlainTrack& track = scene.tracks[t];
            PlainNode& node = e.nodes[t];
            float v[9];
            for (int c = 0; c < 9; ++c) v[c] = Lerp(track.channels[c], e.head);
            Matrix scale = Matrix_Identity(), turn, place = Matrix_Identity(), local;
            scale.m[0] = v[3];
            scale.m[5] = v[4];
            Matrix_BuildRotationZ(&turn, v[2]);
            place.m[12] = v[0];
            place.m[13] = v[1];
            Matrix_Multiply(&local, &scale, &turn);
            Matrix_Multiply(&local, &local, &place);
            Matrix_Multiply(&node.node, &local, &e.transform);
            node.colour = ColourByte(v[5]) << 24 | ColourByte(v[8]) << 16 | ColourByte(v[7]) << 8 | ColourByte(v[6]);
        }
    }
}

void SequenceElementsUpdateFloor(benchmark::State& state)
{
    const Scene scene = SceneOf(state);
    PlainScene plain = PlainElements(scene);
    for (auto _ : state) {
        PlainUpdate(plain);
        benchmark::DoNotOptimize(plain.elements.data());
    }
    state.SetItemsProcessed(state.iterations() * scene.elements * scene.tracks);
}
BENCHMARK(SequenceElementsUpdateFloor)->Apply(SceneArguments)->Unit(benchmark::kMicrosecond);

// One 8 x 8 quad per track about the sprite's origin, its corners through the node's matrix.
void SequenceElementsDrawFloor(benchmark::State& state)
{
    if (!GameUp()) return state.SkipWithError("the game did not start");
    const Scene scene = SceneOf(state);
    PlainScene plain = PlainElements(scene);
    PlainUpdate(plain);
    static const float kX[4] = {-4, 4, 4, -4}, kY[4] = {-4, -4, 4, 4};
    static const float kU[4] = {0, 1, 1, 0}, kV[4] = {0, 0, 1, 1};
    static const int kCorner[6] = {0, 1, 2, 2, 3, 0};
    for (auto _ : state) {
        const float z = GR_GetDrawDepth();
        for (const PlainElement& e : plain.elements)
            for (const PlainNode& track : e.nodes) {
                const float* m = track.node.m;
                auto* out = static_cast<uint8_t*>(GR_VB_AllocVerts(ePrimTriangleList, nullptr, kQuadVertexBytes, 6));
                for (int i = 0; i < 6; ++i) {
                    const int k = kCorner[i];
                    const float x = kX[k] * m[0] + kY[k] * m[4] + m[12];
                    const float y = kX[k] * m[1] + kY[k] * m[5] + m[13];
                    QuadVertex_Write(out + i * kQuadVertexBytes, x, y, z, track.colour, kU[k], kV[k]);
                }
            }
        GR_VB_Flush();
        GR_VB_EndFrame();
    }
    state.SetItemsProcessed(state.iterations() * scene.elements * scene.tracks);
}
BENCHMARK(SequenceElementsDrawFloor)->Apply(SceneArguments)->Unit(benchmark::kMicrosecond);

} // namespace
