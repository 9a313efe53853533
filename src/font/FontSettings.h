#pragma once
// The settings of fonts added at run time, which the font built-ins and the global variable
// font_texture_page_size read and change.

#include <cstdint>

struct FontSettings {
    // The largest side of a glyph cache's texture, halved while the cache would hold more than
    // four times the face's glyphs.
    int32_t texturePageSize = 1024;
    // Whether fonts added at run time are antialiased.
    bool addEnableAntialias = true;
};
FontSettings& Font_Settings();
