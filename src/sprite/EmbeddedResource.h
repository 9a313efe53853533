#pragma once
// The built-in image table: images held in the program (particle shapes, the debug font, the
// start-up image), turned into textures by index.
//
// Table layout (little-endian): u32 count, then per entry u32 size and u32 offset from the
// table's start. Each entry is page data ("RAW " or PNG). The table lives for the whole run,
// and textures made from it point into it.

#include <cstdint>

struct Texture;

// Remembers the table and the sum of its entries' sizes; called once during early start-up.
void EmbeddedResource_Init(const uint8_t* table);
// The entry's page data and size; false for an index outside the table.
bool EmbeddedResource_GetEntry(int index, const uint8_t** data, uint32_t* size);
// A texture over entry index (below the count) made by the graphics device's page-data
// texture creation; null until the device has installed it.
Texture* EmbeddedResource_CreateTexture(int index);
// True for a pointer in [table, table + sum of entry sizes): page data there is never freed.
bool EmbeddedResource_Contains(const void* pointer);

// The graphics device installs its page-data texture creation here when it starts, until the
// sprite code can call the device's texture header directly.
using EmbeddedTextureFactory = Texture* (*)(const uint8_t* data, uint32_t size);
void EmbeddedResource_SetTextureFactory(EmbeddedTextureFactory factory);
