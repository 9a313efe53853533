// The animation curves chunk: curves described in game.json, packed and read back by the
// loader into the curve table, and damaged chunks refused whole.

#include "runner/data/AnimCurveLoad.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AnimCurveWriter.h"
#include "GameDescription.h"
#include "LoaderTestSupport.h"
#include "Pack.h"
#include "lib/AnimCurve.h"
#include "runner/shell/RuntimeReset.h"

namespace {

// Builds curve chunks by two routes and checks what the loader makes of them. One route writes a
// game.json into a per-test temporary folder, runs the description reader and packer over it, and
// loads the resulting image. The other writes the ACRV chunk by hand, so that it can hold counts
// and offsets that do not fit. Both end at the global curve table, which must hold the curves
// after a good load and nothing after a refused one.
class AnimCurveLoad : public LoaderTest {
protected:
    void TearDown() override
    {
        // The chunk tests create no folder; remove_all treats a missing path as nothing to do.
        std::filesystem::remove_all(m_folder);
        LoaderTest::TearDown();
    }

    // The image the packer makes of a game.json holding these curves.
    std::vector<uint8_t> Packed(const std::string& curves)
    {
        std::filesystem::create_directories(m_folder);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the description is read back.
        std::ofstream(m_folder / "game.json") << R"({"name": "curves", "animCurves": )" << curves << "}";
        PackGame game;
        std::string error;
        // An ASSERT cannot be used in a function that returns a value, so a refused description is
        // recorded as a failure and packing still goes ahead.
        EXPECT_TRUE(GameDescription_Load((m_folder / "game.json").string(), &game, &error)) << error;
        return Pack_Build(game, {});
    }

    // Named after the running test, so that tests run in parallel processes do not overwrite or
    // delete each other's game.json.
    const std::filesystem::path m_folder = std::filesystem::temp_directory_path() /
                                           ("acrv_" +
                                            std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
};

TEST_F(AnimCurveLoad, CurvesRoundTripFromTheGameDescription)
{
    ASSERT_TRUE(Load(Packed(R"([
        {"name": "walk", "channels": [
            {"name": "speed", "type": "linear", "points": [[0, 0, 0, 0, 0, 0], [1, 10, 0, 0, 0, 0]]},
            {"name": "bob", "type": "bezier", "iterations": 4,
             "points": [[0, 1, 0, 0, 0.25, 2], [1, 3, -0.25, -1, 0, 0]]}]},
        {"name": "fade", "channels": [{"type": "smooth", "points": []}]},
        {"name": "none"}])")))
        << Errors();
    // Asserted, since the lines below dereference the curves by index. Indices follow the order in
    // the JSON, so "none", the third entry, is 2.
    ASSERT_EQ(AnimCurve_Count(), 3);
    EXPECT_EQ(AnimCurve_LoadedCount(), 3);
    EXPECT_EQ(AnimCurve_FindByName("walk"), 0) << "the game's walk curve is index 0";
    EXPECT_EQ(AnimCurve_FindByName("none"), 2);

    const CAnimCurve* walk = AnimCurve_Get(0);
    EXPECT_TRUE(walk->m_fromGameData);
    ASSERT_EQ(walk->Channels().size(), 2u);
    CAnimCurveChannel* speed = walk->Channels()[0];
    EXPECT_EQ(speed->m_name, "speed");
    EXPECT_EQ(speed->m_type, uint32_t(ANIMCURVE_LINEAR));
    EXPECT_EQ(speed->m_iterations, 16) << "the default";
    // Halfway between the points (0, 0) and (1, 10) a linear channel gives 5.
    EXPECT_EQ(AnimCurveChannel_Evaluate(speed, 0.5f), 5);
    const CAnimCurveChannel* bob = walk->Channels()[1];
    EXPECT_EQ(bob->m_type, uint32_t(ANIMCURVE_BEZIER));
    EXPECT_EQ(bob->m_iterations, 4);
    ASSERT_EQ(bob->Points().size(), 2u);
    // A point's six numbers are x, y, in x, in y, out x, out y: [0, 1, 0, 0, 0.25, 2] leaves the
    // first point by (0.25, 2). Quarters are exact in a float, so plain equality holds.
    const CCurvePoint& first = *bob->Points()[0];
    EXPECT_EQ(first.m_outX, 0.25f);
    EXPECT_EQ(first.m_outY, 2);
    EXPECT_EQ(bob->Points()[1]->m_inX, -0.25f);
    EXPECT_EQ(bob->Points()[1]->m_inY, -1);
    EXPECT_EQ(AnimCurve_Get(1)->Channels()[0]->m_type, uint32_t(ANIMCURVE_SMOOTH));
    // A curve without a "channels" key is accepted and has none.
    EXPECT_TRUE(AnimCurve_Get(2)->Channels().empty());

    // The run's reset empties the table.
    Runtime_Reset();
    EXPECT_EQ(AnimCurve_Count(), 0);
}

TEST_F(AnimCurveLoad, TheDescriptionRefusesWhatItCannotPack)
{
    std::filesystem::create_directories(m_folder);
    const char* const cases[] = {
        R"([{"channels": []}])",                                     // no name
        R"([{"name": "c", "channels": [{"type": "spline"}]}])",      // no such type
        R"([{"name": "c", "channels": [{"points": [[0, 1, 2]]}]}])", // five numbers short
        R"([{"name": "c", "channels": [{"iterations": -1}]}])",      // no samples
        R"([{"name": "c", "colour": 3}])",                           // unknown key
    };
    for (const char* curves : cases) {
        SCOPED_TRACE(curves);
        // Opening the stream truncates the file, so each case replaces the one before.
        std::ofstream(m_folder / "game.json") << R"({"name": "curves", "animCurves": )" << curves << "}";
        PackGame game;
        std::string error;
        EXPECT_FALSE(GameDescription_Load((m_folder / "game.json").string(), &game, &error));
        // Each case holds a single curve, so the message has to place the fault at index 0.
        EXPECT_NE(error.find("animCurves[0]"), std::string::npos) << error;
    }
}

// 256 short of 2^32, so far beyond the few bytes these chunks hold.
constexpr uint32_t kBeyond = 0xFFFFFF00u;

TEST_F(AnimCurveLoad, DamagedChunksAreRefusedWhole)
{
    using Body = void (*)(ChunkWriter&);
    // Each body writes a chunk's whole payload, and error is a part of the message expected for
    // it.
    const struct {
        const char* name;
        const char* error;
        Body body;
    } cases[] = {
        {"more curves than the chunk holds", "a count of 1000",
         [](ChunkWriter& c) {
             c.U32(1);
             // Nothing follows the count, so there is no room for even one of the 1000 offsets.
             c.I32(1000);
         }},
        {"an offset of 0", "curve 0 has no record",
         [](ChunkWriter& c) {
             c.U32(1);
             c.I32(1);
             c.U32(0);
         }},
        {"a record past the chunk", "lies outside the chunk",
         [](ChunkWriter& c) {
             c.U32(1);
             c.I32(1);
             c.U32(kBeyond);
         }},
        {"more channels than the chunk holds", "curve 0: a count of 3",
         [](ChunkWriter& c) {
             c.U32(1);
             c.I32(1);
             // The leading 1, the curve count and this offset take four bytes each, so the curve's
             // record starts at byte 12.
             c.OffsetOfHere(12);
             c.U32(0);
             c.U32(0);
             // Three channels are claimed and the chunk ends here.
             c.I32(3);
         }},
        {"a negative point count", "a negative point count",
         [](ChunkWriter& c) {
             c.U32(1);
             c.I32(1);
             c.OffsetOfHere(12);
             c.U32(0);
             c.U32(0);
             c.I32(1);
             c.U32(0);
             c.U32(0);
             c.U32(16);
             c.I32(-2);
         }},
        {"points past the chunk", "curve 0: a count of 2",
         [](ChunkWriter& c) {
             c.U32(1);
             c.I32(1);
             c.OffsetOfHere(12);
             c.U32(0);
             c.U32(0);
             c.I32(1);
             c.U32(0);
             c.U32(0);
             c.U32(16);
             c.I32(2);
             // Room for one point of six four-byte numbers; the two claimed need 48 bytes.
             c.Zeros(24);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataFileWriter file;
        Pack_WriteGeneralInfo(file, TestGeneral());
        c.body(file.Chunk("ACRV"));
        // Remembers where the error text ends, so that only what this load adds is examined.
        const size_t before = Errors().size();
        EXPECT_FALSE(Load(file.Finish()));
        const std::string error = Errors().substr(before);
        // rfind from position 0 can match only at the start, so the chunk's refusal must be the
        // first thing this load reports.
        EXPECT_EQ(error.rfind("Data file chunk ACRV is malformed: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(AnimCurve_Count(), 0);
        StartAnotherPass();
    }
}

} // namespace
