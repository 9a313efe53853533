// game.json's sequences: the table's, a sprite's and a room's list, and what is refused.

#include <gtest/gtest.h>

#include <string>

#include "GameDescription.h"

namespace {

// One description sets nearly every key of a sequence, so a key read into the wrong field shows up
// as a wrong value here. A name, number or flag is checked where it ends up, down to a track
// nested in a track.
TEST(SequenceDescription, ReadsSequencesTracksAndKeys)
{
    const char* text = R"({"name": "x",
        "sequences": [{"name": "seqIntro", "loopmode": 2, "playbackSpeed": 15, "playbackSpeedType": 1,
                       "length": 60, "xorigin": -2, "yorigin": 3, "volume": 0.5,
                       "messages": [{"frame": 10, "channels": [{"messages": ["a", "b"]}]}],
                       "moments": [{"frame": 20, "channels": [{"text": "scr_go", "count": 2}]}],
                       "events": [{"event": 3, "function": "scr_step"}],
                       "tracks": [{"model": "GMRealTrack", "name": "position", "subType": 14, "interpolation": 1,
                                   "claimsParameter": true, "tags": [[0, 4], [1], [7]],
                                   "curves": [{"channels": [{"type": "bezier", "points": [[0, 0, 0, 0, 0, 0]]}]}],
                                   "ownedModels": ["Other"],
                                   "tracks": [{"model": "GMBoolTrack", "keyframes": [{"channels": [{"bool": 256}]}]}],
                                   "keyframes": [{"frame": 0, "length": 10, "stretch": true, "disabled": true,
                                                  "channels": [{"channel": 1, "value": 2.5, "index": 3,
                                                                "curve": {"channels": [{"points": []}]}}]}]}]}],
        "rooms": [{"name": "rm", "sequences": [0, -1]}]})";
    PackGame input;
    std::string error;
    ASSERT_TRUE(GameDescription_Parse(text, &input, &error)) << error;
    // Fatal on a mismatch, because the lines below index element 0 without a check of their own.
    ASSERT_EQ(input.sequences.size(), 1u);
    const PackSequence& s = input.sequences[0];
    EXPECT_EQ(s.name, "seqIntro");
    EXPECT_EQ(s.loopMode, 2);
    EXPECT_EQ(s.playbackSpeedType, 1);
    EXPECT_EQ(s.xorigin, -2);
    // Each entry of a keyframe's "channels" list becomes one key, so the two strings belong to
    // keys[0] of the first message keyframe.
    EXPECT_EQ(s.messages[0].keys[0].messages, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(s.moments[0].keys[0].momentCount, 2);
    EXPECT_EQ(s.eventFunctions[0], (std::pair<int32_t, std::string>{3, "scr_step"}));
    const PackSequenceTrack& track = s.tracks[0];
    // A tag with one number gets 0 as its second: [1] is read as {1, 0}, while [0, 4] keeps both.
    // The order of the list is kept.
    EXPECT_EQ(track.tags, (std::vector<std::pair<int32_t, int32_t>>{{0, 4}, {1, 0}, {7, 0}}));
    // "curves" and "ownedModels" end up in one list, the curves first. One of each gives two
    // entries: a TWAnimCurve that holds its curve, then the bare model name "Other".
    ASSERT_EQ(track.curves.size(), 2u);
    EXPECT_EQ(track.curves[0].model, "TWAnimCurve");
    EXPECT_EQ(track.curves[0].curve->channels[0].type, 2u);
    EXPECT_EQ(track.curves[1].model, "Other");
    // 256 has to survive as a whole word; narrowed to a byte it would be 0, and as a bool 1.
    EXPECT_EQ(track.subTracks[0].keyframes[0].keys[0].word, 256u);
    const PackSequenceKey& key = track.keyframes[0].keys[0];
    EXPECT_EQ(key.channel, 1);
    EXPECT_EQ(key.value, 2.5f);
    // A curve whose channel has no points still counts as present.
    EXPECT_TRUE(key.curve.has_value());
    EXPECT_TRUE(track.keyframes[0].disabled);
    EXPECT_EQ(input.rooms[0].sequences, (std::vector<int32_t>{0, -1}));
}

// Each text is well-formed JSON, so the refusal comes from the description's own rules. The
// message has to contain the path of the offending element, with the index at each list level, so
// that an author can find it in a large file.
TEST(SequenceDescription, RefusesWhatTheChunkCannotHold)
{
    const struct {
        const char* text;
        const char* mentions;
    } cases[] = {
        {R"({"name": "x", "sequences": [{"nmae": "a"}]})", "sequences[0].nmae"},
        {R"({"name": "x", "sequences": [{"tracks": [{"name": "t"}]}]})", "sequences[0].tracks[0].model"},
        {R"({"name": "x", "sequences": [{"tracks": [{"model": "GMNoTrack"}]}]})", "sequences[0].tracks[0].model"},
        {R"({"name": "x", "sequences": [{"tracks": [{"model": "GMGroupTrack", "tags": [[0]]}]}]})",
         "sequences[0].tracks[0].tags[0]"},
        {R"({"name": "x", "sequences": [{"messages": [{"channels": [{"colur": 1}]}]}]})",
         "sequences[0].messages[0].channels[0].colur"},
        {R"({"name": "x", "sequences": [{"events": [{"event": 3}]}]})", "sequences[0].events[0]"},
        {R"({"name": "x", "rooms": [{"name": "r", "sequences": ["a"]}]})", "rooms[0].sequences[0]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        PackGame input;
        std::string error;
        EXPECT_FALSE(GameDescription_Parse(c.text, &input, &error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

} // namespace
