/*
 * Turns the raw bytes of an image into a checked list of chunk headers, keeping no state between
 * calls. Container_List tests the magic and then the size word before it walks the chunks, so the
 * walk can rely on an image longer than its header. Chunk data is not copied: a header gives its
 * absolute offset, and the bytes stay in the image.
 */
#include "runner/data/Container.h"

#include <cstdio>
#include <cstring>

#include "runner/data/format/ContainerFormat.h"

namespace {

// Does no bounds check of its own, so callers prove that four bytes lie at offset first. The copy
// allows any alignment.
uint32_t WordAt(const DataImage& image, size_t offset)
{
    uint32_t word;
    std::memcpy(&word, image.base + offset, 4);
    return word;
}

} // namespace

bool Container_HasMagic(const DataImage& image)
{
    if (image.size < 4) return false;
    return std::memcmp(image.base, FORM_MAGIC, 4) == 0 || std::memcmp(image.base, FORM_MAGIC_REVERSED, 4) == 0;
}

uint32_t Container_SizeWord(const DataImage& image)
{
    return image.size < FORM_HEADER_SIZE ? 0 : WordAt(image, 4);
}

bool Container_SizeIsValid(const DataImage& image)
{
    // The first test keeps the subtractions from wrapping. A file of 108 bytes must hold 100 in
    // its size word.
    return image.size > FORM_HEADER_SIZE && image.size - FORM_HEADER_SIZE <= UINT32_MAX &&
           Container_SizeWord(image) == image.size - FORM_HEADER_SIZE;
}

bool Container_List(const DataImage& image, std::vector<ChunkHeader>* chunks, std::string* error)
{
    char text[160];
    if (!Container_HasMagic(image)) {
        *error = "not a data file: it does not start with \"FORM\"";
        return false;
    }
    if (!Container_SizeIsValid(image)) {
        std::snprintf(text, sizeof text, "unexpected size %zu, the file says %u", image.size,
                      Container_SizeWord(image) + uint32_t(FORM_HEADER_SIZE));
        *error = text;
        return false;
    }
    // Gathered apart from the caller's vector, so that a bad header late in the file leaves chunks
    // as it was.
    std::vector<ChunkHeader> found;
    for (size_t at = FORM_HEADER_SIZE; at < image.size;) {
        if (image.size - at < CHUNK_HEADER_SIZE) {
            std::snprintf(text, sizeof text, "the chunk header at offset %zu passes the end of the file", at);
            *error = text;
            return false;
        }
        ChunkHeader chunk;
        chunk.tag = WordAt(image, at);
        for (int i = 0; i < 4; ++i) {
            const uint8_t byte = image.base[at + size_t(i)];
            chunk.name[i] = byte >= 32 && byte < 127 ? char(byte) : '?';
        }
        chunk.length = WordAt(image, at + 4);
        chunk.dataOffset = uint32_t(at + CHUNK_HEADER_SIZE);
        if (chunk.length > image.size - chunk.dataOffset) {
            std::snprintf(text, sizeof text, "chunk %s at offset %zu is %u bytes long and passes the end of the file",
                          chunk.name, at, chunk.length);
            *error = text;
            return false;
        }
        found.push_back(chunk);
        // Data at offset 16 with length 12 puts the next header at 28, without padding. A zero
        // length still advances past the header, so the walk ends.
        at = size_t(chunk.dataOffset) + chunk.length;
    }
    *chunks = std::move(found);
    return true;
}
