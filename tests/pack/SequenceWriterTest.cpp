// The packer's sequences: SEQN goes before the rooms and after the curves, on a word of the file
// (its keyframe blocks are read from words of the file), with the sprites' sequences in it.

#include "SequenceWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "Pack.h"

namespace {

struct Chunk {
    std::string tag;
    size_t data;
};

std::vector<Chunk> Chunks(const std::vector<uint8_t>& image)
{
    std::vector<Chunk> chunks;
    for (size_t at = 8; at + 8 <= image.size();) {
        uint32_t length;
        std::memcpy(&length, &image[at + 4], 4);
        chunks.push_back({std::string(reinterpret_cast<const char*>(&image[at]), 4), at + 8});
        at += 8 + length;
    }
    return chunks;
}

TEST(SequenceWriter, SequencesGoBeforeTheRoomsOnAWord)
{
    PackGame input;
    input.general.name = "lanes";
    input.animCurves.push_back({"curve", {}});
    PackSequence sequence;
    sequence.name = "seqIntro";
    input.sequences = {sequence};
    PackRoom room;
    room.name = "rm_a";
    room.sequences = {0};
    input.rooms = {room};
    const std::vector<uint8_t> image = Pack_Build(input, {});
    std::vector<std::string> order;
    for (const Chunk& chunk : Chunks(image)) {
        order.push_back(chunk.tag);
        if (chunk.tag == "SEQN") {
            EXPECT_EQ(chunk.data % 4, 0u) << "SEQN starts on a word";
        }
    }
    const auto at = [&](const char* tag) { return std::find(order.begin(), order.end(), tag) - order.begin(); };
    EXPECT_LT(at("ACRV"), at("SEQN"));
    EXPECT_LT(at("SEQN"), at("ROOM"));
    EXPECT_LT(size_t(at("ROOM")), order.size());
}

TEST(SequenceWriter, RecordSizesCountEveryWord)
{
    PackSequence sequence;
    PackSequenceTrack track;
    track.model = "GMRealTrack";
    PackSequenceKeyframe keyframe;
    PackSequenceKey key;
    key.curve = PackSequenceCurve{{{std::string("x"), 0, 16, {{0, 0, 0, 0, 0, 0}}}}};
    keyframe.keys = {key};
    track.keyframes = {keyframe};
    track.tags = {{0, 3}, {1, 0}};
    track.curves = {{"TWAnimCurve", std::nullopt}, {"Other", std::nullopt}};
    sequence.tracks = {track};
    // The track: its header, 3 tag words, 4 owned-curve words (a model, an empty curve, a model),
    // the interpolation and keyframe count, a keyframe header, a real channel and its curve of
    // one channel of one point.
    const size_t trackWords = 8 + 3 + 4 + 2 + 5 + 4 + (2 + 4 + 6);
    EXPECT_EQ(Pack_SequenceSize(sequence), 4u * (8 + 1 + 1 + trackWords + 1 + 1));
    PackSequence unknown;
    unknown.tracks.emplace_back().model = "GMNoTrack";
    EXPECT_THROW(Pack_SequenceSize(unknown), std::runtime_error);
}

} // namespace
