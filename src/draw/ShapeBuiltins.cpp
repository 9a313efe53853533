// The shape and primitive built-ins: each reads its arguments and calls one shape or builder
// operation.
#include "draw/DrawBuiltins.h"

#include "core/ArgumentGetters.h"
#include "core/Error.h"
#include "core/RValue.h"
#include "draw/Colour.h"
#include "draw/DrawShapes.h"
#include "draw/PrimitiveBuilder.h"

namespace {

// Shared by F_DrawPath, which calls its drawPath member, and Draw_PathServices, which returns it
// by reference, so a change made through that reference shows at the next draw_path.
DrawPathServices s_paths;

// Every float argument below goes through this, so i has to lie within the registered count;
// optional arguments past it go through FloatOr0 instead.
float F(const RValue* args, int i)
{
    return PTGetFloat(args, i);
}

uint32_t C(const RValue* args, int i)
{
    // The value is read as a signed integer and its bits are kept by the cast: -1 becomes
    // 0xFFFFFFFF.
    return uint32_t(PTGetInt32(args, i));
}

// A Boolean outline argument.
uint8_t Flag(const RValue* args, int i)
{
    return PTGetBool(args, i) ? 1 : 0;
}

// An outline given as a number: above 0 means outline.
uint8_t NumberFlag(const RValue* args, int i)
{
    return PTGetReal(args, i) > 0.0 ? 1 : 0;
}

// The two _ext round rectangles read more arguments than the table registers, and arguments are
// padded only to the registered count: one not given reads as 0 instead of past the block.
float FloatOr0(const RValue* args, int argc, int i)
{
    return i < argc ? PTGetFloat(args, i) : 0.0f;
}

// The same guard for a colour. A colour left out becomes 0 and does not fall back to another
// argument.
uint32_t ColourOr0(const RValue* args, int argc, int i)
{
    return i < argc ? C(args, i) : 0;
}

TWL_BUILTIN(F_DrawClear)
{
    // The OR sets the top byte to 255 whatever the script passed: 0x0000FF becomes 0xFF0000FF.
    // draw_clear_alpha leaves the colour as it is and hands its alpha over separately.
    GR_Draw_Clear(C(args, 0) | 0xFF000000);
}

TWL_BUILTIN(F_DrawClearAlpha)
{
    GR_Draw_ClearAlpha(C(args, 0), F(args, 1));
}

TWL_BUILTIN(F_DrawPoint)
{
    GR_Draw_Point(F(args, 0), F(args, 1));
}

TWL_BUILTIN(F_DrawLine)
{
    GR_Draw_Line(F(args, 0), F(args, 1), F(args, 2), F(args, 3));
}

TWL_BUILTIN(F_DrawLineWidth)
{
    GR_Draw_LineWidth(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4));
}

TWL_BUILTIN(F_DrawRectangle)
{
    GR_Draw_Rectangle(F(args, 0), F(args, 1), F(args, 2), F(args, 3), Flag(args, 4));
}

TWL_BUILTIN(F_DrawRoundRect)
{
    // The two fixed 10.0f values stand where draw_roundrect_ext passes its arguments 4 and 5.
    GR_Draw_RoundRect(F(args, 0), F(args, 1), F(args, 2), F(args, 3), 10.0f, 10.0f, Flag(args, 4));
}

TWL_BUILTIN(F_DrawRoundRectExt)
{
    // Five arguments are registered, so 0 to 4 can be read directly, while 5 and 6 need the argc
    // test. A call with five arguments gets 0 for the second corner value and no outline.
    GR_Draw_RoundRect(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), FloatOr0(args, argc, 5),
                      argc > 6 ? NumberFlag(args, 6) : 0);
}

TWL_BUILTIN(F_DrawTriangle)
{
    // The outline is tested as a number here, not through Flag: 0.2 gives an outline, 0 and -1 do
    // not.
    GR_Draw_Triangle(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), NumberFlag(args, 6));
}

TWL_BUILTIN(F_DrawCircle)
{
    GR_Draw_Circle(F(args, 0), F(args, 1), F(args, 2), Flag(args, 3));
}

TWL_BUILTIN(F_DrawEllipse)
{
    GR_Draw_Ellipse(F(args, 0), F(args, 1), F(args, 2), F(args, 3), Flag(args, 4));
}

TWL_BUILTIN(F_DrawArrow)
{
    GR_Draw_Arrow(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4));
}

TWL_BUILTIN(F_DrawButton)
{
    // The last flag is the button's up state, not an outline; Flag serves only to turn the Boolean
    // into 0 or 1.
    GR_Draw_Button(F(args, 0), F(args, 1), F(args, 2), F(args, 3), Flag(args, 4));
}

TWL_BUILTIN(F_DrawHealthbar)
{
    // The script gives only the two end colours. The middle one is made here by merging them at
    // 0.5, and it is passed between them, so the order minimum, middle, maximum has to be kept.
    // The two closing flags switch the background and the border.
    const uint32_t minColour = C(args, 6), maxColour = C(args, 7);
    GR_Draw_Healthbar(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), C(args, 5), minColour,
                      MergeColour(minColour, maxColour, 0.5f), maxColour, PTGetInt32(args, 8), Flag(args, 9),
                      Flag(args, 10));
}

TWL_BUILTIN(F_DrawPath)
{
    const int32_t path = PTGetInt32(args, 0);
    // Read before x and y because it decides whether those two are read at all.
    const bool absolute = PTGetBool(args, 3);
    // An absolute path is drawn where it lies: its x and y are not read.
    const float x = absolute ? 0.0f : F(args, 1);
    const float y = absolute ? 0.0f : F(args, 2);
    // A false return is how a missing path is noticed. It is raised as a script error, so drawPath
    // has to return true for a path it found.
    if (!s_paths.drawPath(path, x, y, absolute)) PTError("Trying to drawn non-existing path.");
}

TWL_BUILTIN(F_DrawPointColour)
{
    GR_Draw_PointColour(F(args, 0), F(args, 1), C(args, 2));
}

TWL_BUILTIN(F_DrawLineColour)
{
    GR_Draw_LineColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), C(args, 4), C(args, 5));
}

TWL_BUILTIN(F_DrawLineWidthColour)
{
    GR_Draw_LineWidthColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), C(args, 5), C(args, 6));
}

TWL_BUILTIN(F_DrawRectangleColour)
{
    GR_Draw_RectangleColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), C(args, 4), C(args, 5), C(args, 6),
                            C(args, 7), Flag(args, 8));
}

TWL_BUILTIN(F_DrawRoundRectColour)
{
    // Uses the same fixed 10 by 10 corners as draw_roundrect; arguments 4 and 5 are the two
    // colours here, not corner sizes.
    GR_Draw_RoundRectColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), 10.0f, 10.0f, C(args, 4), C(args, 5),
                            Flag(args, 6));
}

TWL_BUILTIN(F_DrawRoundRectColourExt)
{
    // Seven arguments are registered, which covers 0 to 6. The second colour and the outline lie
    // past that, so a call with seven arguments draws with 0 as second colour and without an
    // outline.
    GR_Draw_RoundRectColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), C(args, 6),
                            ColourOr0(args, argc, 7), argc > 8 ? Flag(args, 8) : 0);
}

TWL_BUILTIN(F_DrawTriangleColour)
{
    GR_Draw_TriangleColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), C(args, 6),
                           C(args, 7), C(args, 8), Flag(args, 9));
}

TWL_BUILTIN(F_DrawCircleColour)
{
    GR_Draw_CircleColour(F(args, 0), F(args, 1), F(args, 2), C(args, 3), C(args, 4), Flag(args, 5));
}

TWL_BUILTIN(F_DrawEllipseColour)
{
    GR_Draw_EllipseColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), C(args, 4), C(args, 5), Flag(args, 6));
}

TWL_BUILTIN(F_DrawGetCirclePrecision)
{
    // Widened to double because script numbers are reals.
    RValue_MakeReal(result, double(GR_Draw_GetCirclePrecision()));
}

TWL_BUILTIN(F_DrawSetCirclePrecision)
{
    GR_Draw_SetCirclePrecision(PTGetInt32(args, 0));
}

TWL_BUILTIN(F_DrawPrimitiveBegin)
{
    // Both begin built-ins share one builder call; kPrimitiveNoTexture fills the texture place for
    // the untextured form.
    GR_Draw_PrimitiveBegin(PTGetInt32(args, 0), kPrimitiveNoTexture);
}

TWL_BUILTIN(F_DrawPrimitiveBeginTexture)
{
    // The texture may arrive as a pointer or as an integer. Reading it with PTGetInt32 would cut a
    // 64-bit pointer to its low half.
    GR_Draw_PrimitiveBegin(PTGetInt32(args, 0), PTGetPtrOrInt(args, 1));
}

TWL_BUILTIN(F_DrawPrimitiveEnd)
{
    // Ends what either begin built-in started. The script has to call begin, then any of the four
    // vertex built-ins, then this, as each call passes on only its own arguments.
    GR_Draw_PrimitiveEnd();
}

TWL_BUILTIN(F_DrawVertex)
{
    GR_Draw_Vertex(F(args, 0), F(args, 1));
}

TWL_BUILTIN(F_DrawVertexColour)
{
    // The alpha is a separate float in argument 3, after the colour.
    GR_Draw_VertexColour(F(args, 0), F(args, 1), C(args, 2), F(args, 3));
}

TWL_BUILTIN(F_DrawVertexTexture)
{
    GR_Draw_VertexTexture(F(args, 0), F(args, 1), F(args, 2), F(args, 3));
}

TWL_BUILTIN(F_DrawVertexTextureColour)
{
    // Position, texture coordinates, colour and alpha come in that order, so the colour moves from
    // argument 2 in draw_vertex_colour to argument 4 here.
    GR_Draw_VertexTextureColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), C(args, 4), F(args, 5));
}

// The registered counts are the table's own, whatever the built-in reads.
const BuiltinFunctionRow kRows[] = {
    {"draw_clear", F_DrawClear, 1, 0},
    {"draw_clear_alpha", F_DrawClearAlpha, 2, 0},
    {"draw_point", F_DrawPoint, 2, 0},
    {"draw_line", F_DrawLine, 4, 0},
    {"draw_line_width", F_DrawLineWidth, 5, 0},
    {"draw_rectangle", F_DrawRectangle, 5, 0},
    {"draw_roundrect", F_DrawRoundRect, 5, 0},
    {"draw_roundrect_ext", F_DrawRoundRectExt, 5, 0},
    {"draw_triangle", F_DrawTriangle, 7, 0},
    {"draw_circle", F_DrawCircle, 4, 0},
    {"draw_ellipse", F_DrawEllipse, 5, 0},
    {"draw_arrow", F_DrawArrow, 5, 0},
    {"draw_button", F_DrawButton, 5, 0},
    {"draw_healthbar", F_DrawHealthbar, 11, 0},
    {"draw_path", F_DrawPath, 4, 0},
    {"draw_point_color", F_DrawPointColour, 3, 0},
    {"draw_point_colour", F_DrawPointColour, 3, 0},
    {"draw_line_color", F_DrawLineColour, 6, 0},
    {"draw_line_colour", F_DrawLineColour, 6, 0},
    {"draw_line_width_color", F_DrawLineWidthColour, 7, 0},
    {"draw_line_width_colour", F_DrawLineWidthColour, 7, 0},
    {"draw_rectangle_color", F_DrawRectangleColour, 9, 0},
    {"draw_rectangle_colour", F_DrawRectangleColour, 9, 0},
    {"draw_roundrect_color", F_DrawRoundRectColour, 7, 0},
    {"draw_roundrect_colour", F_DrawRoundRectColour, 7, 0},
    {"draw_roundrect_color_ext", F_DrawRoundRectColourExt, 7, 0},
    {"draw_roundrect_colour_ext", F_DrawRoundRectColourExt, 7, 0},
    {"draw_triangle_color", F_DrawTriangleColour, 10, 0},
    {"draw_triangle_colour", F_DrawTriangleColour, 10, 0},
    {"draw_circle_color", F_DrawCircleColour, 6, 0},
    {"draw_circle_colour", F_DrawCircleColour, 6, 0},
    {"draw_ellipse_color", F_DrawEllipseColour, 7, 0},
    {"draw_ellipse_colour", F_DrawEllipseColour, 7, 0},
    {"draw_get_circle_precision", F_DrawGetCirclePrecision, 0, 0},
    {"draw_set_circle_precision", F_DrawSetCirclePrecision, 1, 0},
    {"draw_primitive_begin", F_DrawPrimitiveBegin, 1, 0},
    {"draw_primitive_begin_texture", F_DrawPrimitiveBeginTexture, 2, 0},
    {"draw_primitive_end", F_DrawPrimitiveEnd, 0, 0},
    {"draw_vertex", F_DrawVertex, 2, 0},
    {"draw_vertex_color", F_DrawVertexColour, 4, 0},
    {"draw_vertex_colour", F_DrawVertexColour, 4, 0},
    {"draw_vertex_texture", F_DrawVertexTexture, 4, 0},
    {"draw_vertex_texture_color", F_DrawVertexTextureColour, 6, 0},
    {"draw_vertex_texture_colour", F_DrawVertexTextureColour, 6, 0},
};

} // namespace

// Returns the object itself and not a copy, so a caller must bind it to a reference for its
// changes to reach draw_path.
DrawPathServices& Draw_PathServices()
{
    return s_paths;
}

void RegisterShapeFunctions()
{
    // Each colour built-in has two rows, one per spelling, pointing at the same function. A
    // changed argument count has to be changed in both rows, and a built-in that reads past its
    // count needs an argc test.
    Function_AddTable(kRows);
}
