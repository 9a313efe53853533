// Vertex formats through their built-ins: element offsets and semantic indices, the refusals
// and their messages, and ids that are never reused.
#include "../core/ValueTestSupport.h"

#include "core/Error.h"
#include "core/FunctionTable.h"
#include "gfx/VertexFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the vertex format builder through the built-in functions, as a script would, and checks
// the result with the C++ lookups. A format is opened by begin, gains one element for each add,
// and gets its id from end. The function table, the open format and the id counter are global, so
// the fixture resets them around a test. After that reset the first id is 0x1000000, which one
// test relies on.
class VertexFormatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table is emptied before the functions are registered, so entries left by another
        // test can't be found by name in place of these.
        Code_Function_Free();
        VertexFormat_RegisterFunctions();
        VertexFormat_Reset();
    }
    void TearDown() override
    {
        // Formats go before the function table, in the reverse order of the set-up.
        VertexFormat_Reset();
        Code_Function_Free();
    }

    // Goes through the function table by name, so aliases and the argument checks of the built-ins
    // are tested too.
    TestValue Call(const char* name, std::vector<TestValue> args = {}) { return CallBuiltinByName(name, args); }

    // The message a call raises, or "" when it raises nothing.
    std::string Raised(const char* name, std::vector<TestValue> args = {})
    {
        // Other exception types pass through and fail the test.
        try {
            Call(name, std::move(args));
        } catch (const RuntimeError& error) {
            return error.what();
        }
        return "";
    }

    // Scripts see the id as a real number, so it is cast back for the C++ calls. The returned
    // value lives until the end of the statement, long enough for the pointer from get() to be
    // read.
    uint32_t End() { return uint32_t(Call("vertex_format_end").get()->AsReal()); }
};

} // namespace

TEST_F(VertexFormatTest, ElementsKeepTheirOrderWithOffsetsAndSemanticIndices)
{
    struct Element {
        uint32_t offset, type, usage, semanticIndex;
    };
    // A row lists built-ins with their arguments and the format they must produce. The stride is
    // the sum of the element sizes, and usageMask has the bit of each usage that occurs, so custom
    // usage 14 gives 0x4000.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::vector<double>>> adds;
        uint32_t stride, usageMask;
        std::vector<Element> elements;
    };
    // Semantic indices count up within one usage, so a second texture coordinate gets index 1
    // while the position stays at 0. In the blend weight row, usage 5 is stored as a texture
    // coordinate: it takes index 1 behind the first one, and the mask 0x4010 has no bit for 5. In
    // the last row the offsets 0, 12, 24 and 28 plus a final 16 bytes give the stride 44.
    const Case cases[] = {
        {"colour then 3D position",
         {{"vertex_format_add_colour", {}}, {"vertex_format_add_position_3d", {}}},
         16,
         0x6,
         {{0, eVET_Colour, eVU_Colour, 0}, {4, eVET_Float3, eVU_Position, 0}}},
        {"two texture coordinates",
         {{"vertex_format_add_position", {}}, {"vertex_format_add_texcoord", {}}, {"vertex_format_add_textcoord", {}}},
         24,
         0x12,
         {{0, eVET_Float2, eVU_Position, 0}, {8, eVET_Float2, eVU_TexCoord, 0}, {16, eVET_Float2, eVU_TexCoord, 1}}},
        {"a blend weight is a texture coordinate",
         {{"vertex_format_add_texcoord", {}},
          {"vertex_format_add_custom", {1, 5}},
          {"vertex_format_add_custom", {6, 14}}},
         16,
         0x4010,
         {{0, eVET_Float2, eVU_TexCoord, 0}, {8, eVET_Float1, eVU_TexCoord, 1}, {12, eVET_UByte4, eVU_Sample, 0}}},
        {"normal and colour",
         {{"vertex_format_add_position_3d", {}},
          {"vertex_format_add_normal", {}},
          {"vertex_format_add_color", {}},
          {"vertex_format_add_custom", {4, 8}}},
         44,
         0x10E,
         {{0, eVET_Float3, eVU_Position, 0},
          {12, eVET_Float3, eVU_Normal, 0},
          {24, eVET_Colour, eVU_Colour, 0},
          {28, eVET_Float4, eVU_Tangent, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Call("vertex_format_begin");
        for (const auto& [name, args] : c.adds) {
            // The values are built anew for each call because the call takes them over.
            std::vector<TestValue> values;
            for (double arg : args) values.push_back(TestValue::Real(arg));
            Call(name, std::move(values));
        }
        // Ending the format also closes it, without which the next row's begin would be refused.
        VertexFormat* format = VertexFormat_Find(End());
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->stride, c.stride);
        EXPECT_EQ(format->usageMask, c.usageMask);
        // Both sizes must be asserted before the loop, which indexes the two vectors by the
        // expected count.
        ASSERT_EQ(format->elements.size(), c.elements.size());
        ASSERT_EQ(format->layout.size(), c.elements.size());
        for (size_t i = 0; i < c.elements.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(format->elements[i].offset, c.elements[i].offset);
            EXPECT_EQ(format->elements[i].type, c.elements[i].type);
            EXPECT_EQ(format->elements[i].usage, c.elements[i].usage);
            // The bit follows the element's place in the format, not its usage: 1, 2, 4 and so on.
            EXPECT_EQ(format->elements[i].bit, 1u << i);
            EXPECT_STREQ(format->layout[i].semanticName, VertexUsage_Name(c.elements[i].usage));
            EXPECT_EQ(format->layout[i].semanticIndex, c.elements[i].semanticIndex);
            // The device layout has to repeat the element's offset. If the two drifted apart, the
            // shader would read the wrong bytes.
            EXPECT_EQ(format->layout[i].alignedByteOffset, c.elements[i].offset);
            EXPECT_EQ(format->layout[i].format, VertexElement_GpuFormat(c.elements[i].type));
        }
    }
}

TEST_F(VertexFormatTest, EveryAdderRefusesAClosedFormatAndTheThirtyThirdElement)
{
    // The alternative spellings share one adder, and its message shows a single name: color is
    // reported as colour, and texcoord as textcoord.
    struct Case {
        const char* builtin;
        std::vector<double> args;
        const char* shownAs;
    };
    const Case cases[] = {
        {"vertex_format_add_position", {}, "vertex_format_add_position"},
        {"vertex_format_add_position_3d", {}, "vertex_format_add_position_3d"},
        {"vertex_format_add_normal", {}, "vertex_format_add_normal"},
        {"vertex_format_add_colour", {}, "vertex_format_add_colour"},
        {"vertex_format_add_color", {}, "vertex_format_add_colour"},
        {"vertex_format_add_textcoord", {}, "vertex_format_add_textcoord"},
        {"vertex_format_add_texcoord", {}, "vertex_format_add_textcoord"},
        {"vertex_format_add_custom", {1, 1}, "vertex_format_add_custom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.builtin);
        // Makes a fresh list on each use, since Raised moves its arguments away and a shared one
        // would be empty the second time.
        auto args = [&] {
            std::vector<TestValue> values;
            for (double arg : c.args) values.push_back(TestValue::Real(arg));
            return values;
        };
        // Holds for the later rows as well, because End closed the format of the row before.
        EXPECT_EQ(Raised(c.builtin, args()), std::string(c.shownAs) + "(): haven't started a new format.");
        Call("vertex_format_begin");
        // Each element owns one bit of a 32-bit mask, so 32 fit and the next has none left. The
        // message must be empty for each of them.
        for (int i = 0; i < 32; ++i) ASSERT_EQ(Raised(c.builtin, args()), "") << "add " << i + 1;
        EXPECT_EQ(Raised(c.builtin, args()), std::string(c.shownAs) + "(): Too many elements");
        VertexFormat* format = VertexFormat_Find(End());
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->elements.size(), 32u) << "the refused add changed nothing";
        // All 32 bits are set, from 1u << 0 to 1u << 31.
        EXPECT_EQ(format->bitMask, 0xFFFFFFFFu);
    }
}

TEST_F(VertexFormatTest, BuilderRefusalsLeaveTheOpenFormatAsItWas)
{
    EXPECT_EQ(Raised("vertex_format_end"), "vertex_format_end(): Can't end format, you haven't started one yet.");
    EXPECT_EQ(Raised("vertex_format_begin", {}), "");
    // One accepted element, so that the refusals after it have something they could damage.
    Call("vertex_format_add_colour");
    EXPECT_EQ(Raised("vertex_format_begin"),
              "vertex_format_begin(): Can't start a new format, still creating another one.");
    std::vector<TestValue> one;
    one.push_back(TestValue::Real(1));
    // A format is still open here, yet the message is about the count, so the arguments are
    // checked before the state.
    EXPECT_EQ(Raised("vertex_format_begin", std::move(one)), "vertex_format_begin(): Illegal argument count");
    // Type 7 with a valid usage, then a valid type with usage 15: one bad value at a time shows
    // which check answers. Type 6 and usage 14 are accepted elsewhere in these tests, so both
    // values lie just past accepted ones.
    EXPECT_EQ(Raised("vertex_format_add_custom",
                     [] {
                         std::vector<TestValue> v;
                         v.push_back(TestValue::Real(7));
                         v.push_back(TestValue::Real(1));
                         return v;
                     }()),
              "vertex_format_add_custom(): illegal types");
    EXPECT_EQ(Raised("vertex_format_add_custom",
                     [] {
                         std::vector<TestValue> v;
                         v.push_back(TestValue::Real(1));
                         v.push_back(TestValue::Real(15));
                         return v;
                     }()),
              "vertex_format_add_custom(): illegal usage");
    VertexFormat* format = VertexFormat_Find(End());
    ASSERT_NE(format, nullptr);
    // Still just the colour with its 4 bytes. A refused add must not change the element list or
    // the stride, and a refused begin must not start over.
    EXPECT_EQ(format->elements.size(), 1u);
    EXPECT_EQ(format->stride, 4u);
}

TEST_F(VertexFormatTest, IdsAreNeverReusedAndADeletedIdIsInvalid)
{
    Call("vertex_format_begin");
    Call("vertex_format_add_position");
    uint32_t first = End();
    // 16777216 is 0x1000000, far above a vertex size, so ids and plain strides can share one
    // parameter.
    EXPECT_EQ(first, 16777216u);
    Call("vertex_format_delete", [&] {
        std::vector<TestValue> v;
        v.push_back(TestValue::Real(first));
        return v;
    }());
    EXPECT_EQ(VertexFormat_Find(first), nullptr);
    EXPECT_EQ(VertexFormat_Count(), 0u);
    Call("vertex_format_begin");
    // The deleted id is not handed out again, so a script that kept it can't get a different
    // format by mistake.
    EXPECT_EQ(End(), 0x1000001u) << "an empty format still takes the next id";
    // Three kinds of input meet here: a live format gives its own stride, 0 when it is empty; an
    // id without a format gives 1; and a small number such as 24 is taken as the stride itself.
    EXPECT_EQ(VertexFormat_GetStride(0x1000001u), 0u);
    EXPECT_EQ(VertexFormat_GetStride(first), 1u) << "a deleted id has stride 1";
    EXPECT_EQ(VertexFormat_GetStride(24), 24u);
    // Deleting an id of no format does nothing.
    Call("vertex_format_delete", [] {
        std::vector<TestValue> v;
        v.push_back(TestValue::Real(12345));
        return v;
    }());
    // The one format left is the empty one, so the deletion of 12345 touched nothing.
    EXPECT_EQ(VertexFormat_Count(), 1u);
}
