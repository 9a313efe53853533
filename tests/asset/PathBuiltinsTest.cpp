// The path built-ins on a packed game's paths: queries and their defaults for a deleted path,
// changes, and the table operations with their messages.

#include <functional>

#include "AssetGameSupport.h"

namespace {

// Runs the path functions by name against a small packed game that is started anew for every test.
// Ids and numbers go in through R, and Real or Text turn the returned value back for comparison.
// The first test asks one table of queries twice, before and after path 0 is deleted. The second
// builds a path step by step, so each of its checks depends on the calls above it.
class PathBuiltins : public AssetGame {
protected:
    void SetUp() override
    {
        AssetGame::SetUp();
        ASSERT_TRUE(Start(Game()));
    }
};

TEST_F(PathBuiltins, QueriesAndTheDefaultsOfADeletedPath)
{
    // pth_a: (0, 0) to (10, 0), closed and straight.
    const struct {
        const char* name;
        std::vector<double> extra;
        // Each row carries both answers: value while path 0 exists, deleted once it is gone. The
        // length is 20 because the closed path runs 10 out and 10 back, so position 0.25 lies 5
        // along and path_get_x gives 5. Point 5 does not exist, as the path has two points, yet it
        // gives an x of 0 and a speed of 1, not -1.
        double value, deleted;
    } queries[] = {
        {"path_exists", {}, 1, 0},         {"path_get_length", {}, 20, -1},   {"path_get_kind", {}, 0, -1},
        {"path_get_closed", {}, 1, 0},     {"path_get_precision", {}, 4, -1}, {"path_get_number", {}, 2, -1},
        {"path_get_point_x", {1}, 10, -1}, {"path_get_point_x", {5}, 0, -1},  {"path_get_point_speed", {5}, 1, -1},
        {"path_get_x", {0.25}, 5, -1},     {"path_get_y", {0.5}, 0, -1},      {"path_get_speed", {0.5}, 100, -1},
    };
    auto ask = [](const char* name, const std::vector<double>& extra) {
        std::vector<TestValue> args{R(0)};
        for (double v : extra) args.push_back(R(v));
        return Real(CallBuiltinByName(name, args));
    };
    for (const auto& q : queries) EXPECT_EQ(ask(q.name, q.extra), q.value) << q.name;
    EXPECT_EQ(Text(Call("path_get_name", R(0))), "pth_a");
    EXPECT_EQ(Real(Call("path_delete", R(0))), 1);
    // Once the path is gone, path_exists and path_get_closed answer 0 and the other queries -1.
    for (const auto& q : queries) EXPECT_EQ(ask(q.name, q.extra), q.deleted) << q.name << " of a deleted path";
    EXPECT_EQ(Text(Call("path_get_name", R(0))), "<undefined>");
}

TEST_F(PathBuiltins, ChangesAndTableOperations)
{
    const int32_t path = int32_t(Real(Call("path_add")));
    EXPECT_EQ(path, 2);
    EXPECT_EQ(Text(Call("path_get_name", R(path))), "__newpath2");
    Call("path_add_point", R(path), R(0), R(0), R(100));
    Call("path_add_point", R(path), R(0), R(10), R(100));
    Call("path_set_kind", R(path), R(2));
    // Values out of range are not stored as given: precision 9 reads back as 8, and kind 2 above
    // reads back as 0.
    Call("path_set_precision", R(path), R(9));
    Call("path_set_closed", R(path), R(0));
    EXPECT_EQ(Real(Call("path_get_kind", R(path))), 0);
    EXPECT_EQ(Real(Call("path_get_precision", R(path))), 8);
    // The path is open by now, so the way back is not counted: 10, where a closed path would give
    // 20.
    EXPECT_EQ(Real(Call("path_get_length", R(path))), 10);
    Call("path_shift", R(path), R(5), R(0));
    EXPECT_EQ(Real(Call("path_get_point_x", R(path), R(0))), 5);
    // Appending adds the two points of path 0 to the two already here, which makes 4.
    Call("path_append", R(path), R(0));
    EXPECT_EQ(Real(Call("path_get_number", R(path))), 4);
    const int32_t copy = int32_t(Real(Call("path_duplicate", R(path))));
    EXPECT_EQ(Real(Call("path_get_number", R(copy))), 4);
    Call("path_clear_points", R(copy));
    EXPECT_EQ(Real(Call("path_get_number", R(copy))), 0);
    // Assigning fills the emptied copy with the two points of path 0.
    Call("path_assign", R(copy), R(0));
    EXPECT_EQ(Real(Call("path_get_number", R(copy))), 2);

    const struct {
        std::function<void()> call;
        // A part of the raised text, searched for with find. Id 40 belongs to no path, and when
        // both ids are missing path_append names the destination.
        const char* message;
    } errors[] = {
        {[] { Call("path_duplicate", R(40)); }, "Trying to duplicate non-existing path."},
        {[] { Call("path_delete", R(40)); }, "Trying to delete non-existing path."},
        {[] { Call("path_append", R(40), R(40)); }, "Appending to non-existing path."},
        {[] { Call("path_append", R(0), R(40)); }, "Appending a non-existing path."},
        {[] { Call("path_assign", R(0), R(0)); }, "ERROR: Can not assign a path to itself!"},
        {[] { Call("path_assign", R(0), R(40)); }, "Error assigning a path."},
    };
    for (const auto& e : errors) EXPECT_NE(RaisedText(e.call).find(e.message), std::string::npos) << e.message;
}

} // namespace
