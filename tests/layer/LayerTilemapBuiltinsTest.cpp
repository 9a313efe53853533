// The tilemap built-ins and the tile words as scripts call them: cells in and out of range, room
// positions to cells, masks, resizing, refused sizes, the exact messages, and a tile set read
// from a packed BGND chunk.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "CameraTestSupport.h"
#include "DataFileWriter.h"
#include "TilesetWriter.h"
#include "core/Console.h"
#include "layer/Layer.h"
#include "runner/data/Container.h"
#include "runner/data/format/ContainerFormat.h"
#include "sprite/Background.h"

namespace {

// Fixture shared by the tests below. Layers, tile sets and the global tile mask outlive a single
// test, so they are put back to a known state here, and a test that needs tile sets has to load
// them itself.
class LayerTilemaps : public CameraTest {
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        Layers_Reset();
        Background_Shutdown();
        Layer_SetGlobalTileMask(kTilemapDefaultMask);
    }
    void TearDown() override
    {
        // Layers and tile sets are dropped before the base fixture tears down, the reverse of the
        // order in SetUp.
        Layers_Reset();
        Background_Shutdown();
        CameraTest::TearDown();
    }

    // Tile set 0: 16 x 16 tiles, 5 of them, no image; then any further sets.
    void LoadTileset(std::vector<PackTileset> more = {})
    {
        PackTileset set;
        set.name = "ts_lane";
        set.tiles = BackgroundTilesRecord{16, 16, 0, 0, 4, 1, 5, 0};
        set.tileIds = {0, 1, 2, 3, 4};
        // Going in at the front gives ts_lane index 0, and sets passed by the caller follow from
        // index 1.
        more.insert(more.begin(), set);
        DataFileWriter file;
        Pack_WriteTilesets(file, more, PackTextures{}, 2);
        m_image = file.Finish();
        const DataImage image{m_image.data(), m_image.size()};
        std::vector<ChunkHeader> chunks;
        std::string error;
        ASSERT_TRUE(Container_List(image, &chunks, &error)) << error;
        for (const ChunkHeader& chunk : chunks) {
            if (chunk.tag != Chunk_Tag(CHUNK_BGND)) continue;
            DataReader reader = Container_ChunkReader(image, chunk);
            ASSERT_TRUE(BGND_Load(reader, 2)) << reader.Error();
        }
        // Catches a pack without a BGND chunk, for which the loop would end with nothing loaded
        // and no error.
        ASSERT_NE(Background_Get(0), nullptr);
    }

    // A layer at x 5 and a map on it at x 10.
    double MakeMap(int32_t width, int32_t height, int32_t tileset = 0)
    {
        const double layer = Number(Call("layer_create", {R(0), TV::String("lane")}));
        Call("layer_x", {R(layer), R(5)});
        return Number(Call("layer_tilemap_create", {R(layer), R(10), R(0), R(tileset), R(width), R(height)}));
    }

    // Runs a built-in and returns what it wrote to the debug console, for problems that are
    // reported there instead of raised. The call's own result is dropped. The console is declared
    // before the redirect so that it is destroyed after it.
    std::string Debug(const char* name, std::initializer_list<TV> args)
    {
        TErrStreamConsole console;
        ConsoleRedirect redirect(g_DebugConsole, &console);
        Call(name, args);
        return console.GetText();
    }

    // Owns the packed bytes. The DataImage in LoadTileset points into this buffer, so it has to
    // stay unchanged while that view is read.
    std::vector<uint8_t> m_image;
};

TEST_F(LayerTilemaps, TileWords)
{
    // One call and its numeric result. A failure prints args[0], so args must hold at least one
    // value.
    struct Case {
        const char* name;
        std::vector<double> args;
        double expected;
    };
    // Mirror is bit 28, flip bit 29 and rotate bit 30. Emptying a tile clears the index and keeps
    // the flags: 0x30000005 becomes 0x30000000. With bit 31 set the result comes back as a signed
    // 32-bit number, hence -2147483648. A flag argument counts as true above 0.5, not at it.
    // Setting index 524288, which is bit 19, stores it whole, yet reading the index back gives 0.
    const Case cases[] = {
        {"tile_get_index", {2147483648.0}, 0},
        {"tile_set_empty", {2147483648.0}, -2147483648.0},
        {"tile_set_mirror", {0, 1}, 268435456},
        {"tile_get_empty", {268435456}, 1},
        {"tile_set_empty", {double(0x30000005)}, double(0x30000000)},
        {"tile_set_flip", {0, 0.5}, 0},
        {"tile_set_flip", {0, 0.6}, double(0x20000000)},
        {"tile_set_index", {double(0x10000003), 7}, double(0x10000007)},
        {"tile_set_index", {0, 524288}, 524288},
        {"tile_get_index", {524288}, 0},
        {"tile_get_mirror", {double(0x10000000)}, 1},
        {"tile_get_flip", {double(0x20000000)}, 1},
        {"tile_get_rotate", {double(0x40000000)}, 1},
        {"tile_set_rotate", {double(0x40000001), 0}, 1},
    };
    for (const Case& c : cases) {
        std::vector<TV> args;
        for (double a : c.args) args.push_back(R(a));
        EXPECT_EQ(Number(CallBuiltinByName(c.name, args)), c.expected) << c.name << " " << c.args[0];
    }
    // The first two messages carry a tilemap_ prefix that the called names lack, while the third
    // repeats its name unchanged. The text is compared exactly.
    EXPECT_EQ(Raised("tile_get_index"), "tilemap_tile_get_index() - wrong number of arguments");
    EXPECT_EQ(Raised("tile_get_rotate"), "tilemap_tile_get_rotate() - wrong number of arguments");
    EXPECT_EQ(Raised("tile_set_index", {R(1)}), "tile_set_index() - wrong number of arguments");
}

TEST_F(LayerTilemaps, CellsInAndOutOfRangeAndBitThirtyOne)
{
    const double map = MakeMap(3, 2, 7); // no such tile set: any word is stored
    EXPECT_EQ(Number(Call("tilemap_get_width", {R(map)})), 3);
    // Fills row by row with 100 to 105, so i = 5 lands in column 2, row 1.
    for (int i = 0; i < 6; ++i) Call("tilemap_set", {R(map), R(100 + i), R(i % 3), R(i / 3)});
    EXPECT_EQ(Number(Call("tilemap_get", {R(map), R(2), R(1)})), 105);
    // Each axis needs its own range test: in a 3-wide map, column 3 of row 0 has the same flat
    // index as column 0 of row 1, which holds 103.
    for (auto [x, y] : {std::pair{3, 0}, {-1, 0}, {0, 2}})
        EXPECT_EQ(Number(Call("tilemap_get", {R(map), R(x), R(y)})), -1) << x << "," << y;
    EXPECT_EQ(Call("tilemap_set", {R(map), R(1), R(3), R(0)}).get()->Kind(), VALUE_BOOL);
    // A stored word with bit 31 set reads back as positive 2147483648, unlike the signed result of
    // tile_set_empty.
    Call("tilemap_clear", {R(map), R(2147483648.0)});
    EXPECT_EQ(Number(Call("tilemap_get", {R(map), R(0), R(0)})), 2147483648.0);
    EXPECT_EQ(Number(Call("tilemap_get_mask", {R(map)})), double(kTilemapDefaultMask));
    EXPECT_EQ(Number(Call("tilemap_get_global_mask", {R(1), R(2)})), double(kTilemapDefaultMask));
}

TEST_F(LayerTilemaps, RoomPositionsToCells)
{
    LoadTileset();
    const double map = MakeMap(4, 2);
    struct Case {
        double x;
        double expected;
    };
    // The map covers room x from 15 up to, but not including, 79. 30.9 is 15.9 into the map, still
    // column 0, and 31 is exactly 16 in, column 1. 14.9 is -0.1 in, which plain truncation would
    // turn into column 0. NaN and the infinities have no integer value, so they must be caught
    // before any conversion.
    for (const Case& c : {Case{15, 0},
                          {30.9, 0},
                          {31, 1},
                          {14.9, -1},
                          {15 + 16 * 4, -1},
                          {std::numeric_limits<double>::quiet_NaN(), -1},
                          {INFINITY, -1},
                          {-INFINITY, -1}})
        EXPECT_EQ(Number(Call("tilemap_get_cell_x_at_pixel", {R(map), R(c.x), R(3)})), c.expected) << c.x;
    // The column query checks y as well: x 20 alone would give column 0.
    EXPECT_EQ(Number(Call("tilemap_get_cell_x_at_pixel", {R(map), R(20), R(-1)})), -1) << "above the map";
    EXPECT_EQ(Number(Call("tilemap_get_cell_y_at_pixel", {R(map), R(20), R(17)})), 1);
    // (31, 17) is 16 right and 17 down from the map's corner, so cell (1, 1). Tile 4 is the last
    // of the five.
    EXPECT_TRUE(Call("tilemap_set_at_pixel", {R(map), R(4), R(31), R(17)}).get()->AsBool());
    EXPECT_EQ(Number(Call("tilemap_get", {R(map), R(1), R(1)})), 4);
    EXPECT_EQ(Number(Call("tilemap_get_at_pixel", {R(map), R(31), R(17)})), 4);
    EXPECT_EQ(Number(Call("tilemap_get_tile_width", {R(map)})), 16);
}

// Maps on tile sets of different, non-square tile sizes asked in turn: each answer follows its own
// map's tiles, whichever map was asked before.
TEST_F(LayerTilemaps, PositionsFollowEachMapsTileSizeWhenAskedInTurn)
{
    PackTileset tall;
    tall.name = "ts_tall";
    tall.tiles = BackgroundTilesRecord{24, 10, 0, 0, 2, 1, 2, 0};
    tall.tileIds = {0, 1};
    LoadTileset({tall});
    const double square = MakeMap(8, 8), other = MakeMap(8, 8, 1); // both start at room x 15
    struct Case {
        double map;
        double x, y;
        double column, row;
    };
    // A tile size carried over from the previous map would show. For the second case, 71.5 / 24
    // gives column 2, where 16-wide tiles would give 4, and 35 / 10 gives row 3, where 16-high
    // tiles would give 2. At y 79.9 the tall map is in its last row, 7, and the square one in row
    // 4.
    for (const Case& c : {Case{square, 15 + 16 * 2 + 15.5, 35, 2, 2},
                          {other, 15 + 24 * 2 + 23.5, 35, 2, 3},
                          {square, 15 + 24, 9.5, 1, 0},
                          {other, 15 + 24, 10, 1, 1},
                          {other, 15 + 23.9, 79.9, 0, 7},
                          {square, 15 + 16 * 7 + 15.9, 79.9, 7, 4},
                          {other, 15 + 24 * 7 + 23.9, 0, 7, 0}}) {
        EXPECT_EQ(Number(Call("tilemap_get_cell_x_at_pixel", {R(c.map), R(c.x), R(c.y)})), c.column) << c.x;
        EXPECT_EQ(Number(Call("tilemap_get_cell_y_at_pixel", {R(c.map), R(c.x), R(c.y)})), c.row) << c.y;
    }
    // 72 / 24 and 45 / 10 give cell (3, 4).
    EXPECT_TRUE(Call("tilemap_set_at_pixel", {R(other), R(1), R(15 + 24 * 3), R(45)}).get()->AsBool());
    EXPECT_EQ(Number(Call("tilemap_get", {R(other), R(3), R(4)})), 1);
    EXPECT_EQ(Number(Call("tilemap_get_at_pixel", {R(square), R(15 + 16 * 3), R(45)})), 0);
    EXPECT_EQ(Number(Call("tilemap_get_at_pixel", {R(other), R(15 + 24 * 3), R(45)})), 1);
}

TEST_F(LayerTilemaps, TheIndexTestGoesThroughBothMasks)
{
    LoadTileset();
    const double map = MakeMap(2, 2);
    // Five tiles make 0 to 4 the valid indices, so 5 is refused and the cell keeps its 0.
    EXPECT_EQ(Debug("tilemap_set", {R(map), R(5), R(0), R(0)}), "tilemap_set() - tile index outside tile set size\n");
    EXPECT_EQ(Number(Call("tilemap_get", {R(map), R(0), R(0)})), 0);
    // With bit 18 out of the map's mask, 262147 is tested as 3 and passes, but the word goes into
    // the cell whole.
    Call("tilemap_set_mask", {R(map), R(double(kTilemapDefaultMask & ~(1u << 18)))});
    EXPECT_TRUE(Call("tilemap_set", {R(map), R((1 << 18) + 3), R(0), R(0)}).get()->AsBool());
    EXPECT_EQ(Number(Call("tilemap_get", {R(map), R(0), R(0)})), (1 << 18) + 3) << "stored unmasked";
    EXPECT_EQ(Debug("tilemap_set_at_pixel", {R(map), R(6), R(15), R(3)}),
              "tilemap_set_at_pixel() - tile index outside tile set count\n");
    // No set 9 is loaded. Finding a cell from a room position needs the tile size, so this raises
    // an error, whereas tilemap_set with a missing set stores the word.
    Call("tilemap_tileset", {R(map), R(9)});
    EXPECT_EQ(Raised("tilemap_set_at_pixel", {R(map), R(1), R(15), R(0)}),
              "tilemap_set_at_pixel() - could not find tileset for this map\n");
    EXPECT_EQ(Raised("tilemap_get_tile_height", {R(map)}),
              "tilemap_get_tile_height() - could not find tileset for this map");
}

TEST_F(LayerTilemaps, ResizingKeepsCellsAndRefusesBadSizes)
{
    const double map = MakeMap(4, 3, -1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) Call("tilemap_set", {R(map), R(1 + x + 10 * y), R(x), R(y)});
    // Narrowing drops columns 2 and 3 for good, and widening again fills them with 0. Kept cells
    // must stay at their own column and row: merely cutting and padding a flat row-by-row array
    // would leave 0 at (0, 2) instead of 21.
    Call("tilemap_set_width", {R(map), R(2)});
    Call("tilemap_set_width", {R(map), R(4)});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Number(Call("tilemap_get", {R(map), R(x), R(y)})), x < 2 ? 1 + x + 10 * y : 0) << x << "," << y;
    EXPECT_EQ(Raised("tilemap_set_height", {R(map), R(-1)}), "tilemap_set_height() - invalid tilemap size");
    EXPECT_EQ(Raised("tilemap_set_height", {R(map), R(4194305)}), "tilemap_set_height() - invalid tilemap size");
    EXPECT_EQ(Number(Call("tilemap_get_height", {R(map)})), 3) << "a refused size changes nothing";
    // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits, so a check on a 32-bit product would let
    // it through.
    EXPECT_EQ(Raised("layer_tilemap_create", {TV::String("lane"), R(0), R(0), R(0), R(65536), R(65536)}),
              "layer_tilemap_create() - invalid tilemap size");

    // One zero dimension is enough to leave no cells. Writing reports 0 by 0 on the debug console
    // although the height asked for was 5, and reading raises an error.
    const double empty = MakeMap(0, 5, -1);
    EXPECT_EQ(Debug("tilemap_set", {R(empty), R(1), R(0), R(0)}),
              "tilemap_set() - tilemap is 0 by 0, not setting anything\n");
    EXPECT_EQ(Raised("tilemap_get", {R(empty), R(0), R(0)}), "tilemap_get() - tilemap element corrupted");
    const double none = MakeMap(0, 0, -1);
    // Width 0 leaves an empty map at height 0, but a positive width gives it one row, so that the
    // new cells exist and read 0.
    Call("tilemap_set_width", {R(none), R(0)});
    EXPECT_EQ(Number(Call("tilemap_get_height", {R(none)})), 0);
    Call("tilemap_set_width", {R(none), R(2)});
    EXPECT_EQ(Number(Call("tilemap_get_height", {R(none)})), 1);
    EXPECT_EQ(Number(Call("tilemap_get", {R(none), R(1), R(0)})), 0);
}

TEST_F(LayerTilemaps, FindingTilemapsAndMessages)
{
    const double map = MakeMap(2, 2, -1);
    const double layer = Number(Call("layer_get_id", {TV::String("lane")}));
    EXPECT_EQ(Number(Call("layer_tilemap_exists", {R(layer), R(map)})), 1);
    const double other = Number(Call("layer_create", {R(1), TV::String("other")}));
    EXPECT_EQ(Number(Call("layer_tilemap_exists", {R(other), R(map)})), 0);
    EXPECT_EQ(Number(Call("layer_tilemap_get_id", {R(layer)})), -1) << "the map has no name";
    // The name is set directly on the room element. Layer name, map name and query differ in
    // letter case, so the lookup has to ignore case.
    Room_FindElement(Run_Room, int32_t(map))->name = "LANE";
    EXPECT_EQ(Number(Call("layer_tilemap_get_id", {TV::String("Lane")})), map);
    EXPECT_EQ(Debug("layer_tilemap_get_id", {TV::String("nowhere")}),
              "layer_tilemap_get_id() - specified tilemap not found\n");
    // An unknown map id goes to the debug console, while a wrong argument count is raised. Some
    // messages end in a newline and others don't, and the comparisons depend on it.
    EXPECT_EQ(Debug("tilemap_get", {R(12345), R(0), R(0)}), "tilemap_get() - couldn't find specified tilemap\n");
    EXPECT_EQ(Debug("draw_tile", {R(40), R(1), R(0), R(0), R(0)}), "draw_tile() - couldn't find specified tilemap\n");
    EXPECT_EQ(Raised("tilemap_set", {R(map)}), "tilemap_set() - wrong number of arguments\n");
    EXPECT_EQ(Raised("tilemap_get", {R(map)}), "tilemap_get() - wrong number of arguments");
    EXPECT_EQ(Raised("layer_tilemap_create", {TV::String("nowhere"), R(0), R(0), R(0), R(1), R(1)}),
              "layer_tilemap_create() - could not find specified layer in current room\n");
    Call("layer_tilemap_destroy", {R(map)});
    EXPECT_EQ(Number(Call("layer_tilemap_exists", {R(layer), R(map)})), 0);
    // This test loads no tile sets, so index 3 doesn't exist.
    EXPECT_EQ(Raised("tileset_get_texture", {R(3)}), "Trying to get texture from non-existing background.");
}

} // namespace
