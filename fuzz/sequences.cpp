// Fuzz target: sequences played. The curves and sequences chunks (ACRV, SEQN) of the input go
// through the loader's readers into the running fuzz game; each accepted sequence then stands as
// an element on a layer of the game's first room (its head, speed, place, scale and angle from
// the input's last bytes), is played a few steps as the game step plays sequences (the
// begin-step, step and end-step passes, the update with its broadcasts and moments, the sprite
// events' broadcast) and is drawn on the null device after each step; then the layer goes with
// its elements. An input whose sequences name objects, or whose playing changed the room's
// instances, restarts the game, so that every input starts from the same world.
//
// Seeds: "-write_seeds=<folder>" writes images of the packer's SequenceWriter: every drawable
// track kind under position, rotation, scale and colour sub-tracks, text in a box, a clip mask,
// a nested sequence (and one nested in itself), an instance track, messages and moments.

#include <cmath>
#include <cstring>

#include "FuzzChunkReader.h"
#include "FuzzDataImage.h"
#include "FuzzRunner.h"
#include "FuzzSupport.h"
#include "SequenceWriter.h"
#include "core/Error.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/VertexBatch.h"
#include "layer/Layer.h"
#include "layer/LayerData.h"
#include "lib/AnimCurve.h"
#include "runner/shell/ChunkTable.h"
#include "runner/world/GameStep.h"
#include "runner/world/Room.h"
#include "sequence/Sequence.h"
#include "sequence/SequenceDraw.h"
#include "sequence/SequenceManager.h"

namespace {

constexpr int kSteps = 4;
constexpr int32_t kLayerDepth = 50;

uint32_t TagOf(const char* tag)
{
    uint32_t word = 0;
    std::memcpy(&word, tag, 4);
    return word;
}

// The chunks of the two tags, in file order; false when the container or a reader refuses.
bool ReadChunks(const FuzzDataImage& image)
{
    if (!image.Listed()) return false;
    for (const ChunkHeader& header : image.Chunks()) {
        if (header.length == 0 || (header.tag != TagOf("ACRV") && header.tag != TagOf("SEQN"))) continue;
        const ChunkReaderRow* row = ChunkTable_Find(header.tag);
        if (row == nullptr || row->read == nullptr) continue;
        DataReader chunk = image.Reader(header);
        if (!row->read(chunk)) return false;
    }
    return true;
}

// A float from four input bytes, or fallback when the input is shorter; a value that is not
// finite is kept, as a script could set one.
float Placement(const uint8_t* input, size_t size, size_t at, float fallback)
{
    if (size < 64 || at + 4 > 64) return fallback;
    float value = 0.0f;
    std::memcpy(&value, input + size - 64 + at, 4);
    return value;
}

// The room's sequence passes of one game step, with each raise caught as the step's handler does.
void Step(CRoom* room, CLayer* layer)
{
    GameStepServices& step = GameStep_Services();
    try {
        if (step.sequencesBeginStep) step.sequencesBeginStep();
        if (step.sequencesStep) step.sequencesStep();
        if (step.sequenceBroadcasts) step.sequenceBroadcasts();
        if (step.sequencesEndStep) step.sequencesEndStep();
    } catch (const PTTWLException&) {}
    for (CLayerElement* element = layer->first; element; element = element->next) {
        try {
            DrawSequenceElement(element);
        } catch (const PTTWLException&) {}
    }
    GR_VB_Flush();
    (void)room;
}

bool NamesObjects()
{
    for (int32_t i = 0; i < Sequence_Capacity(); ++i)
        if (CSequence* sequence = Sequence_Get(i); sequence && !Sequence_GetObjects(sequence).empty()) return true;
    return false;
}

PackSequenceTrack Real(const char* name, int32_t subType, std::initializer_list<std::pair<float, float>> keys)
{
    PackSequenceTrack track;
    track.model = "GMRealTrack";
    track.name = name;
    track.subType = subType;
    track.interpolation = 1;
    float frame = 0.0f;
    for (const auto& [x, y] : keys) {
        PackSequenceKeyframe keyframe{frame, 1.0f, false, false, {}};
        PackSequenceKey first;
        first.value = x;
        PackSequenceKey second;
        second.channel = 1;
        second.value = y;
        keyframe.keys = {first, second};
        track.keyframes.push_back(keyframe);
        frame += 9.0f;
    }
    return track;
}

PackSequenceTrack Shown(const char* model, int32_t index, float length)
{
    PackSequenceTrack track;
    track.model = model;
    track.name = model;
    PackSequenceKey key;
    key.index = index;
    track.keyframes.push_back({0.0f, length, false, false, {key}});
    track.subTracks = {Real("position", 14, {{0, 0}, {12, -4}, {3, 9}}), Real("rotation", 8, {{0, 0}, {90, 0}}),
                       Real("scale", 15, {{1, 1}, {2, 0.5f}})};
    PackSequenceTrack colour;
    colour.model = "GMColourTrack";
    colour.name = "blend_multiply";
    colour.subType = 10;
    colour.interpolation = 1;
    PackSequenceKey white;
    white.word = 0xFFFFFFFFu;
    PackSequenceKey clear;
    clear.word = 0x80FF0000u;
    colour.keyframes = {{0.0f, 1.0f, false, false, {white}}, {18.0f, 1.0f, false, false, {clear}}};
    track.subTracks.push_back(colour);
    return track;
}

void WriteSeeds(const std::string& folder)
{
    PackSequence every;
    every.name = "seq_every";
    every.length = 30;
    every.loopMode = 1;
    every.playbackSpeed = 1;
    every.playbackSpeedType = 1;
    every.tracks = {Shown("GMGraphicTrack", 0, 30), Shown("GMInstanceTrack", 0, 20), Shown("GMSequenceTrack", 1, 30)};
    PackSequenceTrack text = Shown("GMTextTrack", 0, 30);
    text.keyframes[0].keys[0].text = "play on\nand on";
    text.keyframes[0].keys[0].word = 1;
    text.keyframes[0].keys[0].alignment = 0x0101;
    text.subTracks.push_back(Real("frameSize", 20, {{24, 14}}));
    every.tracks.push_back(text);
    PackSequenceTrack clip;
    clip.model = "GMClipMaskTrack";
    clip.name = "clip";
    PackSequenceTrack mask;
    mask.model = "GMClipMask_Mask";
    mask.subTracks = {Shown("GMGraphicTrack", 0, 30)};
    PackSequenceTrack subject;
    subject.model = "GMClipMask_Subject";
    subject.subTracks = {Shown("GMGraphicTrack", 0, 30), text};
    clip.subTracks = {mask, subject};
    every.tracks.push_back(clip);
    PackSequenceKey message;
    message.messages = {"go", "on"};
    every.messages = {{5, 1, false, false, {message}}};
    PackSequenceKey moment;
    moment.text = "twl_Script_fuzz_moment";
    every.moments = {{8, 1, false, false, {moment}}};
    PackSequence nested = every;
    nested.name = "seq_nested";
    nested.loopMode = 2;
    nested.tracks = {Shown("GMSequenceTrack", 1, 30), Shown("GMGraphicTrack", 0, 30)};
    PackSequence once = every;
    once.name = "seq_once";
    once.loopMode = 0;
    once.length = 3;
    const std::vector<std::vector<PackSequence>> seeds = {{every, nested}, {once, every}, {nested}};
    Fuzz_WriteChunkSeeds(folder, "sequences", seeds, [&](DataFileWriter& file, const std::vector<PackSequence>& table) {
        Pack_WriteSequences(file, table);
    });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz_WriteSeedsIfAsked(*argc, *argv, WriteSeeds);
    FuzzRunner_Start();
    g_GraphicsDevice.backEnd = "null";
    if (!GR_D3D_Init(nullptr, 64, 48, 0)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size > 1 << 16) return 0;
    CRoom* room = Run_Room;
    if (room == nullptr) std::abort();
    const int32_t instances = room->m_activeCount;
    bool restart = false;
    {
        ErrorSuppressionScope suppressed;
        const FuzzDataImage image(input, size);
        if (ReadChunks(image) && Sequence_Count() > 0) {
            restart = NamesObjects();
            CLayer* layer = Room_CreateLayer(room, kLayerDepth, "fuzz_sequences");
            for (int32_t i = 0; i < Sequence_Capacity() && layer; ++i) {
                if (!Sequence_Get(i)) continue;
                std::unique_ptr<CLayerElement> element = LayerElement_Make(kLayerElementSequence);
                LayerSequenceData& d = element->sequence;
                d.sequence = i;
                d.headPosition = Placement(input, size, 0, 0.0f);
                d.speedScale = Placement(input, size, 4, 1.0f);
                d.x = Placement(input, size, 8, 16.0f);
                d.y = Placement(input, size, 12, 16.0f);
                d.xscale = Placement(input, size, 16, 1.0f);
                d.yscale = Placement(input, size, 20, 1.0f);
                d.angle = Placement(input, size, 24, 0.0f);
                try {
                    Room_AddElementToLayer(room, layer, element.release(), true);
                } catch (const PTTWLException&) {}
            }
            for (int step = 0; step < kSteps && layer; ++step) Step(room, layer);
            try {
                if (layer) Room_DestroyLayer(room, layer->id);
            } catch (const PTTWLException&) {}
        }
        Sequence_FreeAll();
        AnimCurve_FreeAll();
    }
    restart = restart || Run_Room != room || room->m_activeCount != instances;
    if (restart) FuzzRunner_Restart();
    Fuzz_Collect();
    return 0;
}
