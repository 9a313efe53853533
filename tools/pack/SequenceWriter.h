#pragma once
// The sequences chunk (SEQN, laid out in runner/data/format/SequenceFormat.h): each sequence's
// record with its keyframes, track tree, event functions and embedded curves, in the order
// given. Written in words only, so the keyframe blocks stay on words of the file as long as the
// chunk starts on one: the packer writes it before any chunk of bytes, and keeps the sequences
// of sprites here too, where the sprites' records point.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ChunkWriter;
class DataFileWriter;

struct PackSequenceCurveChannel {
    std::optional<std::string> name;
    uint32_t type = 0; // 0 linear, 1 Catmull-Rom, 2 bezier
    uint32_t iterations = 16;
    // posx, value, then the handles toward the previous and the next point (x, y each)
    std::vector<std::array<float, 6>> points;
};

struct PackSequenceCurve {
    std::vector<PackSequenceCurveChannel> channels;
};

// One channel of a keyframe; which fields are written depends on the track's model.
struct PackSequenceKey {
    int32_t channel = 0;
    // sprite, sound, sequence, image, object or font index; for real and colour keys the curve
    int32_t index = -1;
    int32_t emitter = -1; // audio
    int32_t mode = 0;     // audio playback mode
    float value = 0.0f;   // real
    uint32_t word = 0;    // colour; bool; text wrap
    uint32_t alignment = 0;
    bool clip = false;               // text: written as SEQUENCE_TEXT_CLIP in the alignment word
    std::optional<std::string> text; // string value, text, moment function
    std::vector<std::string> messages;
    // Real and colour keys: an embedded curve follows when set (the flag word is 1).
    std::optional<PackSequenceCurve> curve;
    // Moment keys: the count word (a name follows only when it is above 0).
    int32_t momentCount = 1;
};

struct PackSequenceKeyframe {
    float frame = 0.0f;
    float length = 1.0f;
    bool stretch = false;
    bool disabled = false;
    std::vector<PackSequenceKey> keys;
};

struct PackSequenceOwnedCurve {
    std::string model = "TWAnimCurve";
    std::optional<PackSequenceCurve> curve; // written after the model name when it is the curve model
};

struct PackSequenceTrack {
    std::string model; // e.g. "GMRealTrack"
    std::optional<std::string> name;
    int32_t subType = 0;
    int32_t traits = 0;
    bool claimsParameter = false;
    // kind, and for a link the linked track's id
    std::vector<std::pair<int32_t, int32_t>> tags;
    std::vector<PackSequenceOwnedCurve> curves;
    std::vector<PackSequenceTrack> subTracks;
    uint32_t interpolation = 0; // real and colour tracks
    std::vector<PackSequenceKeyframe> keyframes;
};

struct PackSequence {
    std::optional<std::string> name;
    int32_t loopMode = 0;
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0;
    float length = 0.0f;
    int32_t xorigin = 0;
    int32_t yorigin = 0;
    float volume = 1.0f;
    std::vector<PackSequenceKeyframe> messages;
    std::vector<PackSequenceTrack> tracks;
    std::vector<std::pair<int32_t, std::string>> eventFunctions;
    std::vector<PackSequenceKeyframe> moments;
};

// The bytes of a sequence record.
size_t Pack_SequenceSize(const PackSequence& sequence);
// A sequence record at the end of the chunk (also what sprite records carry).
void Pack_WriteSequenceRecord(ChunkWriter& chunk, const PackSequence& sequence);
// The SEQN chunk: the table's sequences, then the records of the sprites' sequences (a skipped
// word, then the record), whose positions in the chunk it answers, for the sprites' records.
std::vector<size_t> Pack_WriteSequences(DataFileWriter& file, const std::vector<PackSequence>& sequences,
                                        const std::vector<const PackSequence*>& spriteSequences = {});
