// Paths: the computed line of straight and smooth paths, positions along it, the transforms and
// point edits, the table's slots and names, and the paths chunk through the packer and back.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "DataFileWriter.h"
#include "PathWriter.h"
#include "core/Error.h"
#include "runner/data/Container.h"
#include "runner/data/DataReader.h"
#include "runner/world/CPath.h"
#include "runner/world/PathQuery.h"
#include "runner/world/PathTable.h"

namespace {

// Keeps only the coordinates of the computed line, so whole lines can be compared with ==. The
// comparison is exact, which suits the whole-number points used here.
std::vector<std::pair<float, float>> Computed(const CPath& path)
{
    std::vector<std::pair<float, float>> points;
    for (const PathComputedPoint& p : path.ComputedPoints()) points.emplace_back(p.x, p.y);
    return points;
}

using Points = std::vector<std::pair<float, float>>;

TEST(CPath, ANewStraightPathIsClosedSoTwoPointsComeBackToTheFirst)
{
    CPath path;
    EXPECT_TRUE(path.IsClosed());
    EXPECT_EQ(path.GetPrecision(), 4);
    EXPECT_EQ(path.AddPoint(0, 0, 100), 0);
    EXPECT_EQ(path.AddPoint(30, 40, 50), 1);
    // Closing repeats the first point at the end. The leg is sqrt(30 * 30 + 40 * 40) = 50 pixels,
    // so there and back is 100.
    EXPECT_EQ(Computed(path), (Points{{0, 0}, {30, 40}, {0, 0}}));
    EXPECT_FLOAT_EQ(path.GetLength(), 100);
    // Changing the flag recomputes the line and the length without any further call.
    path.SetClosed(false);
    EXPECT_EQ(Computed(path), (Points{{0, 0}, {30, 40}}));
    EXPECT_FLOAT_EQ(path.GetLength(), 50);
}

TEST(CPath, SmoothPathsAndTheirPrecision)
{
    CPath path;
    path.SetKind(PATH_KIND_SMOOTH);
    path.SetClosed(false);
    path.AddPoint(0, 0, 100);
    path.AddPoint(100, 0, 100);
    EXPECT_EQ(Computed(path), (Points{{0, 0}, {100, 0}})) << "an open smooth path of two points is a segment";
    path.AddPoint(100, 100, 100);
    const size_t subdivided = path.ComputedPoints().size();
    EXPECT_GT(subdivided, 3u);
    // At the default precision of 4 a curve is halved at most four times, into 16 pieces. That
    // makes 15 inner points and the 2 ends, 17 in all.
    EXPECT_LE(subdivided, 2u + 15u) << "one curve adds at most 2^4 - 1 points";
    path.SetPrecision(0);
    EXPECT_EQ(Computed(path), (Points{{0, 0}, {100, 100}})) << "precision 0, open: only the end points";
    path.SetClosed(true);
    EXPECT_TRUE(path.ComputedPoints().empty()) << "precision 0, closed: no points at all";
    // Kinds above 1 (as unsigned) are straight; precision is clamped.
    const struct {
        // As unsigned, -1 is the largest 32-bit value and so counts as above 1.
        int32_t kind, storedKind;
    } kinds[] = {{2, 0}, {-1, 0}, {1, 1}, {0, 0}};
    for (const auto& c : kinds) {
        path.SetKind(c.kind);
        EXPECT_EQ(path.GetKind(), c.storedKind) << c.kind;
    }
    // The setter limits the precision to 0 to 8. Loading does not, as the test of the chunk shows.
    const struct {
        int32_t precision, stored;
    } precisions[] = {{9, 8}, {-3, 0}, {5, 5}};
    for (const auto& c : precisions) {
        path.SetPrecision(c.precision);
        EXPECT_EQ(path.GetPrecision(), c.stored) << c.precision;
    }
}

TEST(CPath, PositionsAlongThePath)
{
    CPath empty;
    // A path without points still answers a position, the origin at full speed, so callers need no
    // check of their own.
    const PathPosition none = empty.GetPosition(0.5f);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
    EXPECT_EQ(none.speed, 100);

    CPath path;
    path.SetClosed(false);
    path.AddPoint(0, 0, 100);
    path.AddPoint(100, 0, 50);
    path.AddPoint(100, 100, 0);
    // The path is two legs of 100 pixels. A fraction of 0.25 is 50 pixels in, halfway along the
    // first leg, and the speed there is halfway from 100 to 50, which is 75. Fractions below 0 and
    // above 1 are held at the ends.
    const struct {
        float fraction, x, y, speed;
    } cases[] = {{-1, 0, 0, 100},      {0, 0, 0, 100},   {0.25f, 50, 0, 75}, {0.5f, 100, 0, 50},
                 {0.75f, 100, 50, 25}, {1, 100, 100, 0}, {2, 100, 100, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        const PathPosition at = path.GetPosition(c.fraction);
        EXPECT_FLOAT_EQ(at.x, c.x);
        EXPECT_FLOAT_EQ(at.y, c.y);
        EXPECT_FLOAT_EQ(at.speed, c.speed);
    }
}

TEST(CPath, TransformsKeepTheCentreAndReverseSwapsTheEnds)
{
    // The points span x from 10 to 50 and y from 20 to 80, so the centre is (30, 50).
    auto make = [] {
        CPath path;
        path.AddPoint(10, 20, 1);
        path.AddPoint(50, 20, 2);
        path.AddPoint(30, 80, 3);
        return path;
    };
    // The centre is the middle of the bounding box, not the mean of the points, whose y would be
    // 40 here. The starting limits lie far outside the coordinates, so the first point replaces
    // them all.
    auto centre = [](const CPath& path) {
        float minX = 1e8f, maxX = -1e8f, minY = 1e8f, maxY = -1e8f;
        for (int32_t i = 0; i < path.GetNumPoints(); ++i) {
            minX = std::min(minX, path.GetPoint(i).x);
            maxX = std::max(maxX, path.GetPoint(i).x);
            minY = std::min(minY, path.GetPoint(i).y);
            maxY = std::max(maxY, path.GetPoint(i).y);
        }
        return std::pair<float, float>((minX + maxX) / 2, (minY + maxY) / 2);
    };
    // Lambdas without captures convert to plain function pointers, so the four calls fit in one
    // array. A full turn and a scale of 1 should change nothing but rounding, hence the tolerance
    // below.
    void (*transforms[])(CPath&) = {[](CPath& p) { p.Flip(); }, [](CPath& p) { p.Mirror(); },
                                    [](CPath& p) { p.Rotate(360); }, [](CPath& p) { p.Rescale(1, 1); }};
    for (auto transform : transforms) {
        CPath path = make();
        transform(path);
        const auto [x, y] = centre(path);
        EXPECT_NEAR(x, 30, 1e-3);
        EXPECT_NEAR(y, 50, 1e-3);
    }
    // The first point lies at (-20, -30) from the centre (30, 50). A quarter turn takes that to
    // (-30, 20), which is the point (0, 70).
    CPath rotated = make();
    rotated.Rotate(90);
    // Up and left of the centre turns to down and left: counter-clockwise on a screen whose y
    // points down.
    EXPECT_NEAR(rotated.GetPoint(0).x, 30 - 30, 1e-3);
    EXPECT_NEAR(rotated.GetPoint(0).y, 50 + 20, 1e-3);

    CPath reversed = make();
    reversed.Reverse();
    EXPECT_EQ(reversed.GetPoint(0).x, 30);
    // The speed travels with its point when the order is reversed.
    EXPECT_EQ(reversed.GetPoint(0).speed, 3);
    EXPECT_EQ(reversed.GetPoint(1).x, 50);
    EXPECT_EQ(reversed.GetPoint(2).x, 10);
}

TEST(CPath, PointEditsAppendAndAssign)
{
    CPath path;
    path.AddPoint(0, 0, 100);
    path.InsertPoint(5, 1, 1, 1); // beyond the count: nothing
    // Inserting at 0 moves the original point to index 1, where the next line changes it. With two
    // points, index 2 is already out of range.
    path.InsertPoint(0, 9, 9, 9);
    path.ChangePoint(1, 2, 2, 2);
    path.ChangePoint(2, 7, 7, 7); // out of range
    EXPECT_EQ(path.GetNumPoints(), 2);
    EXPECT_EQ(path.GetPoint(0).x, 9);
    EXPECT_EQ(path.GetPoint(1).x, 2);
    EXPECT_EQ(path.GetPoint(7).speed, 1) << "a point out of range reads as speed 1";
    // The source grows while it is being read, so the append has to stop at the two points it
    // began with instead of chasing its own end.
    path.Append(&path);
    EXPECT_EQ(path.GetNumPoints(), 4) << "appending a path to itself doubles its points";
    path.DeletePoint(0);
    EXPECT_EQ(path.GetNumPoints(), 3);
    CPath copy;
    // The copy starts out smooth, so a straight kind afterwards shows that assigning takes over
    // the kind as well as the points.
    copy.SetKind(PATH_KIND_SMOOTH);
    copy.Assign(path);
    EXPECT_EQ(copy.GetKind(), PATH_KIND_STRAIGHT);
    EXPECT_EQ(copy.GetNumPoints(), 3);
    path.Clear();
    EXPECT_EQ(path.GetNumPoints(), 0);
    EXPECT_EQ(path.GetLength(), 0);
    EXPECT_TRUE(path.IsClosed()) << "clearing keeps kind, closed and precision";
}

// The path table is global, and the tests count on the first new path being 0, so each one leaves
// it empty.
class PathTable : public testing::Test {
protected:
    void TearDown() override { Path_FreeAll(); }
};

TEST_F(PathTable, SlotsAreNeverReusedAndARevivedSlotHasNoName)
{
    EXPECT_EQ(Path_Add(), 0);
    EXPECT_EQ(Path_Add(), 1);
    // The default name is built from the slot number.
    EXPECT_STREQ(Path_GetName(1), "__newpath1");
    EXPECT_EQ(Path_FindByName("__newpath1"), 1);
    Path_Get(0)->AddPoint(5, 5, 100);
    EXPECT_TRUE(Path_Delete(1));
    EXPECT_FALSE(Path_Delete(1));
    EXPECT_STREQ(Path_GetName(1), "<undefined>");
    EXPECT_EQ(Path_Add(), 2) << "a deleted slot is never handed out again";
    // Three slots exist, but the deleted one is not counted as in use.
    EXPECT_EQ(Path_CountInUse(), 2);

    // The target comes first and the source second: slot 1 receives the single point of path 0.
    // This brings a deleted slot back, which Path_Add does not do.
    EXPECT_TRUE(Path_Assign(1, 0));
    EXPECT_TRUE(Path_Exists(1));
    EXPECT_STREQ(Path_GetName(1), "") << "revived by an assignment: the path has no name";
    EXPECT_EQ(Path_FindByName(""), -1) << "and the name search passes over it";
    EXPECT_EQ(Path_Get(1)->GetNumPoints(), 1);

    // An index outside the table is refused as target and as source, and the table does not grow
    // to fit it.
    EXPECT_FALSE(Path_Assign(9, 0));
    EXPECT_FALSE(Path_Assign(0, 9));
    try {
        Path_Assign(0, 0);
        // Reached only if the call above did not throw.
        ADD_FAILURE() << "assigning a path to itself raises";
    } catch (const RuntimeError& error) {
        EXPECT_NE(std::strstr(error.what(), "ERROR: Can not assign a path to itself!"), nullptr);
    }
    EXPECT_EQ(Path_Duplicate(7), -1);
    // The duplicate takes a new slot at the end of the table and a default name of its own, not
    // the name of its source.
    const int32_t copy = Path_Duplicate(0);
    EXPECT_EQ(copy, 3);
    EXPECT_STREQ(Path_GetName(copy), "__newpath3");
    EXPECT_EQ(Path_Get(copy)->GetNumPoints(), 1);
}

DataImage Image(std::vector<uint8_t>& bytes)
{
    // The image only points into the vector, so the vector must outlive it and must not be resized
    // while it is in use.
    return DataImage{bytes.data(), bytes.size()};
}

// The PATH chunk of a packed image, read by the table's reader.
bool ReadPaths(std::vector<uint8_t>& bytes)
{
    std::vector<ChunkHeader> chunks;
    std::string error;
    if (!Container_List(Image(bytes), &chunks, &error)) return false;
    for (const ChunkHeader& header : chunks) {
        // Compares exactly four bytes, so the name needs no terminator.
        if (std::memcmp(header.name, "PATH", 4) != 0) continue;
        DataReader chunk = Container_ChunkReader(Image(bytes), header);
        return PATH_Load(chunk);
    }
    // An image without the chunk counts as a failed read, so a test cannot pass by loading
    // nothing.
    return false;
}

std::vector<uint8_t> PackedPaths()
{
    PackPath smooth;
    smooth.name = "pth_loop";
    smooth.kind = 1;
    smooth.closed = false;
    smooth.precision = 20; // stored as it is
    smooth.points = {{0, 0, 100}, {64, 0, 50}, {64, 64, 100}};
    // The absent path still takes a slot. It sits between the two others, so the line after it
    // must come back as path 2 and not as path 1.
    PackPath absent;
    absent.present = false;
    PackPath line;
    line.name = "pth_line";
    line.points = {{1, 2, 3}};
    DataFileWriter file;
    Pack_WritePaths(file, {smooth, absent, line});
    return file.Finish();
}

TEST_F(PathTable, ThePathsChunkRoundTrips)
{
    std::vector<uint8_t> bytes = PackedPaths();
    ASSERT_TRUE(ReadPaths(bytes));
    // The absent path is included in the slot count, although it does not exist as a path.
    EXPECT_EQ(Path_SlotCount(), 3);
    EXPECT_FALSE(Path_Exists(1));
    const CPath* smooth = Path_Get(0);
    ASSERT_NE(smooth, nullptr);
    EXPECT_STREQ(Path_GetName(0), "pth_loop");
    EXPECT_EQ(smooth->GetKind(), 1);
    EXPECT_FALSE(smooth->IsClosed());
    EXPECT_EQ(smooth->GetPrecision(), 20) << "no clamping at load";
    EXPECT_EQ(smooth->GetNumPoints(), 3);
    EXPECT_EQ(smooth->GetPoint(1).speed, 50);
    // The path was packed with three points, so a longer line can only have been computed while
    // loading.
    EXPECT_GT(smooth->ComputedPoints().size(), 3u) << "recomputed on load";
    EXPECT_EQ(Path_FindByName("pth_line"), 2);
    EXPECT_EQ(Path_Get(2)->GetNumPoints(), 1);
    EXPECT_EQ(Path_Add(), 3) << "after N records a new path is path N";
    EXPECT_STREQ(Path_GetName(3), "__newpath3");

    // Path following reads the same table.
    Path_InstallQueries();
    // The queries now answer from the loaded table, so the absent path 1 must be unknown to them
    // too.
    EXPECT_TRUE(PathQuery_Exists(0));
    EXPECT_FALSE(PathQuery_Exists(1));
    EXPECT_FLOAT_EQ(PathQuery_Length(0), smooth->GetLength());
}

TEST_F(PathTable, ARecordOrCountThatLeavesTheImageFailsTheLoadAndKeepsTheTable)
{
    // Gives the table one slot before the loads. A load that got through would leave 3, so a count
    // of 1 shows that the old table was kept.
    Path_Add();
    std::vector<uint8_t> good = PackedPaths();
    std::vector<ChunkHeader> chunks;
    std::string error;
    ASSERT_TRUE(Container_List(Image(good), &chunks, &error));
    size_t data = 0;
    for (const ChunkHeader& header : chunks)
        if (std::memcmp(header.name, "PATH", 4) == 0) data = header.dataOffset;
    // The zero stands for a chunk that was not found. Writing at offsets based on it would damage
    // the wrong bytes.
    ASSERT_NE(data, 0u);
    // The largest positive 32-bit integer, far more than this small image can hold as a count or
    // reach as an offset.
    const uint32_t huge = 0x7FFFFFFF;
    struct Damage {
        const char* what;
        size_t at;
    } damages[] = {{"the slot count", data}, {"the first record's offset", data + 4}};
    for (const Damage& damage : damages) {
        // Each round damages a fresh copy, so only one field is wrong at a time. The chunk begins
        // with the slot count, and the first record's offset follows 4 bytes later.
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + damage.at, &huge, 4);
        EXPECT_FALSE(ReadPaths(bytes)) << damage.what;
        EXPECT_EQ(Path_SlotCount(), 1) << damage.what;
    }
    // The first record's point count.
    std::vector<uint8_t> bytes = good;
    uint32_t first = 0;
    // The record's offset counts from the start of the image, not of the chunk, so it is added to
    // the start of the bytes. The point count sits 16 bytes into the record.
    std::memcpy(&first, bytes.data() + data + 4, 4);
    std::memcpy(bytes.data() + first + 16, &huge, 4);
    EXPECT_FALSE(ReadPaths(bytes));
    EXPECT_EQ(Path_SlotCount(), 1);
}

} // namespace
