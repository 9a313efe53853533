/*
 * Holds the current draw colour and alpha in one static object and builds the four corner colours
 * of a textured quad. GR_GetQuadColours works from its own arguments and takes just the corner-id
 * switch from the current state; white quads are answered from a cache that is rebuilt when the
 * alpha changes.
 */
#include "gfx/DrawState.h"

#include <cmath>

namespace {

constexpr uint32_t kCornerIdBits = 0x00010001;

struct WhiteCache {
    float alpha = 1.0f;
    uint32_t plain[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    uint32_t cornerIds[4] = {0xFFFEFFFE, 0xFFFEFFFF, 0xFFFFFFFE, 0xFFFFFFFF};
};

struct ColourState {
    uint32_t colour = 0xFF000000;
    int32_t alpha = 255;
    bool cornerIds = false;
    WhiteCache white;
    uint32_t corners[4] = {};
};

ColourState s_state;

void FillCorners(uint32_t* out, uint32_t colour, bool cornerIds)
{
    if (!cornerIds) {
        out[0] = out[1] = out[2] = out[3] = colour;
        return;
    }
    // Both carrier bits are cleared first so the colour cannot disturb the number: 0xFF336699
    // becomes 0xFF326698, and the last corner is 0xFF336699 again.
    const uint32_t base = colour & ~kCornerIdBits;
    out[0] = base;
    out[1] = base | 0x1;
    out[2] = base | 0x10000;
    out[3] = base | 0x10001;
}

} // namespace

void GR_Draw_SetColour(uint32_t colour)
{
    // The top byte of the argument is discarded in favour of the draw alpha.
    s_state.colour = (uint32_t(s_state.alpha) << 24) | (colour & 0xFFFFFF);
}

void GR_Draw_SetAlpha(float alpha)
{
    // NaN is caught first, because it fails both comparisons and would reach the integer
    // conversion.
    const float clamped = std::isnan(alpha) ? 0.0f : alpha < 0.0f ? 0.0f : alpha > 1.0f ? 1.0f : alpha;
    s_state.alpha = int32_t(clamped * 255.0f);
    s_state.colour = (s_state.colour & 0xFFFFFF) | (uint32_t(s_state.alpha) << 24);
}

uint32_t GR_Draw_GetColour()
{
    return s_state.colour;
}

float GR_Draw_GetAlpha()
{
    return float(s_state.alpha) / 255.0f;
}

int32_t GR_Draw_GetAlphaByte()
{
    return s_state.alpha;
}

uint32_t GR_Draw_AlphaToByte(float alpha)
{
    const float scaled = alpha * 255.0f;
    // Compared as a float first: a huge or NaN alpha never reaches the integer conversion.
    if (!(scaled >= 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return uint32_t(scaled);
}

void GR_Draw_SetCornerIdMode(bool on)
{
    s_state.cornerIds = on;
}

bool GR_Draw_GetCornerIdMode()
{
    return s_state.cornerIds;
}

const uint32_t* GR_GetQuadColours(uint32_t colour, float alpha)
{
    const uint32_t a = GR_Draw_AlphaToByte(alpha);
    if ((colour & 0xFFFFFF) != 0xFFFFFF) {
        FillCorners(s_state.corners, (colour & 0xFFFFFF) | (a << 24), s_state.cornerIds);
        return s_state.corners;
    }
    WhiteCache& white = s_state.white;
    // Both variants are rebuilt together, so switching corner-id mode needs no refresh.
    if (std::fabs(alpha - white.alpha) > 0.0001f) {
        white.alpha = alpha;
        const uint32_t word = 0x00FFFFFF | (a << 24);
        FillCorners(white.plain, word, false);
        FillCorners(white.cornerIds, word, true);
    }
    return s_state.cornerIds ? white.cornerIds : white.plain;
}

void GR_Draw_ResetColourState()
{
    s_state = ColourState{};
}
