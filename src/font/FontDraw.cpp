// The glyph drawing of one line: each character's glyph looked up (a TrueType glyph rendered
// into the cache first), kerned against the previous glyph, drawn as one textured quad of its
// box on the sheet (the glyph with a one-pixel border) or as its sprite frame, and the pen
// advanced by its shift.
#include "font/Font.h"

#include "draw/Colour.h"
#include "gfx/DrawState.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteTable.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturedQuad.h"

#include <cmath>

namespace {

// Calls draw(glyph, kerning) for each character that has a glyph, kerning the amount of the
// pair with the previous glyph (0 for none); draw returns false to end the line.
template <class Draw>
void ForEachGlyph(CFontTW& font, const uint32_t* text, bool kern, Draw draw)
{
    // A null text counts as an empty line. Other text must end in 0, since nothing else bounds the
    // loop.
    if (text == nullptr) return;
    const FontGlyph* previous = nullptr;
    for (const uint32_t* c = text; *c != 0; ++c) {
        FontGlyph* glyph = font.FindGlyph(*c);
        // FindGlyph has already tried the replacement character, so null means the font has
        // neither glyph. The character then takes no width and previous stays as it was, so the
        // glyphs on either side of it are kerned as neighbours.
        if (glyph == nullptr) continue;
        float kerning = 0.0f;
        // The pair is looked up by the previous glyph's own character, not the text's, so a
        // character drawn as the replacement is kerned as 0x25AF. The first glyph of a line has no
        // predecessor and gets 0.
        if (kern && previous != nullptr)
            if (const KerningPair* pair = font.FindKerning(previous->character, glyph)) kerning = pair->amount;
        // The sheet paths of DrawText, DrawTextSpaced and DrawTextTransformedExt pass on
        // Texture_EmitQuad's result here, so a quad that is refused ends the line.
        if (!draw(*glyph, kerning)) return;
        previous = glyph;
    }
}

// The colour's position t along the line's measured width; 0 for a line of no width.
float Along(float done, int32_t width)
{
    return width != 0 ? done / float(width) : 0.0f;
}

// One colour per corner of a glyph, clockwise from the top left, which is the order the
// DrawGeneral calls take them in.
struct Corners {
    uint32_t tl, tr, br, bl;
};

Corners Gradient(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float t0, float t1)
{
    return {MergeColour(c1, c2, t0), MergeColour(c1, c2, t1), MergeColour(c4, c3, t1), MergeColour(c4, c3, t0)};
}

// The glyph box's texture coordinates on the sheet.
struct GlyphUV {
    float uL, vT, uR, vB;
};

// The box takes in one texel around the glyph: x 10 and width 8 give 9 to 19 on the sheet, and
// with an entry at sourceX 100, 109 to 119 on the page. The quads built by the callers are widened
// by the same two pixels, so box and quad must change together.
GlyphUV UVOf(const FontGlyph& g, const TexturePageEntry* entry, const TexturePage& page, float pad)
{
    // Without an entry the glyph positions already count from the page's corner, as on a glyph
    // cache's page.
    if (entry == nullptr)
        return {float(g.x - 1) * page.texelWidth, float(g.y - 1) * page.texelHeight,
                float(g.x - 1 + g.width + 2) * page.texelWidth, float(g.y - 1 + g.height + 2) * page.texelHeight};
    return {(float(entry->sourceX + g.x - 1) - pad) * page.texelWidth,
            (float(entry->sourceY + g.y - 1) - pad) * page.texelHeight,
            (float(entry->sourceX + g.x - 1 + g.width + 2) + pad) * page.texelWidth,
            (float(entry->sourceY + g.y - 1 + g.height + 2) + pad) * page.texelHeight};
}

} // namespace

void CFontTW::DrawText(float x, float y, const uint32_t* text, uint32_t colour, float alpha)
{
    // The ascender offset lifts the line in scaled units: y 100, offset 4 and scale 2 give a top
    // of 92.
    float top = y - float(m_ascenderOffset) * m_scaleY;
    if (m_sprite >= 0) {
        const CSprite* sprite = Sprite_Get(m_sprite);
        if (sprite == nullptr) return;
        // The sprite is placed by its origin, so adding the scaled origin puts the frame's top
        // left corner at the pen.
        x += float(sprite->m_originX) * m_scaleX;
        top += float(sprite->m_originY) * m_scaleY;
        ForEachGlyph(*this, text, false, [&](const FontGlyph& g, float) {
            // A space moves the pen but is never drawn, even when the sprite's map has a frame for
            // it.
            if (g.character != 32)
                sprite->Draw(float(g.width), float(g.offset) * m_scaleX + x, top, m_scaleX, m_scaleY, 0.0f, colour,
                             alpha);
            x += float(g.shift) * m_scaleX;
            return true;
        });
        return;
    }
    const TexturePage* page = TexturePage_Get(SheetPage(), false, false, false, true);
    const uint32_t* corners = GR_GetQuadColours(colour, alpha);
    // The four colours are copied so that the loop does not depend on what later calls do to the
    // storage behind the returned pointer.
    const uint32_t c[4] = {corners[0], corners[1], corners[2], corners[3]};
    const float pad = m_padding;
    ForEachGlyph(*this, text, true, [&](const FontGlyph& g, float kerning) {
        x += kerning * m_scaleX;
        // A TrueType glyph may have moved the cache's page: look it up again.
        if (page == nullptr) return true;
        // A glyph without a place in the cache still advances the pen, so the rest of the line
        // stays where it would be.
        if (!Drawable(g)) {
            x += float(g.shift) * m_scaleX;
            return true;
        }
        // Starts one unit left of and above the glyph to make room for the border. With the pen at
        // 50, offset 2, width 8, scale 1 and no padding, the quad runs from 51 to 61.
        const float x0 = (float(g.offset) * m_scaleX + x) - 1.0f, y0 = top - 1.0f;
        const float left = x0 - pad, upper = y0 - pad;
        const float right = float(g.width + 2) * m_scaleX + x0 + pad;
        const float bottom = float(g.height + 2) * m_scaleY + y0 + pad;
        const GlyphUV uv = UVOf(g, m_entry, *page, pad);
        // The pen moves after x0 was taken from it and before the return, which leaves the lambda.
        x += float(g.shift) * m_scaleX;
        return Texture_EmitQuad(page->texture, left, upper, right, upper, right, bottom, left, bottom, uv.uL, uv.vT,
                                uv.uR, uv.vB, c[0], c[1], c[2], c[3]);
    });
}

void CFontTW::DrawTextColour(float x, float y, const uint32_t* text, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                             float alpha)
{
    // The gradient spans the whole line, so its width must be known before the first glyph is
    // drawn.
    const int32_t width = TextWidth(text, 0.0f);
    // Sums the advances without kerning, while x takes kerning in; it serves the gradient and not
    // the placing.
    float done = 0.0f;
    const CSprite* sprite = m_sprite >= 0 ? Sprite_Get(m_sprite) : nullptr;
    // A null sprite would otherwise stand for both a sheet font and a sprite that is gone. After
    // this test it means a sheet font, which is also what turns kerning on below.
    if (m_sprite >= 0 && sprite == nullptr) return;
    const int32_t page = SheetPage();
    const float top = y - float(m_ascenderOffset) * m_scaleY;
    ForEachGlyph(*this, text, sprite == nullptr, [&](const FontGlyph& g, float kerning) {
        x += kerning * m_scaleX;
        const float advance = float(g.shift) * m_scaleX;
        const Corners k = Gradient(c1, c2, c3, c4, Along(done, width), Along(advance + done, width));
        if (sprite != nullptr) {
            if (g.character != 32)
                sprite->DrawGeneral(g.width, 0.0f, 0.0f, float(sprite->m_width), float(sprite->m_height),
                                    float(g.offset) * m_scaleX + x, top, m_scaleX, m_scaleY, 0.0f, k.tl, k.tr, k.br,
                                    k.bl, alpha);
        } else if (!Drawable(g)) {
            // Measured, never drawn: the cache had no cell for it.
        } else if (m_entry != nullptr) {
            // The position is relative to the entry, so sourceX and sourceY are not added as they
            // are in UVOf. The cast is there because the call takes a non-const entry.
            TPE_DrawGeneral(const_cast<TexturePageEntry*>(m_entry), float(g.x - 1), float(g.y - 1), float(g.width + 2),
                            float(g.height + 2), x + float(g.offset) - 1.0f, top - 1.0f, m_scaleX, m_scaleY, 0.0f, k.tl,
                            k.tr, k.br, k.bl, alpha);
        } else {
            TexturePage_DrawGeneral(page, float(g.x - 1), float(g.y - 1), float(g.width + 2), float(g.height + 2),
                                    x + float(g.offset) - 1.0f, top - 1.0f, 1.0f, 1.0f, 0.0f, k.tl, k.tr, k.br, k.bl,
                                    alpha);
        }
        // Reached for drawn and undrawn glyphs alike, so pen and gradient stay in step with each
        // other.
        x += advance;
        done += advance;
        return true;
    });
}

void CFontTW::DrawTextSpaced(float x, float y, const uint32_t* text, uint32_t colour, float alpha, float spacing,
                             float spaceExtra)
{
    // Places the line by the tallest glyph as well as the ascender: tallest 20, ascender 16,
    // ascender offset 1 and scale 2 put the top 6 below y.
    const float top = y + float(m_tallest - m_ascender - m_ascenderOffset) * m_scaleY;
    if (m_sprite >= 0) {
        const CSprite* sprite = Sprite_Get(m_sprite);
        if (sprite == nullptr) return;
        x += float(sprite->m_originX) * m_scaleX;
        const float spriteTop = top + float(sprite->m_originY) * m_scaleY;
        ForEachGlyph(*this, text, false, [&](const FontGlyph& g, float) {
            if (g.character != 32)
                sprite->Draw(float(g.width), float(g.offset) * m_scaleX + x, spriteTop, m_scaleX, m_scaleY, 0.0f,
                             colour, alpha);
            // The spacing is added after scaling, so it is in drawing units and does not grow with
            // the font's scale.
            x += float(g.shift) * m_scaleX + spacing;
            return true;
        });
        return;
    }
    const TexturePage* page = TexturePage_Get(SheetPage(), false, false, false, true);
    const uint32_t* corners = GR_GetQuadColours(colour, alpha);
    const uint32_t c[4] = {corners[0], corners[1], corners[2], corners[3]};
    const float pad = m_padding;
    ForEachGlyph(*this, text, true, [&](const FontGlyph& g, float kerning) {
        x += kerning * m_scaleX;
        if (page == nullptr) return true;
        if (!Drawable(g)) {
            // With shift 8, scale 1, spacing 2 and spaceExtra 5, a letter advances 10 and a space
            // 15. The drawn path below uses the same sum; the two must stay equal, or a line would
            // shift depending on what the cache holds.
            x += float(g.shift) * m_scaleX + spacing + (g.character == 32 ? spaceExtra : 0.0f);
            return true;
        }
        const float x0 = (float(g.offset) * m_scaleX + x) - 1.0f, y0 = top - 1.0f;
        const float left = x0 - pad, upper = y0 - pad;
        const float right = float(g.width + 2) * m_scaleX + x0 + pad;
        const float bottom = float(g.height + 2) * m_scaleY + y0 + pad;
        const GlyphUV uv = UVOf(g, m_entry, *page, pad);
        x += float(g.shift) * m_scaleX + spacing + (g.character == 32 ? spaceExtra : 0.0f);
        return Texture_EmitQuad(page->texture, left, upper, right, upper, right, bottom, left, bottom, uv.uL, uv.vT,
                                uv.uR, uv.vB, c[0], c[1], c[2], c[3]);
    });
}

void CFontTW::DrawTextTransformedExt(float x, float y, const uint32_t* text, float xs, float ys, float angle,
                                     uint32_t colour, float alpha)
{
    const uint32_t* corners = GR_GetQuadColours(colour, alpha);
    const uint32_t c4[4] = {corners[0], corners[1], corners[2], corners[3]};
    const float pad = m_padding;
    // Angles within a thousandth of a degree of 0 take the upright paths. Written as a negated
    // comparison, the test sends a NaN angle to the rotated path.
    const bool rotated = !(std::fabs(angle) < 0.001f);
    const float a = angle * 0.017453292f;
    // Degrees become radians first (90 gives about 1.5708). The upright values 0 and 1 let the
    // sprite loop share its pen steps: with them px moves by the plain scaled shift and py stays
    // put.
    const float s = rotated ? std::sin(a) : 0.0f, c = rotated ? std::cos(a) : 1.0f;
    if (m_sprite >= 0) {
        const CSprite* sprite = Sprite_Get(m_sprite);
        if (sprite == nullptr) return;
        const float xo = float(sprite->m_originX), yo = float(sprite->m_originY);
        float px, py;
        if (!rotated) {
            px = x + xo * xs;
            py = y - float(m_ascenderOffset) * ys + yo * ys;
        } else {
            px = x - s * ys * float(m_ascenderOffset) + (xo * c * xs + yo * s * xs);
            py = y - c * ys * float(m_ascenderOffset) + (-xo * s * xs + yo * c * xs);
        }
        ForEachGlyph(*this, text, false, [&](const FontGlyph& g, float) {
            if (g.character != 32) {
                if (!rotated) {
                    sprite->Draw(float(g.width), float(g.offset) * xs + px, py, xs, ys, angle, colour, alpha);
                } else {
                    // The glyph's offset runs along the turned baseline, so it changes both
                    // coordinates.
                    sprite->Draw(float(g.width), px + float(g.offset) * c * xs, py - float(g.offset) * s * xs, xs, ys,
                                 angle, colour, alpha);
                }
            }
            // The pen follows the baseline (c, -s). As y grows downwards, a positive angle turns
            // the line counterclockwise: at 90 degrees a shift of 10 moves the pen 10 up.
            px += float(g.shift) * c * xs;
            py -= float(g.shift) * s * xs;
            return true;
        });
        return;
    }
    if (!rotated) {
        // The border above the glyph is scaled with the text here: y 100, ascender offset 4 and ys
        // 2 give 100 - 8 - 2 = 90. The offset - 1 below does the same for the left border.
        const float y0 = (y - float(m_ascenderOffset) * ys) - ys;
        ForEachGlyph(*this, text, true, [&](const FontGlyph& g, float kerning) {
            x += kerning * xs;
            // Looked up for each glyph, because the FindGlyph call just before may have rendered a
            // glyph into the cache and changed its page.
            const TexturePage* page = TexturePage_Get(SheetPage(), false, false, false, true);
            if (page == nullptr) return true;
            if (!Drawable(g)) {
                x += float(g.shift) * xs;
                return true;
            }
            const float x0 = float(g.offset - 1) * xs + x;
            const float right = x0 + float(g.width + 2) * xs + pad, bottom = y0 + float(g.height + 2) * ys + pad;
            const GlyphUV uv = UVOf(g, m_entry, *page, pad);
            x += float(g.shift) * xs;
            return Texture_EmitQuad(page->texture, x0 - pad, y0 - pad, right, y0 - pad, right, bottom, x0 - pad, bottom,
                                    uv.uL, uv.vT, uv.uR, uv.vB, c4[0], c4[1], c4[2], c4[3]);
        });
        return;
    }
    float px = x - s * ys * float(m_ascenderOffset), py = y - c * ys * float(m_ascenderOffset);
    ForEachGlyph(*this, text, true, [&](const FontGlyph& g, float kerning) {
        px += kerning * c * xs;
        py -= kerning * s * xs;
        const TexturePage* page = TexturePage_Get(SheetPage(), false, false, false, true);
        if (page == nullptr) return true;
        if (!Drawable(g)) {
            px += float(g.shift) * c * xs;
            py -= float(g.shift) * s * xs;
            return true;
        }
        const float tlx = px + float(g.offset) * c * xs - 1.0f, tly = py - float(g.offset) * s * xs + 1.0f;
        // The box's top edge (wx, wy) and left edge (hx, hy) as vectors. At 90 degrees and scale
        // 1, a glyph 8 by 14 gives (0, -10) and (16, 0). The corners are the top left plus the
        // first, both, then the second, in the clockwise order of the colours.
        const float wx = float(g.width + 2) * xs * c, wy = -float(g.width + 2) * xs * s;
        const float hx = float(g.height + 2) * ys * s, hy = float(g.height + 2) * ys * c;
        const GlyphUV uv = UVOf(g, m_entry, *page, pad);
        px += float(g.shift) * c * xs;
        py -= float(g.shift) * s * xs;
        return Texture_EmitQuad(page->texture, tlx - pad, tly - pad, tlx + wx - pad, tly + wy - pad,
                                tlx + wx + hx + pad, tly + wy + hy + pad, tlx + hx + pad, tly + hy + pad, uv.uL, uv.vT,
                                uv.uR, uv.vB, c4[0], c4[1], c4[2], c4[3]);
    });
}

void CFontTW::DrawTextTransformedColour(float x, float y, const uint32_t* text, float xs, float ys, float angle,
                                        uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha)
{
    const int32_t width = TextWidth(text, 0.0f);
    const float a = angle * 0.017453292f;
    // No separate upright path here: an angle of 0 gives sine 0 and cosine 1, and the same
    // formulas then describe a level line.
    const float s = std::sin(a), c = std::cos(a);
    float px = x - s * ys * float(m_ascenderOffset), py = y - c * ys * float(m_ascenderOffset);
    float done = 0.0f;
    const CSprite* sprite = m_sprite >= 0 ? Sprite_Get(m_sprite) : nullptr;
    if (m_sprite >= 0) {
        if (sprite == nullptr) return;
        const float xo = float(sprite->m_originX), yo = float(sprite->m_originY);
        px += xo * c * xs + yo * s * xs;
        py += -xo * s * xs + yo * c * xs;
    }
    const int32_t page = SheetPage();
    ForEachGlyph(*this, text, sprite == nullptr, [&](const FontGlyph& g, float kerning) {
        px += kerning * c * xs;
        py -= kerning * s * xs;
        // Progress is scaled by m_scaleX and not by xs, because the width came from TextWidth,
        // which knows nothing of xs. Stretching the line therefore leaves each glyph's colours as
        // they were.
        const Corners k = Gradient(c1, c2, c3, c4, Along(done, width), Along(float(g.shift) * m_scaleX + done, width));
        if (sprite != nullptr) {
            if (g.character != 32)
                sprite->DrawGeneral(g.width, 0.0f, 0.0f, float(sprite->m_width), float(sprite->m_height),
                                    px + float(g.offset) * c * xs, py - float(g.offset) * s * xs, xs, ys, angle, k.tl,
                                    k.tr, k.br, k.bl, alpha);
        } else if (Drawable(g)) {
            const float gx = px + float(g.offset - 1) * c * xs - s * xs;
            const float gy = py - c * xs - float(g.offset - 1) * s * xs;
            if (m_entry != nullptr) {
                TPE_DrawGeneral(const_cast<TexturePageEntry*>(m_entry), float(g.x - 1), float(g.y - 1),
                                float(g.width + 2), float(g.height + 2), gx, gy, xs, ys, a, k.tl, k.tr, k.br, k.bl,
                                alpha);
            } else {
                TexturePage_DrawGeneral(page, float(g.x - 1), float(g.y - 1), float(g.width + 2), float(g.height + 2),
                                        gx, gy, xs, ys, a, k.tl, k.tr, k.br, k.bl, alpha);
            }
        }
        // Moves along the baseline as in DrawTextTransformedExt; done is advanced separately
        // because it measures the unstretched line.
        px += float(g.shift) * c * xs;
        py -= float(g.shift) * s * xs;
        done += float(g.shift) * m_scaleX;
        return true;
    });
}
