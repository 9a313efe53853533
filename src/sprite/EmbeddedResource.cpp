#include "sprite/EmbeddedResource.h"

#include <cassert>
#include <cstring>

namespace {

const uint8_t* s_table = nullptr;
uint64_t s_entryBytes = 0;
EmbeddedTextureFactory s_textureFactory = nullptr;

uint32_t ReadU32(const uint8_t* at)
{
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

} // namespace

void EmbeddedResource_Init(const uint8_t* table)
{
    s_table = table;
    s_entryBytes = 0;
    const uint32_t count = ReadU32(table);
    for (uint32_t i = 0; i < count; ++i) s_entryBytes += ReadU32(table + 4 + 8 * size_t(i));
}

bool EmbeddedResource_GetEntry(int index, const uint8_t** data, uint32_t* size)
{
    if (!s_table || index < 0 || uint32_t(index) >= ReadU32(s_table)) return false;
    *size = ReadU32(s_table + 4 + 8 * size_t(index));
    *data = s_table + ReadU32(s_table + 8 + 8 * size_t(index));
    return true;
}

Texture* EmbeddedResource_CreateTexture(int index)
{
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    const bool found = EmbeddedResource_GetEntry(index, &data, &size);
    assert(found);
    if (!found || !s_textureFactory) return nullptr;
    return s_textureFactory(data, size);
}

bool EmbeddedResource_Contains(const void* pointer)
{
    if (!s_table) return false;
    const auto address = reinterpret_cast<uintptr_t>(pointer);
    const auto start = reinterpret_cast<uintptr_t>(s_table);
    return address >= start && address - start < s_entryBytes;
}

void EmbeddedResource_SetTextureFactory(EmbeddedTextureFactory factory)
{
    s_textureFactory = factory;
}
