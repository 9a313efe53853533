#pragma once
// DrawShapes: the untextured shapes of scripts (points, lines, rectangles, round rectangles,
// ellipses and circles, triangles, arrows, health bars, buttons), the screen clears and the
// circle precision with its table.
//
// Every shape writes its vertices straight into the vertex batch with the device's white
// texture, at the current draw depth. Vertex counts, orders and offsets are fixed: most shapes
// add one pixel to their coordinates so that they cover the pixels the games expect. Colours
// are 0xBBGGRR; a shape's given colours take the current draw alpha, the plain shapes use the
// draw colour word. An outline flag counts only when it equals 1.

#include <cstdint>

constexpr int kCirclePrecisionMin = 4;
constexpr int kCirclePrecisionMax = 64;

// At least 4, at most 64, else rounded down to a multiple of 4; the table is rebuilt.
void GR_Draw_SetCirclePrecision(int32_t segments);
int32_t GR_Draw_GetCirclePrecision();
// Precision 24 and its table, as at start-up.
void GR_Draw_InitCircleTable();
// Entries 0 to the precision of the circle table (entry precision closes the circle).
float GR_Draw_CircleCos(int index);
float GR_Draw_CircleSin(int index);

// Both flush the batch, then clear colour, depth and stencil; the alpha is the colour's top byte.
void GR_Draw_Clear(uint32_t colour);
void GR_Draw_ClearAlpha(uint32_t colour, float alpha);

// An opaque white box from (0, 0) to (width, height) at the draw depth, as a strip of untextured
// vertices without the shapes' pixel offset, sent to the device at once: the mark a clipped
// sequence text makes in the stencil.
void GR_Draw_WhiteBox(float width, float height);

void GR_Draw_Point(float x, float y);
void GR_Draw_PointColour(float x, float y, uint32_t colour);
void GR_Draw_Line(float x1, float y1, float x2, float y2);
void GR_Draw_LineColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2);
void GR_Draw_LineWidth(float x1, float y1, float x2, float y2, float width);
void GR_Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, uint32_t colour1, uint32_t colour2);
void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, uint8_t outline);
void GR_Draw_RectangleColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2,
                             uint32_t colour3, uint32_t colour4, uint8_t outline);
void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float radiusX, float radiusY, uint8_t outline);
void GR_Draw_RoundRectColour(float x1, float y1, float x2, float y2, float radiusX, float radiusY, uint32_t colour1,
                             uint32_t colour2, uint8_t outline);
void GR_Draw_Circle(float x, float y, float r, uint8_t outline);
void GR_Draw_CircleColour(float x, float y, float r, uint32_t colour1, uint32_t colour2, uint8_t outline);
void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, uint8_t outline);
void GR_Draw_EllipseColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2, uint8_t outline);
void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, uint8_t outline);
void GR_Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t colour1,
                            uint32_t colour2, uint32_t colour3, uint8_t outline);
void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size);
// direction: 0 from the left, 1 from the right, 2 from the top, 3 from the bottom (others: 0).
void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t backColour, uint32_t minColour,
                       uint32_t midColour, uint32_t maxColour, int32_t direction, uint8_t showBack, uint8_t showBorder);
void GR_Draw_Button(float x1, float y1, float x2, float y2, uint8_t up);

// The workers: complete colour words (alpha included).
void GR_Draw_EllipseInternal(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, uint8_t outline);
void GR_Draw_RoundRectInternal(float x1, float y1, float x2, float y2, float radiusX, float radiusY, uint32_t centre,
                               uint32_t edge, uint8_t outline);

// r | g << 8 | b << 16.
uint32_t Colour_MakeRGB(uint8_t r, uint8_t g, uint8_t b);
