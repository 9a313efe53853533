// The text element's regions and box cache: the box of a 50 x 16 page under origin, scale, angle,
// fit and box scale, the fast path within the comparison epsilon, the cache kept until a flag is
// raised, an empty or emptied text; the region under a pointer (edges, overlaps, several boxes, a
// page without regions or no page at all, a moved or singular element, a changed world matrix);
// the highlight's fields, uniforms and errors.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>

#include "ElementTestSupport.h"

using namespace twl;
using namespace typeset;

namespace {

using ElementRegions = ElementTest;

std::string Number(double value)
{
    const double rounded = std::round(value * 1000) / 1000 + 0.0;
    char text[32];
    std::snprintf(text, sizeof text, "%g", rounded == 0 ? 0.0 : rounded);
    return text;
}

// The element's model with page 0's bounds set to (left, top, right, bottom) and its padding
// flags set, so that the padded box is the page's box.
Value ModelWithPageBox(const Value& element, double left, double top, double right, double bottom)
{
    // The model is built first, since the page whose bounds are replaced belongs to it. It is
    // returned so that a test can go on to change fields of the model itself.
    const Value model = ElementTest::Method(element, n___get_model, Bool(true));
    const Value page = Get(model, n___pages_array).At(0);
    Set(page, n___min_x, Real(left));
    Set(page, n___min_y, Real(top));
    Set(page, n___max_x, Real(right));
    Set(page, n___max_y, Real(bottom));
    // The bounds are written past any setter, so the flag has to be raised by hand; otherwise the
    // element would go on giving the box it measured before.
    Set(element, n___bbox_dirty, Bool(true));
    return model;
}

// get_bbox at (x, y) as "left top right bottom | width height | x0,y0 x1,y1 x2,y2 x3,y3".
std::string BoxText(const Value& element, double x, double y)
{
    // The corners are listed by rows of the unrotated text, upper left, upper right, lower left,
    // lower right, and not around the outline. After a turn they still follow the text, while
    // left, top, right and bottom are the smallest and largest values.
    const Value box = ElementTest::Method(element, n_get_bbox, Real(x), Real(y));
    const auto n = [&](const Name& member) { return Number(Get(box, member).ToReal()); };
    return n(n_left) + " " + n(n_top) + " " + n(n_right) + " " + n(n_bottom) + " | " + n(n_width) + " " + n(n_height) +
           " | " + n(n_x0) + "," + n(n_y0) + " " + n(n_x1) + "," + n(n_y1) + " " + n(n_x2) + "," + n(n_y2) + " " +
           n(n_x3) + "," + n(n_y3);
}

// A region record as stage 9 writes it, with one box per (x1, y1, x2, y2).
Value Region(const char* name, std::initializer_list<std::array<double, 4>> boxes, double start = 0, double end = 0)
{
    // An empty list of boxes is allowed and gives a region that no point can hit. The glyph range
    // stays 0 to 0 unless a test needs it.
    Value array = Array();
    int32_t i = 0;
    for (const auto& b : boxes)
        array.SetAt(i++,
                    Struct({{n___x1, Real(b[0])}, {n___y1, Real(b[1])}, {n___x2, Real(b[2])}, {n___y2, Real(b[3])}}));
    return Struct({{n___name, String(name)},
                   {n___bbox_array, array},
                   {n___start_glyph, Real(start)},
                   {n___end_glyph, Real(end)}});
}

// The element's shown page given these regions.
void SetRegions(const Value& element, std::initializer_list<Value> regions)
{
    // The regions go on page 0 of the model, not on the element, so they last as long as the
    // element keeps this model. A transform leaves them in place.
    const Value model = ElementTest::Method(element, n___get_model, Bool(true));
    Value array = Array();
    int32_t i = 0;
    for (const Value& region : regions) array.SetAt(i++, region);
    Set(Get(model, n___pages_array).At(0), n___region_array, array);
}

std::string Detect(const Value& element, double ex, double ey, double px, double py)
{
    // The first pair is where the element is drawn and the second is the pointer, both in the same
    // space. A miss is turned into the word undefined, so that tables can hold one kind of
    // expected value.
    const Value hit = ElementTest::Method(element, n_region_detect, Real(ex), Real(ey), Real(px), Real(py));
    return hit.IsUndefined() ? "undefined" : hit.ToText();
}

void SetWorld(double x, double y)
{
    // A pure move, with no turn and a scale of 1. The world matrix is global, so a test that
    // changes it has to put it back.
    const Value one = Real(1), zero = Real(0);
    ElementTest::Run(f_matrix_set, Real(matrix_world),
                     ElementTest::Run(f_matrix_build, Real(x), Real(y), zero, zero, zero, zero, one, one, one));
}

TEST_F(ElementRegions, TheBoxFollowsOriginScaleFitAndAngle)
{
    struct Case {
        const char* what;
        double originX, originY, xscale, yscale, angle, fitScale, boxScale;
        bool fast;           // the box matrix only moves by minus the origin
        std::string getters; // get_width get_height get_left(100) get_right(100) get_top(20) get_bottom(20) get_left()
        std::string box;     // get_bbox(100, 20)
    };
    // Sizes count both edges: 49 - 0 + 1 = 50 and 15 - 0 + 1 = 16. The getters of width and height
    // leave the scale out, while the box includes it before adding the 1: at scale 2 the width is
    // 98 + 1 = 99, at 0.5 it is 24.5 + 1 = 25.5. The origin is subtracted, so 100 - 10 = 90. At
    // 180 degrees the text runs left and up from the draw point, from 100 to 51 and from 20 to 5.
    const Case cases[] = {
        {"plain", 0, 0, 1, 1, 0, 1, 1, true, "50 16 100 149 20 35 0",
         "100 20 149 35 | 50 16 | 100,20 149,20 100,35 149,35"},
        {"origin (10, 5)", 10, 5, 1, 1, 0, 1, 1, true, "50 16 90 139 15 30 -10",
         "90 15 139 30 | 50 16 | 90,15 139,15 90,30 139,30"},
        {"scale 2", 0, 0, 2, 2, 0, 1, 1, false, "50 16 100 198 20 50 0",
         "100 20 198 50 | 99 31 | 100,20 198,20 100,50 198,50"},
        {"angle 180", 0, 0, 1, 1, 180, 1, 1, false, "50 16 51 100 5 20 -49",
         "51 5 100 20 | 50 16 | 100,20 51,20 100,5 51,5"},
        {"fit scale 0.5", 0, 0, 1, 1, 0, 0.5, 1, false, "50 16 100 124.5 20 27.5 0",
         "100 20 124.5 27.5 | 25.5 8.5 | 100,20 124.5,20 100,27.5 124.5,27.5"},
        {"box scale 0.5", 0, 0, 1, 1, 0, 1, 0.5, false, "50 16 100 124.5 20 27.5 0",
         "100 20 124.5 27.5 | 25.5 8.5 | 100,20 124.5,20 100,27.5 124.5,27.5"},
        {"scale within the epsilon of 1", 0, 0, 1.000001, 1.000001, 0, 1, 1, true, "50 16 100 149 20 35 0",
         "100 20 149 35 | 50 16 | 100,20 149,20 100,35 149,35"},
    };
    const Value element = Typeset("ab");
    const Value model = ModelWithPageBox(element, 0, 0, 49, 15);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Set(element, n___origin_x, Real(c.originX));
        Set(element, n___origin_y, Real(c.originY));
        Set(element, n___xscale, Real(c.xscale));
        Set(element, n___yscale, Real(c.yscale));
        Set(element, n___angle, Real(c.angle));
        // The fit scale belongs to the model and the other settings to the element, yet both kinds
        // shrink the box in the same way, as the two rows at 0.5 show.
        Set(model, n___fit_scale, Real(c.fitScale));
        Set(element, n___scale_to_box_scale, Real(c.boxScale));
        // Lowering this flag keeps the box scale written above from being worked out again, and
        // raising the next one makes the box be measured afresh. Both are needed because the
        // fields are set without their setters.
        Set(element, n___scale_to_box_dirty, Bool(false));
        Set(element, n___bbox_dirty, Bool(true));
        const auto n = [&](const Name& getter, double at) {
            return Number(Method(element, getter, Real(at)).ToReal());
        };
        EXPECT_EQ(Number(Method(element, n_get_width).ToReal()) + " " + Number(Method(element, n_get_height).ToReal()) +
                      " " + n(n_get_left, 100) + " " + n(n_get_right, 100) + " " + n(n_get_top, 20) + " " +
                      n(n_get_bottom, 20) + " " + Number(Method(element, n_get_left).ToReal()),
                  c.getters);
        EXPECT_EQ(BoxText(element, 100, 20), c.box);
        const Value matrix = Get(element, n___bbox_matrix);
        // The comparison is exact on purpose. A scale of 1.000001 going through the full path
        // would leave its own value in the matrix, so an exact 1 shows that the fast path was
        // taken. Entries 0 and 5 are the scales along x and y, and entry 1 is zero without a turn.
        EXPECT_EQ(matrix.At(0).ToReal() == 1 && matrix.At(5).ToReal() == 1 && matrix.At(1).ToReal() == 0, c.fast);
    }
}

TEST_F(ElementRegions, TheBoxIsKeptUntilAFlagIsRaised)
{
    const Value element = Typeset("ab");
    ModelWithPageBox(element, 0, 0, 49, 15);
    // This first query measures the box and stores it, and the checks after the bound is changed
    // rely on that stored box.
    EXPECT_EQ(Method(element, n_get_width).ToReal(), 50);
    const Value page = Get(Get(element, n___model), n___pages_array).At(0);
    Set(page, n___max_x, Real(99));
    EXPECT_EQ(Method(element, n_get_width).ToReal(), 50);
    EXPECT_EQ(Method(element, n_get_right).ToReal(), 49);
    // Setting the origin raises the flag, and the new bound is seen at last: the width is 99 + 1 =
    // 100, and the right edge is 99 - 1 = 98.
    Method(element, n_origin, Real(1), Real(0));
    EXPECT_EQ(Method(element, n_get_width).ToReal(), 100);
    EXPECT_EQ(Method(element, n_get_right).ToReal(), 98);
}

TEST_F(ElementRegions, WithoutAModelTheBoxIsZeroAndItsSizesOne)
{
    const Value empty = Typeset("");
    EXPECT_EQ(Method(empty, n_get_left, Real(7)).ToReal(), 7);
    // All four edges fall on the draw point. The sizes are still 1, because they count both edges:
    // 0 - 0 + 1.
    EXPECT_EQ(BoxText(empty, 0, 0), "0 0 0 0 | 1 1 | 0,0 0,0 0,0 0,0");
    EXPECT_EQ(Method(empty, n_get_width).ToReal(), 1);

    // An emptied text measures as the empty one, not as the text it was.
    const Value emptied = Method(Typeset("a longer text"), n_origin, Real(3), Real(4));
    // Measures the long text first, so that its box is stored. The size of 1 below could not
    // appear if that stored box were still served.
    EXPECT_GT(Method(emptied, n_get_width).ToReal(), 1);
    // (overwrite alone raises no box flag for an empty text: origin does.)
    Method(Method(emptied, n_overwrite, ""_s), n_origin, Real(5), Real(6));
    EXPECT_EQ(Method(emptied, n_get_width).ToReal(), 1);
    EXPECT_EQ(Method(emptied, n_get_height).ToReal(), 1);
    // The origin (5, 6) does not move the empty box, which stays at the draw point (10, 10). The
    // matrix compared below does carry the origin, as a move by (-5, -6).
    EXPECT_EQ(BoxText(emptied, 10, 10), "10 10 10 10 | 1 1 | 10,10 10,10 10,10 10,10");
    EXPECT_EQ(Texts(Get(emptied, n___bbox_matrix)), Texts(Run(f_matrix_build, Real(-5), Real(-6), Real(0), Real(0),
                                                              Real(0), Real(0), Real(1), Real(1), Real(1))));
}

TEST_F(ElementRegions, TheRegionUnderThePointIsTheLastThatHoldsIt)
{
    struct Case {
        const char* what;
        std::vector<Value> regions;
        double px, py;
        const char* expected;
    };
    // The draw position (100, 50) is subtracted first, so the pointer (105, 55) is tested as (5,
    // 5). Edges belong to the box, which is why one of no size at (5, 5) is hit, while 10.01
    // against an edge of 10 is not. Where two regions hold the point the later one wins; if the
    // later one misses, the search goes on to the earlier. In the row with two boxes the point is
    // (20, 11), inside the second box.
    const Case cases[] = {
        {"a page without regions", {}, 105, 55, "undefined"},
        {"the pointer less the draw position", {Region("five", {{5, 5, 5, 5}})}, 105, 55, "five"},
        {"on the right edge", {Region("box", {{0, 0, 10, 10}})}, 110, 55, "box"},
        {"on the top edge", {Region("box", {{0, 0, 10, 10}})}, 105, 50, "box"},
        {"just outside", {Region("box", {{0, 0, 10, 10}})}, 110.01, 55, "undefined"},
        {"two overlapping", {Region("first", {{0, 0, 10, 10}}), Region("second", {{4, 4, 20, 20}})}, 105, 55, "second"},
        {"the later one missed",
         {Region("first", {{0, 0, 10, 10}}), Region("second", {{40, 4, 50, 20}})},
         105,
         55,
         "first"},
        {"the second box of a region", {Region("lines", {{0, 0, 2, 2}, {0, 10, 30, 12}})}, 120, 61, "lines"},
        {"a region without boxes", {Region("none", {})}, 105, 55, "undefined"},
    };
    const Value element = Typeset("ab");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The array is filled here because SetRegions takes an initializer list, which cannot be
        // made from the vector of a row.
        Value array = Array();
        for (size_t i = 0; i < c.regions.size(); ++i) array.SetAt(int32_t(i), c.regions[i]);
        Set(Get(Method(element, n___get_model, Bool(true)), n___pages_array).At(0), n___region_array, array);
        EXPECT_EQ(Detect(element, 100, 50, c.px, c.py), c.expected);
    }
}

TEST_F(ElementRegions, ThePointerIsMappedThroughTheElementAndTheWorldMatrix)
{
    const Value element = Typeset("ab");
    SetRegions(element, {Region("box", {{0, 0, 10, 10}})});
    struct Case {
        const char* what;
        std::function<void()> change;
        double px, py;
        const char* expected;
    };
    // The rows depend on their order: a change stays in force until a later row replaces it, and
    // an empty one tests another point under the same state. With the world moved by 100, the
    // pointer at 5 maps to -95 and misses, and 105 maps to 5 and hits. At scale 2, 19 maps to 9.5,
    // inside the box, and 21 to 10.5, outside.
    const Case cases[] = {
        {"identity world", [] {}, 5, 5, "box"},
        {"the world moved right by 100", [] { SetWorld(100, 0); }, 5, 5, "undefined"},
        {"the point under the moved text", [] {}, 105, 5, "box"},
        {"the world back", [] { SetWorld(0, 0); }, 105, 5, "undefined"},
        {"scaled by 2", [&] { Method(element, n_transform, Real(2)); }, 19, 19, "box"},
        {"scaled by 2, beyond", [] {}, 21, 5, "undefined"},
        {"rotated 180", [&] { Method(element, n_transform, Real(1), Real(1), Real(180)); }, -5, -5, "box"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(Detect(element, 0, 0, c.px, c.py), c.expected);
    }
    // Leaves the world matrix at the identity whatever the last row did, as the tests that follow
    // share it.
    SetWorld(0, 0);
}

TEST_F(ElementRegions, ASingularElementHasNothingUnderThePointer)
{
    // A scale of 0 gives a matrix without an inverse, so the pointer cannot be mapped back into
    // the text.
    const Value element = Method(Typeset("ab"), n_transform, Real(0));
    SetRegions(element, {Region("box", {{0, 0, 10, 10}})});
    NewLines();
    EXPECT_EQ(Detect(element, 0, 0, 5, 5), "undefined");
    // Even the draw point, onto which the whole text collapses, counts as a miss.
    EXPECT_EQ(Detect(element, 0, 0, 0, 0), "undefined");
    // The missing inverse is found once for the matrix, not at each call.
    EXPECT_EQ(NewLines(), Lines{TypesetTrace("Warning! Determinant of the matrix is zero")});
    Method(element, n_transform, Real(1));
    // The stored answer that there is no inverse has to go when the transform changes, or the
    // element would stay without regions for good.
    EXPECT_EQ(Detect(element, 0, 0, 5, 5), "box");
}

TEST_F(ElementRegions, WithoutAModelOrItsPageNoRegionIsFound)
{
    const Value empty = Typeset("");
    EXPECT_EQ(Detect(empty, 0, 0, 0, 0), "undefined");
    EXPECT_EQ(ErrorOf([&] { Method(empty, n_region_set_active, "any"_s, Real(255), Real(1)); }),
              TypesetError("Region \"any\" not found"));
    const Value element = Typeset("ab");
    SetRegions(element, {Region("box", {{0, 0, 10, 10}})});
    // The member is written directly, because the page method would clamp 3 to the single page
    // there is. Detection has to cope with an index beyond the pages.
    Set(element, n___page, Real(3));
    EXPECT_EQ(Detect(element, 0, 0, 5, 5), "undefined");
    EXPECT_EQ(ErrorOf([&] { Method(element, n_region_set_active, "box"_s, Real(255), Real(1)); }),
              TypesetError("Region \"box\" not found"));
    // A negative index needs a check of its own, as a test against the number of pages alone would
    // let it through.
    Set(element, n___page, Real(-1));
    EXPECT_EQ(Detect(element, 0, 0, 5, 5), "undefined");
    // The failed calls above must leave no region active.
    EXPECT_TRUE(Get(element, n___region_active).IsUndefined());
}

TEST_F(ElementRegions, TheHighlightCopiesItsRegionAndReachesTheShader)
{
    const Value element = Typeset("[region,one]ab[/region] [region,two]cd[/region]");
    // The regions here come from the tags in the text and not from SetRegions, so the records are
    // the ones the layout itself writes.
    const Value regions = Get(Get(Method(element, n___get_model, Bool(true)), n___pages_array).At(0), n___region_array);
    ASSERT_EQ(Length(regions), 2);
    const Value two = regions.At(1);
    EXPECT_EQ(Get(two, n___name).ToText(), "two");

    // The middle of the second region's first box, drawn at (30, 40).
    const Value box = Get(two, n___bbox_array).At(0);
    // The middle of the box is used, so that the hit depends neither on the edges nor on rounding.
    const double cx = (Get(box, n___x1).ToReal() + Get(box, n___x2).ToReal()) / 2;
    const double cy = (Get(box, n___y1).ToReal() + Get(box, n___y2).ToReal()) / 2;
    EXPECT_EQ(Detect(element, 30, 40, 30 + cx, 40 + cy), "two");

    // The call returns undefined and not the element, so it cannot be chained like the setters.
    EXPECT_TRUE(Method(element, n_region_set_active, "two"_s, Real(255), Real(0.5)).IsUndefined());
    EXPECT_EQ(Method(element, n_region_get_active).ToText(), "two");
    EXPECT_EQ(Get(element, n___region_glyph_start).ToReal(), Get(two, n___start_glyph).ToReal());
    EXPECT_EQ(Get(element, n___region_glyph_end).ToReal(), Get(two, n___end_glyph).ToReal());
    // Drops the uniforms written so far, so that the two looked for below must come from this
    // draw.
    TakeUniforms();
    Draw(element, 30, 40);
    const std::vector<std::string> uniforms = TakeUniforms();
    // The shader is given the first and last glyph of the region, not its boxes. The colour
    // uniform carries the blend as its fourth component.
    const std::string active = "u_vRegionActive " + Number(Get(two, n___start_glyph).ToReal()) + " " +
                               Number(Get(two, n___end_glyph).ToReal());
    EXPECT_NE(std::find(uniforms.begin(), uniforms.end(), active), uniforms.end());
    EXPECT_NE(std::find(uniforms.begin(), uniforms.end(), "u_vRegionColour 1 0 0 0.5"), uniforms.end());

    // A name in other letters is another name: the error, nothing changed.
    EXPECT_EQ(ErrorOf([&] { Method(element, n_region_set_active, "TWO"_s, Real(65280), Real(1)); }),
              TypesetError("Region \"TWO\" not found"));
    // The name is looked up before anything is stored, so the failed call leaves the earlier
    // region, colour and blend as they were.
    EXPECT_EQ(Method(element, n_region_get_active).ToText(), "two");
    EXPECT_EQ(Get(element, n___region_colour).ToReal(), 255);
    EXPECT_EQ(Get(element, n___region_blend).ToReal(), 0.5);

    // Anything but a string switches the highlight off, with or without a model.
    for (const Value& target : {element, Typeset("")}) {
        Method(target, n_region_set_active, Undefined());
        EXPECT_TRUE(Method(target, n_region_get_active).IsUndefined());
        // The kind is compared as well as the value: the fields go back to the number 0 and not to
        // undefined, which a uniform write would refuse.
        for (const Name* field :
             {&n___region_glyph_start, &n___region_glyph_end, &n___region_colour, &n___region_blend})
            EXPECT_EQ(KindAndText(Get(target, *field)), "number 0");
    }
    // A region is made active first, so that the next line has something to switch off. A number
    // does it just as undefined does.
    Method(element, n_region_set_active, "one"_s, Real(255), Real(1));
    Method(element, n_region_set_active, Real(1));
    EXPECT_TRUE(Method(element, n_region_get_active).IsUndefined());
}

} // namespace
