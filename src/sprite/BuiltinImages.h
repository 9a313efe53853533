#pragma once
// The runner's own 18 built-in images, drawn by code at build time into a table of the form that
// EmbeddedResource_Init takes.
//
//   0        "RAW " 64 x 64, a white square (no user)
//   1 - 14   "RAW " 64 x 64 particle shapes, white with alpha, in shape order (pixel, disk,
//            square, line, star, circle, ring, sphere, flare, spark, explosion, cloud, smoke,
//            snow)
//   15       "RAW " 256 x 128 debug font, 16 x 8 cells of 16 x 16 texels for codes 0-127
//   16       PNG 64 x 64 soft glow
//   17       PNG 1920 x 1080 start-up image

#include <cstdint>

struct Texture;

constexpr int kBuiltinImageCount = 18;
constexpr int kBuiltinDebugFont = 15;
constexpr int kBuiltinStartupImage = 17;
// The debug font's cell: codes 0-127 in 16 columns of cells this many texels square.
constexpr int kDebugFontCell = 16;
// Glyphs of codes from here on are not drawn.
constexpr int kDebugFontGlyphCount = 137;

// The table, held in the program for the whole run.
const uint8_t* BuiltinImages_Table();

// The debug font's glyph table: u8 x, y, width, height in texels per character code, for codes
// 0 to kDebugFontGlyphCount - 1. Codes without a glyph have width and height 0.
const uint8_t* BuiltinImages_DebugFontGlyphs();

// A texture over one of the "RAW " images (the table set up on first need); null for an index
// outside the table, a PNG entry, or while the device cannot make the texture.
Texture* BuiltinImages_CreateTexture(int index);

// The debug overlay's font: built-in image 15 as a texture (the table set up on first need) and
// its glyph table; false while the device cannot make the texture.
bool BuiltinImages_DebugFont(Texture** texture, const uint8_t** glyphs, int* glyphCount);
