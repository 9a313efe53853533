// The graphics group as the runner's wiring registers it: 259 names, each family starting at its
// fixed place, colour and color spellings one function under two names registered side by side.

#include "draw/GraphicBuiltins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/ValueTestSupport.h"
#include "core/FunctionTable.h"

namespace {

// Checks the function table that Graphic_RegisterFunctions fills: the total, the position of each
// family, argument counts and shared functions. The table is emptied before and after each test,
// so ids start at 0 and the total holds nothing but this group. Id turns a name into its position,
// and RowOf turns a position into the function and count stored there.
class GraphicRegistration : public testing::Test {
protected:
    void SetUp() override
    {
        Code_Function_Free();
        Graphic_RegisterFunctions();
    }
    void TearDown() override { Code_Function_Free(); }

    static int32_t Id(const char* name)
    {
        // Preset to -1, which is no valid position, so a failed lookup cannot pass for the first
        // entry.
        int32_t id = -1;
        Code_Function_Find(name, &id);
        return id;
    }
    struct Row {
        BuiltinFunction function = nullptr;
        int32_t count = -1;
    };
    static Row RowOf(int32_t id)
    {
        FunctionEntry* entry = nullptr;
        Row row;
        Code_Function_GetEntry(id, &entry, &row.function, &row.count);
        return row;
    }
    static BuiltinFunction Function(int32_t id) { return RowOf(id).function; }
    static int32_t Count(const char* name) { return RowOf(Id(name)).count; }
};

TEST_F(GraphicRegistration, EveryFamilyAtItsPlace)
{
    EXPECT_EQ(Function_Count(), 259);
    struct Family {
        const char* first;
        int32_t at;
        const char* last;
    };
    const Family families[] = {
        {"display_get_width", 0, "display_get_sleep_margin"},
        {"window_set_visible", 15, "window_views_mouse_set"},
        {"screen_save", 58, "draw_getpixel_ext"},
        {"draw_set_color", 62, "merge_colour"},
        {"draw_clear", 86, "draw_set_circle_precision"},
        {"draw_primitive_begin", 121, "draw_vertex_texture_colour"},
        {"sprite_get_uvs", 130, "texture_get_uvs"},
        {"draw_get_font", 143, "draw_text_ext_transformed_colour"},
        {"draw_self", 165, "shader_enable_corner_id"},
        {"surface_create", 177, "surface_copy_part"},
        {"skeleton_animation_set", 207, "skeleton_find_slot"},
        {"draw_enable_swf_aa", 256, "draw_get_swf_aa_level"},
    };
    for (size_t i = 0; i < std::size(families); ++i) {
        EXPECT_EQ(Id(families[i].first), families[i].at) << families[i].first;
        // A family's last name must sit directly before the next family's first, which rules out
        // gaps and extra entries. The display family, for example, runs from 0 to 14 because the
        // window family starts at 15; the final one ends at 258.
        const int32_t end = i + 1 < std::size(families) ? families[i + 1].at : 259;
        EXPECT_EQ(Id(families[i].last), end - 1) << families[i].last;
    }
    const std::pair<const char*, int32_t> counts[] = {
        {"screen_save", 1},        {"screen_save_part", 5},
        {"surface_copy", 4},       {"surface_copy_part", 8},
        {"sprite_get_info", 1},    {"texture_set_priority", 2},
        {"draw_roundrect_ext", 5}, {"draw_sprite_general", 16},
        {"display_reset", 1},      {"skeleton_attachment_create_colour", 10}};
    // Compares the argument count stored at registration, not what the function does with its
    // arguments.
    for (const auto& [name, count] : counts) EXPECT_EQ(Count(name), count) << name;
}

TEST_F(GraphicRegistration, TwoSpellingsOneFunction)
{
    const std::pair<const char*, const char*> pairs[] = {
        {"draw_set_color", "draw_set_colour"},
        {"make_color_hsv", "make_colour_hsv"},
        {"merge_color", "merge_colour"},
        {"draw_vertex_texture_color", "draw_vertex_texture_colour"},
        {"draw_text_ext_transformed_color", "draw_text_ext_transformed_colour"},
        {"window_get_color", "window_get_colour"},
        {"skeleton_attachment_create_colour", "skeleton_attachment_create_color"},
        {"skeleton_slot_colour_get", "skeleton_slot_color_get"},
    };
    for (const auto& [first, second] : pairs) {
        SCOPED_TRACE(first);
        // Also protects the next check: with both names missing, the two functions could be equal
        // by both being null, but -1 is not -1 + 1.
        EXPECT_EQ(Id(second), Id(first) + 1);
        EXPECT_EQ(Function(Id(first)), Function(Id(second)));
    }
    EXPECT_EQ(Function(Id("skeleton_animation_get")), Function(Id("skeleton_animation_get_ext")));
    // The counterpart to the equalities above: a setter and its getter must be different
    // functions.
    EXPECT_NE(Function(Id("draw_set_colour")), Function(Id("draw_get_colour")));
}

TEST_F(GraphicRegistration, SurfaceCreateExtIsRefused)
{
    std::vector<TestValue> args = {TestValue::Real(8), TestValue::Real(8), TestValue::Real(0)};
    TestValue result;
    // The name is registered, yet calling it must raise this text; result is there only to receive
    // the call's return value.
    EXPECT_EQ(RaisedText([&] { result = CallBuiltinByName("surface_create_ext", args); }),
              "surface_create_ext() not supported");
}

} // namespace
