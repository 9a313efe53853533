/*
 * Builds data files in memory, loads them through the fixture and checks what reaches the general
 * information, the string table and the chunk lists. Most tests start from a valid image and
 * change one thing: a field, a tag, a length or the format version. A load has a header pass,
 * which reads the general information, and a main pass over the chunks; several tests tell the two
 * apart by what is left after a failure. Loaded data is global, so loops that load repeatedly free
 * it after each round.
 */
#include "runner/data/GameData.h"
#include "runner/shell/GameLoad.h"

#include <gtest/gtest.h>

#include <cstring>

#include "LoaderTestSupport.h"
#include "core/Error.h"
#include "runner/data/ChunkLists.h"
#include "runner/builtins/RoomBuiltins.h"
#include "runner/data/StringTable.h"

namespace {

class GameData : public LoaderTest {};

// Overwrites four bytes in the machine's own byte order. The caller must make sure that at + 4
// lies within the image.
void PutU32(std::vector<uint8_t>& image, size_t at, uint32_t value)
{
    std::memcpy(&image[at], &value, 4);
}

TEST_F(GameData, GeneralInformationRoundTrips)
{
    PackGeneral input = TestGeneral();
    input.debugDisabled = 0;
    input.configName = "Release";
    input.lastInstanceId = 100123;
    input.lastTileId = 10000456;
    input.windowWidth = 640;
    input.windowHeight = 360;
    input.flags = GENERAL_FLAG_FULLSCREEN | GENERAL_FLAG_RESIZABLE;
    // Every byte differs, so a truncated value or swapped halves would show.
    input.buildValue = 0x0102030405060708ull;
    input.featureMask = 0x4;
    input.gameSpeed = 30.0f;
    ASSERT_TRUE(Load(ImageWithGeneral(input)));

    const GeneralInfo& info = g_GeneralInfo;
    EXPECT_EQ(info.debugDisabled, 0);
    EXPECT_EQ(info.formatVersion, PACK_FORMAT_VERSION);
    EXPECT_TRUE(info.NewCodeFormat());
    EXPECT_STREQ(info.configName, "Release");
    EXPECT_EQ(info.lastInstanceId, 100123u);
    EXPECT_EQ(info.lastTileId, 10000456u);
    EXPECT_EQ(info.gameId, 4242u);
    EXPECT_STREQ(info.gameName, "lanes");
    EXPECT_EQ(info.majorVersion, 2);
    EXPECT_EQ(info.windowWidth, 640u);
    EXPECT_EQ(info.windowHeight, 360u);
    EXPECT_EQ(info.flags, GENERAL_FLAG_FULLSCREEN | GENERAL_FLAG_RESIZABLE);
    EXPECT_EQ(info.buildValue, 0x0102030405060708ull);
    EXPECT_STREQ(info.displayName, "Lane Defence");
    EXPECT_EQ(info.featureMask, 0x4u);
    EXPECT_EQ(info.roomOrder, (std::vector<uint32_t>{2, 0, 1}));
    EXPECT_TRUE(info.hasGameSpeed);
    EXPECT_EQ(info.gameSpeed, 30.0f);
}

TEST_F(GameData, FieldsFollowTheFormatVersion)
{
    // In these cases the display name is present from format 10 and the feature mask from 12. The
    // game speed needs both format 14 and major version 2: format 14 with major 1 has none.
    const struct {
        uint8_t format;
        int32_t major;
        bool displayName;
        bool featureMask;
        bool roomOrder;
        bool gameSpeed;
    } cases[] = {
        // Every format keeps a room order: the older ones after their last field.
        {9, 2, false, false, true, false}, {10, 2, true, false, true, false}, {12, 2, true, true, true, false},
        {13, 2, true, true, true, false},  {14, 2, true, true, true, true},   {14, 1, true, true, true, false},
        {15, 2, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << int(c.format) << ", major " << c.major);
        PackGeneral input = TestGeneral();
        input.formatVersion = c.format;
        input.majorVersion = c.major;
        input.featureMask = 0x10;
        ASSERT_TRUE(Load(ImageWithGeneral(input)));
        EXPECT_EQ(g_GeneralInfo.displayName != nullptr, c.displayName);
        // Without the field the mask has all bits set, so a file that says nothing about features
        // reads as having every one rather than none.
        EXPECT_EQ(g_GeneralInfo.featureMask, c.featureMask ? 0x10u : ~uint64_t(0));
        EXPECT_EQ(g_GeneralInfo.roomOrder.size(), c.roomOrder ? 3u : 0u);
        EXPECT_EQ(g_GeneralInfo.hasGameSpeed, c.gameSpeed);
        // Frees the loaded data so that a field missing from the next format cannot appear to be
        // present through an old value.
        FreeGameData();
    }
}

TEST_F(GameData, DefaultsForTextsThatAreNotGiven)
{
    PackGeneral input = TestGeneral();
    // Leaves the name out altogether, which is different from giving an empty text.
    input.configName.reset();
    ASSERT_TRUE(Load(ImageWithGeneral(input)));
    EXPECT_STREQ(g_GeneralInfo.configName, "Default");
}

TEST_F(GameData, InAWindowClearsTheFullscreenFlag)
{
    PackGeneral input = TestGeneral();
    // The second flag shows that only the fullscreen bit is cleared, and that the remaining flag
    // also reaches the switches.
    input.flags = GENERAL_FLAG_FULLSCREEN | GENERAL_FLAG_NO_DLL_CALLS;
    g_Switches.inAWindow = true;
    ASSERT_TRUE(Load(ImageWithGeneral(input)));
    EXPECT_EQ(g_GeneralInfo.flags, GENERAL_FLAG_NO_DLL_CALLS);
    EXPECT_TRUE(g_Switches.noDllCalls);
}

TEST_F(GameData, StringTableRoundTrips)
{
    DataFileWriter file;
    Pack_WriteGeneralInfo(file, TestGeneral());
    Pack_WriteFeatures(file, {"lanes", "", "extra text"});
    ASSERT_TRUE(Load(file.Finish()));
    // First use orders the table: the general information's texts come first.
    ASSERT_EQ(StringTable_Count(), 4);
    EXPECT_STREQ(StringTable_Get(0), "lanes");
    EXPECT_STREQ(StringTable_Get(1), "Lane Defence");
    EXPECT_STREQ(StringTable_Get(2), "");
    EXPECT_STREQ(StringTable_Get(3), "extra text");
    EXPECT_EQ(StringTable_Length(3), 10u);
    // An index equal to the count is already out of range and gives null.
    EXPECT_EQ(StringTable_Get(4), nullptr);
    ASSERT_EQ(ChunkLists_Features().size(), 3u);
    EXPECT_STREQ(ChunkLists_Features()[0], "lanes");
    EXPECT_STREQ(ChunkLists_Features()[2], "extra text");
}

TEST_F(GameData, CodeListsRoundTrip)
{
    DataFileWriter file;
    Pack_WriteGeneralInfo(file, TestGeneral());
    Pack_WriteGlobalScripts(file, {4, 7});
    Pack_WriteGameEndScripts(file, {9});
    ASSERT_TRUE(Load(file.Finish()));
    EXPECT_EQ(ChunkLists_GlobalScripts(), (std::vector<int32_t>{4, 7}));
    EXPECT_EQ(ChunkLists_GameEndScripts(), (std::vector<int32_t>{9}));
    EXPECT_EQ(GameEnd_CodeList(), (std::vector<int32_t>{9})); // handed to the game's end
}

TEST_F(GameData, AnUnknownTagFailsTheLoadOnceTheWalkIsDone)
{
    DataFileWriter file;
    Pack_WriteGeneralInfo(file, TestGeneral());
    // The chunk has content, which is what makes its unknown tag an error. The features are
    // written after it so that the test can see whether the walk continued.
    file.Chunk("ZZZZ").U32(1);
    Pack_WriteFeatures(file, {"after"});
    EXPECT_FALSE(Load(file.Finish()));
    EXPECT_NE(Debug().find("unknown Chunk ZZZZ:"), std::string::npos) << Debug();
    // The walk went on past it.
    ASSERT_EQ(ChunkLists_Features().size(), 1u);
}

TEST_F(GameData, AnEmptyChunkIsSkippedWhateverItsTag)
{
    DataFileWriter file;
    Pack_WriteGeneralInfo(file, TestGeneral());
    file.Chunk("ZZZZ");
    file.Chunk("GEN7");
    // A second general information chunk does no harm either when it is empty: its content is
    // never parsed.
    file.Chunk("GEN8");
    EXPECT_TRUE(Load(file.Finish()));
}

TEST_F(GameData, OlderGeneralTagsAreUnknownToTheMainPass)
{
    DataFileWriter file;
    PackGeneral input = TestGeneral();
    Pack_WriteGeneralInfo(file, input);
    std::vector<uint8_t> image = file.Finish();
    // The image starts with a four-byte magic and a four-byte size, so the first chunk's tag is at
    // offset 8 and its length at 12.
    std::memcpy(&image[8], "GENL", 4);
    EXPECT_FALSE(Load(image));
    EXPECT_STREQ(g_GeneralInfo.gameName, "lanes"); // the header pass understood it
}

// Every container fault is a load failure that says what is wrong with the file; none is raised
// as an error of the game's code, which has not started.
TEST_F(GameData, AContainerThatIsNotSoundFailsTheLoad)
{
    // Each case spoils its own copy of this image. The size word at offset 4 must equal the file's
    // size less 8, so size - 9 is one too small. A chunk length of 0xFFFFFFF8 added to the
    // content's offset of 16 gives 8 in 32 bits, which would look like a position inside the file.
    const std::vector<uint8_t> good = ImageWithGeneral();
    struct Case {
        const char* name;
        void (*spoil)(std::vector<uint8_t>& image);
        const char* error;
    };
    const Case cases[] = {
        {"size word too small", [](std::vector<uint8_t>& i) { PutU32(i, 4, uint32_t(i.size() - 9)); },
         "unexpected size"},
        {"size word too large", [](std::vector<uint8_t>& i) { PutU32(i, 4, uint32_t(i.size())); }, "unexpected size"},
        {"too short for a header", [](std::vector<uint8_t>& i) { i.resize(6); }, "unexpected size"},
        {"chunk length passes the end", [](std::vector<uint8_t>& i) { PutU32(i, 12, uint32_t(i.size())); },
         "passes the end of the file"},
        {"chunk length wraps", [](std::vector<uint8_t>& i) { PutU32(i, 12, 0xFFFFFFF8u); },
         "passes the end of the file"},
        {"half a chunk header at the end",
         [](std::vector<uint8_t>& i) {
             i.insert(i.end(), {'A', 'B', 'C', 'D'});
             // Corrects the size word for the four added bytes, so the size check passes and the
             // chunk walk is what meets a tag without a length.
             PutU32(i, 4, uint32_t(i.size() - 8));
         },
         "passes the end of the file"},
        {"not a data file", [](std::vector<uint8_t>& i) { std::memcpy(&i[0], "JUNK", 4); }, "not a data file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> image = good;
        c.spoil(image);
        // The error text accumulates over the cases, so only what this load appends is examined.
        const size_t before = Errors().size();
        EXPECT_FALSE(Load(image));
        const std::string said = Errors().substr(before);
        EXPECT_EQ(said.rfind("Data file error: ", 0), 0u) << said;
        EXPECT_NE(said.find(c.error), std::string::npos) << said;
        // The main pass never reports success for it, even when called on its own.
        EXPECT_FALSE(LoadGameData());
        FreeGameData();
    }
}

TEST_F(GameData, AFileWithoutGeneralInformationIsNoGame)
{
    DataFileWriter file;
    Pack_WriteFeatures(file, {"only this"});
    EXPECT_FALSE(Load(file.Finish()));
    EXPECT_NE(Errors().find("no general information"), std::string::npos) << Errors();
}

TEST_F(GameData, TheFormMagicIsAlsoAcceptedReversed)
{
    std::vector<uint8_t> image = ImageWithGeneral();
    // Only the magic is reversed; the sizes and chunk tags keep their usual form.
    std::memcpy(&image[0], "MROF", 4);
    EXPECT_TRUE(Load(image));
}

TEST_F(GameData, AMalformedChunkFailsTheLoadAndAppliesNothing)
{
    DataFileWriter file;
    Pack_WriteGeneralInfo(file, TestGeneral());
    Pack_WriteGlobalScripts(file, {1, 2});
    ChunkWriter& features = file.Chunk("FEAT");
    // The count promises two texts and the first offset is out of bounds. The whole chunk is
    // refused, so the list stays empty instead of holding a partial result.
    features.U32(2);
    features.U32(0x7FFFFFF0); // a text far outside the file
    features.U32(0);
    EXPECT_FALSE(Load(file.Finish()));
    EXPECT_NE(Errors().find("Data file chunk FEAT is malformed"), std::string::npos) << Errors();
    EXPECT_TRUE(ChunkLists_Features().empty());
}

TEST_F(GameData, ShortChunksAreMalformed)
{
    for (const char* tag : {"GEN8", "OPTN", "SCPT", "GLOB", "FEAT", "FUNC", "STRG"}) {
        SCOPED_TRACE(tag);
        DataFileWriter file;
        // The other tags need valid general information in front, so that the failure is due to
        // the short chunk. For GEN8 the one-byte chunk must be the only one.
        if (std::strcmp(tag, "GEN8") != 0) Pack_WriteGeneralInfo(file, TestGeneral());
        file.Chunk(tag).U8(1);
        EXPECT_FALSE(Load(file.Finish()));
        FreeGameData();
    }
}

TEST_F(GameData, PathsBesideTheDataFile)
{
    EXPECT_EQ(GameData_IniPathFor("/opt/game/game.dat"), "/opt/game/options.ini");
    // A backslash counts as a separator and comes out as a forward slash.
    EXPECT_EQ(GameData_IniPathFor("dir\\game.dat"), "dir/options.ini");
    EXPECT_EQ(GameData_IniPathFor("game.dat"), ""); // a bare name is not looked beside
    EXPECT_EQ(GameData_DebugPath("/opt/game/game.dat"), "/opt/game/game.ptdebug");
    // Only a dot in the last part of the path starts an extension. The one in "my.games" is left
    // alone, and the new extension is appended to "game".
    EXPECT_EQ(GameData_DebugPath("/opt/my.games/game"), "/opt/my.games/game.ptdebug");
}

} // namespace
