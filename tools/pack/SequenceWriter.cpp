/*
 * Turns sequences into chunk words by walking them recursively, from the sequence through its
 * tracks and sub-tracks to keyframes and keys. The same walk runs first without a chunk, to count
 * bytes for the offset table, and then with one, to write, so no size is computed by hand. A
 * track's model name selects which fields of its keys are written. The sequences of sprites follow
 * those of the table, and their positions go back to the caller.
 */
#include "SequenceWriter.h"

#include <cstring>
#include <stdexcept>

#include "DataFileWriter.h"
#include "LayoutWriter.h"
#include "runner/data/format/ContainerFormat.h"
#include "runner/data/format/SequenceFormat.h"

namespace {

// What a model's keyframe channels hold.
enum class KeyWords { None, One, Audio, Real, Colour, Bool, String, Text, Message, Moment };

// Ties a track type number to the form its keys take.
struct ModelKeys {
    int32_t type;
    KeyWords words;
};

// A None row gives the same result as a type that is not listed: the track ends after its
// sub-tracks, without a keyframe block.
const ModelKeys kModelKeys[] = {
    {1, KeyWords::One},    {2, KeyWords::Audio}, {3, KeyWords::Real}, {4, KeyWords::Colour}, {5, KeyWords::Bool},
    {6, KeyWords::String}, {7, KeyWords::One},   {8, KeyWords::None}, {9, KeyWords::None},   {10, KeyWords::None},
    {11, KeyWords::None},  {13, KeyWords::One},  {14, KeyWords::One}, {17, KeyWords::Text},
};

// Compares from the third character on, so "GMRealTrack" is looked up as "RealTrack". The length
// check keeps the pointer inside the string.
int32_t ModelType(const std::string& model)
{
    if (model.size() >= 2)
        for (const SequenceTrackModel& row : kSequenceTrackModels)
            if (std::strcmp(model.c_str() + 2, row.name) == 0) return row.type;
    throw std::runtime_error("unknown sequence track model \"" + model + "\"");
}

KeyWords WordsOf(int32_t type)
{
    for (const ModelKeys& row : kModelKeys)
        if (row.type == type) return row.words;
    return KeyWords::None;
}

// Writes through a chunk, or only counts the bytes: one walk gives the offset table's sizes
// and the records.
class RecordWriter {
public:
    // The chunk is borrowed and has to outlive the writer; null means counting only.
    explicit RecordWriter(ChunkWriter* chunk) : m_chunk(chunk) {}

    size_t Size() const { return m_size; }

    void U32(uint32_t value)
    {
        // The size grows whether or not there is a chunk, which is what keeps the counted and the
        // written bytes equal. A new kind of output has to do the same.
        m_size += 4;
        if (m_chunk) m_chunk->U32(value);
    }
    void I32(int32_t value) { U32(uint32_t(value)); }
    void F32(float value)
    {
        // Copies the bit pattern: 1.0f goes out as 0x3F800000, where a plain conversion would
        // write the integer 1.
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        U32(bits);
    }
    void Text(const std::optional<std::string>& text)
    {
        // Counts one word whether or not the text is set.
        m_size += 4;
        if (m_chunk) m_chunk->StringOrNone(text);
    }
    template <class Layout>
    void Record(const Layout& record)
    {
        m_size += Layout_Size<Layout>();
        if (m_chunk) Layout_Write(*m_chunk, record);
    }

    // One channel with two points takes 72 bytes: 8 for the leading zero and the channel count, 16
    // for the channel's four words, and 48 for twelve floats.
    void Curve(const PackSequenceCurve& curve)
    {
        U32(0);
        I32(int32_t(curve.channels.size()));
        for (const PackSequenceCurveChannel& channel : curve.channels) {
            Text(channel.name);
            U32(channel.type);
            U32(channel.iterations);
            I32(int32_t(channel.points.size()));
            for (const std::array<float, 6>& point : channel.points)
                for (float value : point) F32(value);
        }
    }

    // No branch here may depend on the chunk, or the counting walk and the writing walk would
    // part.
    void Key(const PackSequenceKey& key, KeyWords words)
    {
        I32(key.channel);
        switch (words) {
        case KeyWords::None:
        case KeyWords::One:
            I32(key.index);
            break;
        case KeyWords::Audio:
            I32(key.index);
            I32(key.emitter);
            I32(key.mode);
            break;
        case KeyWords::Real:
        case KeyWords::Colour:
            // Real and colour keys differ in this one word. The flag and the index are written in
            // both cases, so a key without a curve takes 16 bytes including its channel.
            if (words == KeyWords::Real)
                F32(key.value);
            else
                U32(key.word);
            U32(key.curve ? 1 : 0);
            I32(key.index);
            if (key.curve) Curve(*key.curve);
            break;
        case KeyWords::Bool:
            U32(key.word);
            break;
        case KeyWords::String:
            Text(key.text);
            break;
        case KeyWords::Text:
            Text(key.text);
            U32(key.word);
            // Alignment and the clip flag share a word, so the alignment must leave the
            // SEQUENCE_TEXT_CLIP bit clear.
            U32(key.alignment | (key.clip ? SEQUENCE_TEXT_CLIP : 0u));
            I32(key.index);
            break;
        case KeyWords::Message:
            I32(int32_t(key.messages.size()));
            for (const std::string& message : key.messages) Text(message);
            break;
        case KeyWords::Moment:
            I32(key.momentCount);
            // A count of 0 ends the key after two words; the text is then not written even if it
            // is set.
            if (key.momentCount > 0) Text(key.text);
            break;
        }
    }

    void Keyframes(const std::vector<PackSequenceKeyframe>& keyframes, KeyWords words)
    {
        I32(int32_t(keyframes.size()));
        for (const PackSequenceKeyframe& keyframe : keyframes) {
            // The record carries the number of keys, which follow it directly.
            Record(KeyframeRecord{keyframe.frame, keyframe.length, keyframe.stretch, keyframe.disabled,
                                  int32_t(keyframe.keys.size())});
            for (const PackSequenceKey& key : keyframe.keys) Key(key, words);
        }
    }

    void Track(const PackSequenceTrack& track)
    {
        // Looked up before the first write, so an unknown model throws before any word of this
        // track is out.
        const int32_t type = ModelType(track.model);
        Text(track.model);
        Text(track.name);
        I32(track.subType);
        I32(track.traits);
        U32(track.claimsParameter ? 1 : 0);
        // The three counts stand together ahead of the three lists, so a list cannot be moved up
        // next to its count.
        I32(int32_t(track.tags.size()));
        I32(int32_t(track.curves.size()));
        I32(int32_t(track.subTracks.size()));
        for (const auto& [kind, linked] : track.tags) {
            I32(kind);
            // A link tag takes 8 bytes and any other kind 4; the second number of a pair that is
            // not a link is dropped.
            if (kind == SEQUENCE_TAG_LINK) I32(linked);
        }
        for (const PackSequenceOwnedCurve& owned : track.curves) {
            Text(owned.model);
            // The model name announces a curve body, so a missing curve is written as one without
            // channels (two zero words). Under another model name the curve is not written.
            if (owned.model == SEQUENCE_CURVE_MODEL) Curve(owned.curve.value_or(PackSequenceCurve{}));
        }
        // The whole subtree comes before this track's own keyframes.
        for (const PackSequenceTrack& sub : track.subTracks) Track(sub);
        const KeyWords words = WordsOf(type);
        // Not even a keyframe count is written here, so keyframes given to such a track are left
        // out.
        if (words == KeyWords::None) return;
        if (words == KeyWords::Real || words == KeyWords::Colour) U32(track.interpolation);
        Keyframes(track.keyframes, words);
    }

    void Sequence(const PackSequence& sequence)
    {
        Text(sequence.name);
        I32(sequence.loopMode);
        F32(sequence.playbackSpeed);
        I32(sequence.playbackSpeedType);
        F32(sequence.length);
        I32(sequence.xorigin);
        I32(sequence.yorigin);
        F32(sequence.volume);
        // Messages and moments belong to no track, so their key form is fixed here and not looked
        // up from a model.
        Keyframes(sequence.messages, KeyWords::Message);
        I32(int32_t(sequence.tracks.size()));
        for (const PackSequenceTrack& track : sequence.tracks) Track(track);
        I32(int32_t(sequence.eventFunctions.size()));
        for (const auto& [id, name] : sequence.eventFunctions) {
            I32(id);
            Text(name);
        }
        Keyframes(sequence.moments, KeyWords::Moment);
    }

private:
    ChunkWriter* m_chunk;
    size_t m_size = 0;
};

} // namespace

size_t Pack_SequenceSize(const PackSequence& sequence)
{
    RecordWriter counter(nullptr);
    counter.Sequence(sequence);
    return counter.Size();
}

void Pack_WriteSequenceRecord(ChunkWriter& chunk, const PackSequence& sequence)
{
    RecordWriter writer(&chunk);
    writer.Sequence(sequence);
}

std::vector<size_t> Pack_WriteSequences(DataFileWriter& file, const std::vector<PackSequence>& sequences,
                                        const std::vector<const PackSequence*>& spriteSequences)
{
    ChunkWriter& chunk = file.Chunk(CHUNK_SEQN);
    chunk.U32(SEQUENCE_FORMAT_VERSION);
    std::vector<std::optional<size_t>> sizes;
    for (const PackSequence& sequence : sequences) sizes.push_back(Pack_SequenceSize(sequence));
    Layout_WriteOffsetTable(chunk, sizes);
    for (const PackSequence& sequence : sequences) Pack_WriteSequenceRecord(chunk, sequence);
    std::vector<size_t> positions;
    for (const PackSequence* sequence : spriteSequences) {
        // This is the position of the skipped word, not of the record: at a chunk size of 1000 the
        // answer is 1000 and the record starts at 1004. Positions keep the order of
        // spriteSequences, whose pointers must not be null.
        positions.push_back(chunk.Size());
        chunk.U32(0); // the word a sprite's reader skips
        Pack_WriteSequenceRecord(chunk, *sequence);
    }
    return positions;
}
