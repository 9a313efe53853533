// Sequences in a loaded data file: the SEQN chunk in the chunk pass, the "Sequence" layer of a
// room that lists sequences, the sequences sprite records carry and what animation asks of them,
// and their binding and freeing around a run.

#include <gtest/gtest.h>

#include "LoaderTestSupport.h"
#include "RoomWriter.h"
#include "SequenceWriter.h"
#include "SpriteWriter.h"
#include "TextureWriter.h"
#include "layer/Layer.h"
#include "runner/shell/GameLoad.h"
#include "runner/world/Animation.h"
#include "runner/world/RoomList.h"
#include "sequence/Sequence.h"
#include "sequence/SequenceManager.h"
#include "sequence/SpriteSequence.h"

namespace {

using SequenceChunk = LoaderTest;

// Builds a keyframe with a single key, whose index is the image shown from frame for length
// frames.
PackSequenceKeyframe FrameKey(float frame, float length, int32_t image)
{
    PackSequenceKeyframe keyframe;
    keyframe.frame = frame;
    keyframe.length = length;
    PackSequenceKey key;
    key.index = image;
    keyframe.keys = {key};
    return keyframe;
}

TEST_F(SequenceChunk, RoomsAndSpritesGetTheirSequences)
{
    PackGeneral general = TestGeneral();
    general.roomOrder = {0};
    DataFileWriter file;
    Pack_WriteGeneralInfo(file, general);
    PackSequence named;
    named.name = "seqIntro";
    named.length = 8;
    PackSequence frames;
    frames.length = 4;
    frames.loopMode = 1;
    frames.playbackSpeed = 2;
    frames.playbackSpeedType = 1;
    PackSequenceTrack track;
    track.model = "GMSpriteFramesTrack";
    // The three keys cover the length of 4 without a gap: image 0 over [0, 1), image 1 over [1, 3)
    // and image 2 over [3, 4). The middle one is longer, so that a head position and an image
    // index differ.
    track.keyframes = {FrameKey(0, 1, 0), FrameKey(1, 2, 1), FrameKey(3, 1, 2)};
    frames.tracks = {track};
    // The first list makes the sequences found by index; the second holds records that belong to
    // sprites. The returned positions are those of the sprite records, so sequences must be
    // written before the sprites that point to them.
    const std::vector<size_t> at = Pack_WriteSequences(file, {named, PackSequence{}}, {&frames});
    PackRoom room;
    room.name = "rm_a";
    // Only 1 names a sequence, as the file lists two (0 and 1); -1 and 7 lie on either side of the
    // range.
    room.sequences = {1, -1, 7};
    Pack_WriteRooms(file, {room});
    PackTextures textures;
    textures.groups.resize(1);
    textures.groups[0].name = "tg_a";
    Pack_WriteTextures(file, textures);
    PackSprite sprite;
    sprite.name = "spr_a";
    sprite.sequenceAt = at[0];
    PackSprite plain;
    plain.name = "spr_b";
    Pack_WriteSprites(file, {sprite, plain}, textures, general.majorVersion);
    ASSERT_TRUE(Load(file.Finish())) << Errors();

    // The sprite's own record is not counted here: it is reached through its sprite and has no
    // index in this list.
    EXPECT_EQ(Sequence_Count(), 2);
    EXPECT_EQ(Sequence_FindByName("seqIntro"), 0);
    EXPECT_TRUE(Sequence_Get(1)->m_fromGameData);

    const RoomLayers* layers = Room_LayersIfAny(Room_GetByIndex(0));
    ASSERT_NE(layers, nullptr);
    const CLayer* sequenceLayer = nullptr;
    for (const CLayer* layer = layers->first; layer; layer = layer->next)
        if (layer->name == "Sequence") sequenceLayer = layer;
    ASSERT_NE(sequenceLayer, nullptr);
    ASSERT_NE(sequenceLayer->first, nullptr);
    // The element holds the sequence's index in the list, here the unnamed second one.
    EXPECT_EQ(sequenceLayer->first->sequence.sequence, 1);
    EXPECT_EQ(sequenceLayer->first->next, nullptr) << "indices naming no sequence add nothing";

    AnimationSequenceServices& services = Animation_SequenceServices();
    SpriteSequenceFacts facts;
    ASSERT_TRUE(services.facts != nullptr && services.facts(0, &facts));
    EXPECT_EQ(facts.playbackSpeed, 2.0f);
    // The packed speed type 1 counts in frames of the game, not per second.
    EXPECT_FALSE(facts.perSecond);
    ASSERT_EQ(facts.frameKeyCount, 3);
    EXPECT_EQ(facts.frameKeys[1].position, 1.0f);
    EXPECT_EQ(facts.frameKeys[1].length, 2.0f);
    EXPECT_FALSE(services.facts(1, &facts)) << "a sprite without a sequence";
    // Head 2 lies in key 1, which starts at 1 and lasts 2: (2 - 1) / 2 = 0.5 of the way through,
    // so the frame is 1 + 0.5 = 1.5.
    EXPECT_FLOAT_EQ(services.frameAtHead(0, 2.0f), 1.5f);
    // The head starts one past the length of 4, so the loop takes it to 5 - 4 = 1. The negative
    // direction is there to show that looping leaves it alone, as a sequence that bounced would
    // have to turn it round.
    float head = 5.0f;
    float direction = -1.0f;
    EXPECT_FALSE(services.wrapHead(0, &head, &direction));
    EXPECT_EQ(head, 1.0f) << "the sprite's sequence loops";
    EXPECT_EQ(direction, -1.0f) << "a loop keeps its direction";

    // Freeing has to drop both stores, the indexed list and the sequences held for sprites.
    FreeGameData();
    EXPECT_EQ(Sequence_Count(), 0);
    EXPECT_EQ(SpriteSequence_Get(0), nullptr);
}

// A sprite's sequence record that does not read refuses the sprites with nothing kept.
TEST_F(SequenceChunk, ASpriteSequenceThatDoesNotReadFailsTheLoad)
{
    PackGeneral general = TestGeneral();
    general.roomOrder = {0};
    DataFileWriter file;
    Pack_WriteGeneralInfo(file, general);
    // Tracks nested deeper than the reader takes.
    PackSequenceTrack track;
    track.model = "GMGroupTrack";
    // Each turn wraps the track so far in a new outer group, so 64 turns around the innermost one
    // make 65 levels, one more than the reader's limit of 64.
    for (int i = 0; i < 64; ++i) {
        PackSequenceTrack outer;
        outer.model = "GMGroupTrack";
        outer.subTracks = {track};
        track = outer;
    }
    PackSequence broken;
    broken.tracks = {track};
    // The listed sequences are left empty, so the broken record can only be met by way of the
    // sprite.
    const std::vector<size_t> at = Pack_WriteSequences(file, {}, {&broken});
    PackRoom room;
    room.name = "rm_a";
    Pack_WriteRooms(file, {room});
    PackTextures textures;
    textures.groups.resize(1);
    textures.groups[0].name = "tg_a";
    Pack_WriteTextures(file, textures);
    PackSprite sprite;
    sprite.name = "spr_a";
    sprite.sequenceAt = at[0];
    Pack_WriteSprites(file, {sprite}, textures, general.majorVersion);
    EXPECT_FALSE(Load(file.Finish()));
    // The message is checked too, so that a load failing for some other reason does not pass the
    // test.
    EXPECT_NE(Errors().find("nest deeper than 64"), std::string::npos) << Errors();
    EXPECT_EQ(SpriteSequence_Get(0), nullptr);
}

} // namespace
