/*
 * Draws the overlay's rectangles and bitmap text as batched quads in window pixels.
 * DebugOverlay_BeginDraw stores the current state in the single s_saved and sets a pixel view, the
 * drawing calls write vertices into space taken from the shared batch, and DebugOverlay_EndDraw
 * flushes them before restoring the state. The bracket cannot be nested, because a second begin
 * would overwrite s_saved. Drawing and measuring share one font record, fetched on demand and kept
 * until DebugFont_Free.
 */
#include "gfx/DebugDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gfx/DebugOverlay.h"
#include "gfx/Frame.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/MatrixStore.h"
#include "gfx/RenderState.h"
#include "gfx/RenderTarget.h"
#include "gfx/Texture.h"
#include "gfx/VertexBatch.h"

namespace {

constexpr uint32_t kStride = kDebugVertexBytes;
constexpr float kFontWidth = 256.0f;
constexpr float kFontHeight = 128.0f;
// The bracket turns the depth test off, so these depths do not decide what covers what; the order
// of the calls does.
constexpr float kTextDepth = 0.7f;
constexpr float kRectDepth = 0.5f;
constexpr int kTabStop = 64;
constexpr int kFormatBytes = 2048;
constexpr unsigned kLineHeightCode = '@';

struct FontState {
    bool asked = false;
    Texture* texture = nullptr;
    const uint8_t* glyphs = nullptr;
    int glyphCount = 0;
};

FontState s_font;

// The font is asked for by the first text drawn or measured, not before: most runs never show the
// overlay.
FontState& Font()
{
    FontState& font = s_font;
    // asked is set only once a font service exists, so calls made earlier do not use up the single
    // attempt.
    if (!font.asked && DebugOverlay_Services().font) {
        font.asked = true;
        // A failure resets the record but keeps asked true, so half-filled results are dropped and
        // the service is not called again until DebugFont_Free.
        if (!DebugOverlay_Services().font(&font.texture, &font.glyphs, &font.glyphCount) || font.glyphs == nullptr)
            font = FontState{true};
    }
    return font;
}

// What DebugOverlay_BeginDraw changed, for EndDraw.
struct SavedState {
    uint32_t depthTest = 0, cull = 0, lighting = 0, fog = 0;
    Matrix view{}, projection{};
    int viewport[4] = {};
};
SavedState s_saved;

// The glyph of a code, or null past the table (such codes advance like a space).
const uint8_t* Glyph(const FontState& font, unsigned code)
{
    // An entry is four bytes: left, top, width and height in font texture pixels. Code 65 starts
    // at byte 260. With an empty table each code gives null.
    return code < unsigned(font.glyphCount) ? font.glyphs + size_t(code) * 4 : nullptr;
}

float Advance(const FontState& font, unsigned code)
{
    const uint8_t* glyph = Glyph(font, code);
    // Codes past the table borrow the width of the space; if the table is too short even for that,
    // they advance by 0.
    if (glyph == nullptr) glyph = Glyph(font, ' ');
    return glyph != nullptr ? float(glyph[2]) : 0.0f;
}

int Length(const char* text, int maxChars)
{
    const size_t length = std::strlen(text);
    // For "Hello", a limit of 3 gives 3, while 9 or -1 gives 5. strlen runs in each case, so the
    // text must be null-terminated even when a limit is passed.
    return maxChars < 0 || size_t(maxChars) > length ? int(length) : maxChars;
}

} // namespace

void DebugOverlay_BeginDraw()
{
    RenderStateManager& rs = g_RenderStateManager;
    rs.PushStates();
    s_saved.depthTest = rs.GetRenderState(eRS_ZEnable);
    s_saved.cull = rs.GetRenderState(eRS_CullMode);
    s_saved.lighting = rs.GetRenderState(eRS_Lighting);
    s_saved.fog = rs.GetRenderState(eRS_FogEnable);
    GR_GetMatrix(eMatrixView, &s_saved.view);
    GR_GetMatrix(eMatrixProjection, &s_saved.projection);
    std::memcpy(s_saved.viewport, g_FramePacing.viewport, sizeof s_saved.viewport);

    // A size of 0 counts as 1, which keeps the divisions by w and h below valid.
    const float w = float(g_GraphicsDevice.backBufferWidth > 0 ? g_GraphicsDevice.backBufferWidth : 1);
    const float h = float(g_GraphicsDevice.backBufferHeight > 0 ? g_GraphicsDevice.backBufferHeight : 1);
    GR_SetViewport(0, 0, int(w), int(h));
    const Matrix identity = Matrix_Identity();
    Matrix view = identity;
    // Moves the top left origin to the centre of the view: at 1280 by 720, x shifts by -640 -
    // 1/1280 and y by 1/720 - 360. The negative height given to the projection makes y grow
    // downwards, and the 16000 in z places the small overlay depths in the middle of the 1 to
    // 32000 range.
    view.m[12] = -(w / 2.0f) - 1.0f / w;
    view.m[13] = 1.0f / h - (h / 2.0f);
    view.m[14] = 16000.0f;
    Matrix projection;
    Matrix_BuildOrtho(&projection, w, -h, 1.0f, 32000.0f);
    GR_SetMatrixAndInvalidate(eMatrixWorld, &identity);
    GR_SetMatrixAndInvalidate(eMatrixView, &view);
    GR_SetMatrixAndInvalidate(eMatrixProjection, &projection);
    rs.SetRenderState(eRS_ZEnable, 0);
    rs.SetRenderState(eRS_CullMode, 0);
    rs.SetRenderState(eRS_Lighting, 0);
    rs.SetRenderState(eRS_FogEnable, 0);
    rs.SetRenderState(eRS_AlphaBlendEnable, 1);
    // Opening the bracket also asks for the font; without one the stage keeps its texture.
    if (Texture* texture = Font().texture) GR_D3D_SetTexture(GR_VB_GetBaseTextureStage(), texture);
}

void DebugOverlay_EndDraw()
{
    RenderStateManager& rs = g_RenderStateManager;
    // The flush comes first so that vertices still queued are drawn with the overlay's view and
    // states, not with the restored ones.
    GR_VB_Flush();
    GR_D3D_SetTexture(GR_VB_GetBaseTextureStage(), nullptr);
    rs.SetRenderState(eRS_ZEnable, s_saved.depthTest);
    rs.SetRenderState(eRS_CullMode, s_saved.cull);
    rs.SetRenderState(eRS_Lighting, s_saved.lighting);
    rs.SetRenderState(eRS_FogEnable, s_saved.fog);
    rs.SetRenderState(eRS_AlphaBlendEnable, 1);
    GR_SetMatrixAndInvalidate(eMatrixView, &s_saved.view);
    GR_SetMatrixAndInvalidate(eMatrixProjection, &s_saved.projection);
    GR_SetViewport(s_saved.viewport[0], s_saved.viewport[1], s_saved.viewport[2], s_saved.viewport[3]);
    rs.PopStates();
}

void DebugOverlay_FillRect(float x, float y, float width, float height, uint32_t colour)
{
    // The white texture leaves the vertex colour unchanged when the two are multiplied, so all
    // texture coordinates can be 0. When the batch gives no space the rectangle is dropped.
    auto* out = static_cast<uint8_t*>(GR_VB_AllocVerts(ePrimTriangleStrip, GR_D3D_GetWhiteTexture(), kStride, 4));
    if (out == nullptr) return;
    QuadVertex_Write(out, x, y + height, kRectDepth, colour, 0, 0);
    QuadVertex_Write(out + kStride, x, y, kRectDepth, colour, 0, 0);
    QuadVertex_Write(out + 2 * kStride, x + width, y + height, kRectDepth, colour, 0, 0);
    QuadVertex_Write(out + 3 * kStride, x + width, y, kRectDepth, colour, 0, 0);
}

int DebugFont_DrawText(float x, float y, float xscale, float yscale, uint32_t colour, const char* text, int maxChars)
{
    const FontState& font = Font();
    if (font.glyphs == nullptr || text == nullptr) return 0;
    // The text is one allocation of six vertices per character, so it is cut to what a batch can
    // hold: a limit of 6000 vertices would allow 1000 characters.
    const int length = std::min(Length(text, maxChars), GR_VB_GetMaxBatchVertices() / 6);
    const float startX = std::trunc(x);
    float penX = startX;
    const float penY = std::trunc(y);
    if (length <= 0) return 0;
    auto* out = static_cast<uint8_t*>(GR_VB_AllocVerts(ePrimTriangleList, font.texture, kStride, length * 6));
    if (out == nullptr) return 0;
    int used = 0;
    for (int i = 0; i < length; ++i) {
        const unsigned code = static_cast<unsigned char>(text[i]);
        if (code == '\t') {
            // Stops are counted from window x 0, not from the start of the text, and ignore
            // xscale: a pen at 70 goes to 128, and one already at 64 stays there.
            penX = std::ceil(penX / kTabStop) * kTabStop;
            continue;
        }
        const uint8_t* glyph = Glyph(font, code);
        if (code == ' ' || glyph == nullptr) {
            penX += Advance(font, code) * xscale;
            continue;
        }
        const float right = penX + float(glyph[2]) * xscale;
        const float bottom = penY + float(glyph[3]) * yscale;
        // Texture coordinates use the unscaled glyph size, while the corners use the scaled one. A
        // glyph at left 16 with width 8 spans u 0.0625 to 0.09375.
        const float u0 = float(glyph[0]) / kFontWidth, v0 = float(glyph[1]) / kFontHeight;
        const float u1 = float(glyph[0] + glyph[2]) / kFontWidth, v1 = float(glyph[1] + glyph[3]) / kFontHeight;
        // Placed by used and not by i, so skipped spaces and tabs leave no gaps and the unused
        // vertices all lie at the end.
        uint8_t* v = out + size_t(used) * 6 * kStride;
        QuadVertex_Write(v, penX, penY, kTextDepth, colour, u0, v0);
        QuadVertex_Write(v + kStride, right, penY, kTextDepth, colour, u1, v0);
        QuadVertex_Write(v + 2 * kStride, penX, bottom, kTextDepth, colour, u0, v1);
        QuadVertex_Write(v + 3 * kStride, right, penY, kTextDepth, colour, u1, v0);
        QuadVertex_Write(v + 4 * kStride, right, bottom, kTextDepth, colour, u1, v1);
        QuadVertex_Write(v + 5 * kStride, penX, bottom, kTextDepth, colour, u0, v1);
        ++used;
        penX = right;
    }
    // Gives the unused tail back to the batch: "a b" reserves 18 vertices, writes 12 and returns
    // 6. Nothing else may be allocated between the reservation and this call.
    if (used < length) GR_VB_Rewind((length - used) * 6);
    return int(penX - startX);
}

namespace {

int DrawFormatted(float x, float y, uint32_t colour, const char* format, va_list args)
{
    char text[kFormatBytes];
    // vsnprintf cuts longer output to 2047 characters and a terminator.
    std::vsnprintf(text, sizeof text, format, args);
    return DebugFont_DrawText(x, y, 1.0f, 1.0f, colour, text);
}

} // namespace

int DebugFont_Printf(float x, float y, uint32_t colour, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int width = DrawFormatted(x, y, colour, format, args);
    va_end(args);
    return width;
}

int DebugFont_PrintfCentred(float y, float width, uint32_t colour, const char* format, ...)
{
    char text[kFormatBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // With width 640 and a text 101 wide, x is (641 - 101) / 2 = 270. A text wider than the area
    // starts at a negative x.
    const float x = (width + 1.0f - float(DebugFont_TextWidth(text))) / 2.0f;
    return DebugFont_DrawText(x, y, 1.0f, 1.0f, colour, text);
}

int DebugFont_PrintfOutlined(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...)
{
    char text[kFormatBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const float offsets[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    // The four outline copies go first so that the last draw lies on top of them. The 2 added to
    // the width is the outline's pixel on either side.
    for (const auto& d : offsets) DebugFont_DrawText(x + d[0], y + d[1], 1.0f, 1.0f, outline, text);
    return DebugFont_DrawText(x, y, 1.0f, 1.0f, colour, text) + 2;
}

// Measures at scale 1 and truncates nothing to the batch limit, so callers that draw scaled must
// scale the result themselves.
int DebugFont_TextWidth(const char* text, int maxChars)
{
    const FontState& font = Font();
    if (font.glyphs == nullptr || text == nullptr) return 0;
    const int length = Length(text, maxChars);
    int width = 0;
    for (int i = 0; i < length; ++i) {
        const unsigned code = static_cast<unsigned char>(text[i]);
        if (code != '\t') width += int(Advance(font, code));
    }
    return width;
}

int DebugFont_LineHeight()
{
    const FontState& font = Font();
    const uint8_t* glyph = font.glyphs != nullptr ? Glyph(font, kLineHeightCode) : nullptr;
    return glyph != nullptr ? glyph[3] + 2 : 0;
}

void DebugFont_Free()
{
    // Never through Font(): forgetting a font that was never made must not make it.
    if (s_font.texture != nullptr) GR_Texture_Free(s_font.texture);
    // Clearing asked lets the next use fetch the font again. The glyph table is only forgotten
    // here, not freed.
    s_font = FontState{};
}
