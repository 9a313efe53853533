#pragma once
// The texture debug lines: while the level set by texture_debug_messages is not 0, the graphics
// layer reports each texture whose device objects it makes ("unpacked") or releases ("flushed") on
// the output console. Level 1 reports only textures that belong to a texture group, level 2 and
// above all of them. Main thread only.

#include <cstdint>

struct Texture;

void TextureDebug_SetLevel(int32_t level);
int32_t TextureDebug_Level();
// Nothing for no texture, a texture of no page, or level 0.
void TextureDebug_LogUnpacked(Texture* texture);
void TextureDebug_LogFlushed(Texture* texture);
