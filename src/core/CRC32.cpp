#include "core/CRC32.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

#include <zlib.h>

// zlib's sliced CRC is several times faster than a byte-at-a-time loop over our own table, and
// its table is exactly the reflected 0xEDB88320 table, so the runner shares it instead of
// keeping a second copy. zlib complements on entry and exit; complementing its result once
// more leaves the bare register the runner's stored values were computed with.

static_assert(std::is_same_v<z_crc_t, uint32_t>, "zlib's CRC table must hold 32-bit words");

namespace {

const uint32_t* g_crcTable = nullptr;

} // namespace

void CRC32_InitTable()
{
    if (g_crcTable == nullptr) g_crcTable = get_crc_table();
}

const uint32_t* CRC32_Table()
{
    CRC32_InitTable();
    return g_crcTable;
}

uint32_t CRC32_Buffer(const void* bytes, int n)
{
    if (n < 1) return 0xFFFFFFFFu;
    return ~uint32_t(crc32_z(0, static_cast<const Bytef*>(bytes), z_size_t(n)));
}

uint32_t CRC32_String(const char* text)
{
    if (text == nullptr || text[0] == '\0') return 0xFFFFFFFFu;
    // Most texts hashed are short (map keys, names): a byte at a time over the table finds the
    // end and hashes in one pass, where zlib's call and setup cost more than the bytes; past the
    // first few bytes the rest goes to zlib.
    constexpr int kShortText = 24;
    const uint32_t* table = CRC32_Table();
    uint32_t crc = 0xFFFFFFFFu;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    for (int i = 0; i < kShortText; ++i) {
        if (bytes[i] == 0) return crc;
        crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    }
    const char* rest = text + kShortText;
    return ~uint32_t(crc32_z(~crc, reinterpret_cast<const Bytef*>(rest), std::strlen(rest)));
}
