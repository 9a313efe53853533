// Sequences: loading a SEQN chunk of sequences of real tracks of keys (the row's arguments; 200 of
// 20 of 50 and a tenth of that), beside a plain pass that parses the same bytes into flat vectors
// (the load checks every count and builds the object graph; the aim is 4x of the plain pass); and one real track's channel (50 linear keys)
// at a moving head, beside AnimCurveChannel_Evaluate on a baked channel of the same points (the
// aim: 1.5x); and reads of a sequence instance's "headPosition" and an eval node's "posx" through
// the kit's by-name access, beside the same read of a plain struct's member (the aim: 2x).
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "BenchRuntime.h"
#include "DataFileWriter.h"
#include "SequenceWriter.h"
#include "core/GC.h"
#include "core/Members.h"
#include "core/MemoryManager.h"
#include "core/ObjectContainer.h"
#include "core/ObjectTable.h"
#include "lib/AnimCurve.h"
#include "lib/VariableBuiltins.h"
#include "platform/Clock.h"
#include "runner/data/DataReader.h"
#include "runner/data/format/ContainerFormat.h"
#include "runner/data/format/SequenceFormat.h"
#include "script/Variables.h"
#include "sequence/ParameterTrack.h"
#include "sequence/Sequence.h"
#include "sequence/SequenceLoad.h"
#include "sequence/SequenceInstance.h"
#include "sequence/SequenceManager.h"
#include "sequence/TrackEvalNode.h"

namespace {

constexpr int kSequences = 200;
constexpr int kTracks = 20;
constexpr int kKeys = 50;
constexpr float kLength = float(kKeys * 2);

void RuntimeUp()
{
    static const bool up = [] {
        Bench_RuntimeUp(BenchCollector::Inline);
        // The kit reads a class's accessors through variable_instance_get.
        VariableBuiltins_Register();
        return true;
    }();
    static_cast<void>(up);
}

float KeyValue(int key)
{
    return float((key * 37) % 101) - 50.0f;
}

// The packed file and the SEQN chunk's window in it.
struct Packed {
    std::vector<uint8_t> bytes;
    size_t begin = 0;
    size_t end = 0;
};

// The chunk's sizes: sequences, real tracks of each, keys of each track.
struct ChunkSize {
    int sequences = kSequences;
    int tracks = kTracks;
    int keys = kKeys;
    auto operator<=>(const ChunkSize&) const = default;
};

ChunkSize SizeOf(const benchmark::State& state)
{
    return ChunkSize{int(state.range(0)), int(state.range(1)), int(state.range(2))};
}

Packed& Chunk(ChunkSize size = {})
{
    static std::map<ChunkSize, Packed> made;
    if (auto found = made.find(size); found != made.end()) return found->second;
    Packed& packed = made[size];
    packed = [size] {
        std::vector<PackSequence> sequences(size_t(size.sequences));
        for (PackSequence& sequence : sequences) {
            sequence.name = "seq";
            sequence.length = float(size.keys * 2);
            for (int t = 0; t < size.tracks; ++t) {
                PackSequenceTrack& track = sequence.tracks.emplace_back();
                track.model = "GMRealTrack";
                track.name = "x";
                track.interpolation = 1;
                for (int k = 0; k < size.keys; ++k) {
                    PackSequenceKeyframe& keyframe = track.keyframes.emplace_back();
                    keyframe.frame = float(k * 2);
                    keyframe.length = 2.0f;
                    keyframe.keys.push_back({});
                    keyframe.keys.back().value = KeyValue(k + t);
                }
            }
        }
        DataFileWriter file;
        Pack_WriteSequences(file, sequences);
        Packed out;
        out.bytes = file.Finish();
        for (size_t at = FORM_HEADER_SIZE; at + CHUNK_HEADER_SIZE <= out.bytes.size();) {
            uint32_t size;
            std::memcpy(&size, &out.bytes[at + 4], 4);
            if (std::memcmp(&out.bytes[at], "SEQN", 4) == 0) {
                out.begin = at + CHUNK_HEADER_SIZE;
                out.end = out.begin + size;
            }
            at += CHUNK_HEADER_SIZE + size;
        }
        return out;
    }();
    return packed;
}

void ChunkArguments(benchmark::internal::Benchmark* row)
{
    row->ArgNames({"sequences", "tracks", "keys"})->Args({kSequences, kTracks, kKeys})->Args({20, 20, 50});
}

void LoadChunk(benchmark::State& state)
{
    RuntimeUp();
    Packed& packed = Chunk(SizeOf(state));
    const DataImage image{packed.bytes.data(), packed.bytes.size()};
    for (auto _ : state) {
        DataReader chunk(image, packed.begin, packed.end);
        if (!Sequence_LoadChunk(chunk)) state.SkipWithError(chunk.Error().c_str());
        state.PauseTiming();
        Sequence_Shutdown();
        GCCollect();
        state.ResumeTiming();
    }
}
BENCHMARK(LoadChunk)->Apply(ChunkArguments)->Unit(benchmark::kMillisecond);

// The plain pass: the same walk of the same words, trusting every count, into flat vectors.
struct FlatKey {
    float frame;
    float length;
    float value;
};
struct FlatTrack {
    uint32_t model;
    uint32_t name;
    uint32_t interpolation;
    size_t firstKey;
    size_t keyCount;
};

class PlainParser {
public:
    explicit PlainParser(const uint8_t* bytes) : m_bytes(bytes) {}

    void Sequence(size_t at)
    {
        m_at = at + 8 * 4; // the sequence record
        Skip(Word());      // message keyframes (none here)
        const uint32_t tracks = Word();
        for (uint32_t i = 0; i < tracks; ++i) Track();
        Skip(Word() * 2); // event functions (none here)
        Skip(Word());     // moments (none here)
    }

    std::vector<FlatTrack> tracks;
    std::vector<FlatKey> keys;

private:
    uint32_t Word()
    {
        uint32_t word;
        std::memcpy(&word, m_bytes + m_at, 4);
        m_at += 4;
        return word;
    }
    float Real()
    {
        float value;
        std::memcpy(&value, m_bytes + m_at, 4);
        m_at += 4;
        return value;
    }
    void Skip(uint32_t words) { m_at += size_t(words) * 4; }

    void Track()
    {
        FlatTrack& track = tracks.emplace_back();
        track.model = Word();
        track.name = Word();
        Skip(3); // sub-type, traits, claims the parameter
        const uint32_t tags = Word();
        const uint32_t curves = Word();
        const uint32_t subTracks = Word();
        Skip(tags + curves);
        for (uint32_t i = 0; i < subTracks; ++i) Track();
        m_at = (m_at + 3) & ~size_t(3);
        track.interpolation = Word();
        const uint32_t count = Word();
        track.firstKey = keys.size();
        track.keyCount = count;
        for (uint32_t k = 0; k < count; ++k) {
            FlatKey& key = keys.emplace_back();
            key.frame = Real();
            key.length = Real();
            Skip(2); // stretch, disabled
            const uint32_t channels = Word();
            for (uint32_t c = 0; c < channels; ++c) {
                Skip(1); // the channel
                key.value = Real();
                Skip(2); // curve flag and index
            }
        }
    }

    const uint8_t* m_bytes;
    size_t m_at = 0;
};

void PlainParseIntoFlatVectors(benchmark::State& state)
{
    const ChunkSize size = SizeOf(state);
    const Packed& packed = Chunk(size);
    for (auto _ : state) {
        PlainParser parser(packed.bytes.data());
        uint32_t count;
        std::memcpy(&count, &packed.bytes[packed.begin + 4], 4);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t offset;
            std::memcpy(&offset, &packed.bytes[packed.begin + 8 + i * 4], 4);
            parser.Sequence(offset);
        }
        if (parser.keys.size() != size_t(size.sequences) * size_t(size.tracks) * size_t(size.keys))
            state.SkipWithError("the walk lost its way");
        benchmark::DoNotOptimize(parser.keys.data());
    }
}
BENCHMARK(PlainParseIntoFlatVectors)->Apply(ChunkArguments)->Unit(benchmark::kMillisecond);

// Heads that wander over the whole sequence, so that branch prediction cannot learn them.
float Head(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return float(state >> 8) / float(1u << 24) * kLength;
}

void RealTrackChannel50(benchmark::State& state)
{
    RuntimeUp();
    Packed& packed = Chunk();
    const DataImage image{packed.bytes.data(), packed.bytes.size()};
    DataReader chunk(image, packed.begin, packed.end);
    if (!Sequence_LoadChunk(chunk)) {
        state.SkipWithError(chunk.Error().c_str());
        return;
    }
    auto* track = static_cast<CSequenceRealTrack*>(Sequence_Get(0)->m_firstTrack);
    uint32_t seed = 1;
    float out = 0.0f;
    for (auto _ : state) {
        track->Evaluate(0, Head(seed), kLength, &out);
        benchmark::DoNotOptimize(out);
    }
    Sequence_Shutdown();
    GCCollect();
}
BENCHMARK(RealTrackChannel50);

void BakedCurveChannel50(benchmark::State& state)
{
    static CAnimCurveChannel* channel = [] {
        auto* made = new CAnimCurveChannel();
        made->m_type = ANIMCURVE_LINEAR;
        std::vector<CCurvePoint*> points;
        for (int k = 0; k < kKeys; ++k) {
            auto* point = new CCurvePoint();
            point->m_posx = float(k * 2) / kLength;
            point->m_value = KeyValue(k);
            point->MarkChanged();
            points.push_back(point);
        }
        made->SetPoints(std::move(points));
        made->MarkChanged();
        AnimCurveChannel_Evaluate(made, 0.0f); // the one bake
        return made;
    }();
    uint32_t seed = 1;
    for (auto _ : state) benchmark::DoNotOptimize(AnimCurveChannel_Evaluate(channel, Head(seed) / kLength));
}
BENCHMARK(BakedCurveChannel50);

// One member read by name through the kit, again and again.
void ReadByName(benchmark::State& state, PTObjectBase* object, const char* name)
{
    const twl::Value member = twl::String(name);
    for (auto _ : state) benchmark::DoNotOptimize(twl::GetByName(object, member));
}

void InstanceHeadPositionByName(benchmark::State& state)
{
    RuntimeUp();
    RootHeldObject instance;
    instance.Hold(SequenceInstance_Create());
    ReadByName(state, instance.Get(), "headPosition");
}
BENCHMARK(InstanceHeadPositionByName);

void EvalNodePosxByName(benchmark::State& state)
{
    RuntimeUp();
    RootHeldObject node;
    node.Hold(new TrackEvalNode());
    ReadByName(state, node.Get(), "posx");
}
BENCHMARK(EvalNodePosxByName);

// The floor: a plain struct's own real member.
void PlainStructMemberByName(benchmark::State& state)
{
    RuntimeUp();
    RootHeldObject plain;
    PTObjectBase* object = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    PTObjectBase_MakePlainObject(object);
    object->AddReal("headPosition", 12.5, 0);
    plain.Hold(object);
    ReadByName(state, plain.Get(), "headPosition");
}
BENCHMARK(PlainStructMemberByName);

} // namespace
