/*
 * Decodes a shader blob into a ShaderBlobInfo. Shader_ParseBytecode reads a header of 32-bit
 * words, checks that each table and the code lie inside the blob, and only then walks the tables
 * entry by entry. BlobReader does the bounds checks and writes the error text, and the first
 * failure ends the parse. Names and code are copied, so the result does not depend on the blob's
 * memory afterwards.
 */
#include "gfx/ShaderBlob.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

class BlobReader {
public:
    BlobReader(const uint8_t* data, size_t size, std::string* error) : m_data(data), m_size(size), m_error(error) {}

    bool Word(uint64_t offset, uint32_t* value)
    {
        if (offset + 4 > m_size)
            return Fail("a word at %llu lies outside the blob", static_cast<unsigned long long>(offset));
        // Copied bytewise, since the blob pointer need not be aligned for a 32-bit read.
        std::memcpy(value, m_data + offset, 4);
        return true;
    }

    // A table of count entries of words each at offset; an empty table needs no offset.
    bool Table(uint32_t offset, uint32_t count, uint32_t words, const char* what)
    {
        if (count == 0) return true;
        if (offset == 0) return Fail("the %s table is absent", what);
        // Widened to 64 bits before multiplying: 0x10000000 entries of 8 words would wrap to 0
        // bytes in 32 bits and pass the check below.
        uint64_t end = uint64_t(offset) + uint64_t(count) * words * 4;
        if (end > m_size) return Fail("the %s table runs past the blob", what);
        return true;
    }

    bool Name(uint32_t offset, std::string* name)
    {
        name->clear();
        // Offset 0 means the entry has no name, which succeeds with an empty string.
        if (offset == 0) return true;
        if (offset >= m_size) return Fail("a name at %u lies outside the blob", offset);
        // The search stops at the blob's end. The check above keeps m_size - offset from going
        // below zero.
        const void* end = std::memchr(m_data + offset, 0, m_size - offset);
        if (!end) return Fail("the name at %u is not terminated inside the blob", offset);
        name->assign(reinterpret_cast<const char*>(m_data + offset),
                     static_cast<const uint8_t*>(end) - (m_data + offset));
        return true;
    }

    // Always returns false, so callers can return its result directly. Text beyond 159 characters
    // is cut, and a null error pointer skips the formatting. The attribute counts the hidden this
    // as argument 1, hence 2 and 3.
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        if (m_error) {
            char text[160];
            va_list args;
            va_start(args, format);
            std::vsnprintf(text, sizeof text, format, args);
            va_end(args);
            *m_error = text;
        }
        return false;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    std::string* m_error;
};

} // namespace

// A false return can leave info partly filled, so callers must go by the result. The error string
// is written only on failure.
bool Shader_ParseBytecode(const uint8_t* blob, size_t size, ShaderBlobInfo* info, std::string* error)
{
    *info = ShaderBlobInfo{};
    // A null blob is given size 0, so the first header word already fails.
    BlobReader reader(blob, blob ? size : 0, error);
    uint32_t header[kShaderBlobHeaderWords];
    for (uint32_t i = 0; i < kShaderBlobHeaderWords; ++i)
        if (!reader.Word(uint64_t(i) * 4, &header[i])) return false;
    info->word0 = header[0];
    // Words 1, 2, 3 and 5 are entry counts, with their table offsets in words 7, 8, 9 and 11.
    // Words 4 and 10 are not used.
    uint32_t buffers = header[1], variables = header[2], samplers = header[3], inputs = header[5];
    uint32_t codeSize = header[6], codeOffset = header[12];
    if (!reader.Table(header[7], buffers, kShaderBlobBufferWords, "constant-buffer") ||
        !reader.Table(header[8], variables, kShaderBlobVariableWords, "variable") ||
        !reader.Table(header[9], samplers, kShaderBlobSamplerWords, "sampler") ||
        !reader.Table(header[11], inputs, kShaderBlobInputWords, "vertex-input"))
        return false;
    // The sum is 64-bit and may equal the size: 28 bytes at offset 100 just fit a 128-byte blob.
    // Without code the offset is ignored.
    if (codeSize != 0 && (codeOffset == 0 || uint64_t(codeOffset) + codeSize > size))
        return reader.Fail("the code (%u bytes) lies outside the blob", codeSize);

    // Has no bounds check and relies on the Table calls above, so the literal strides passed below
    // must match the word counts given there. Field 3 of entry 2 in an 8-word table lies (2 * 8 +
    // 3) * 4 = 76 bytes past the table's start.
    auto word = [&](uint32_t table, uint32_t index, uint32_t words, uint32_t field) {
        uint32_t value = 0;
        std::memcpy(&value, blob + table + (uint64_t(index) * words + field) * 4, 4);
        return value;
    };
    for (uint32_t i = 0; i < buffers; ++i) {
        ShaderBlobInfo::ConstantBuffer entry;
        if (!reader.Name(word(header[7], i, 5, 0), &entry.name)) return false;
        entry.reg = word(header[7], i, 5, 1);
        // The size is word 4 of the entry; words 2 and 3 are skipped.
        entry.size = word(header[7], i, 5, 4);
        if (entry.size > kShaderMaxConstantBufferBytes)
            return reader.Fail("a constant buffer of %u bytes is too large", entry.size);
        // The device makes constant buffers of whole 16-byte registers only.
        if (entry.size == 0 || entry.size % 16 != 0)
            return reader.Fail("a constant buffer of %u bytes is not a whole number of registers", entry.size);
        info->buffers.push_back(std::move(entry));
    }
    for (uint32_t i = 0; i < variables; ++i) {
        ShaderBlobInfo::Variable entry;
        if (!reader.Name(word(header[8], i, 8, 0), &entry.name)) return false;
        entry.buffer = word(header[8], i, 8, 1);
        entry.offset = word(header[8], i, 8, 2);
        entry.size = word(header[8], i, 8, 3);
        entry.kind = word(header[8], i, 8, 4);
        entry.columns = word(header[8], i, 8, 5);
        entry.rows = word(header[8], i, 8, 6);
        entry.elements = word(header[8], i, 8, 7);
        info->variables.push_back(std::move(entry));
    }
    for (uint32_t i = 0; i < samplers; ++i) {
        ShaderBlobInfo::Sampler entry;
        if (!reader.Name(word(header[9], i, 3, 0), &entry.name)) return false;
        entry.reg = word(header[9], i, 3, 1);
        info->samplers.push_back(std::move(entry));
    }
    for (uint32_t i = 0; i < inputs; ++i) {
        ShaderBlobInfo::Input entry;
        if (!reader.Name(word(header[11], i, 5, 0), &entry.semantic)) return false;
        entry.index = word(header[11], i, 5, 1);
        info->inputs.push_back(std::move(entry));
    }
    // A blob with no code still parses successfully and leaves info->code empty.
    if (codeSize) info->code.assign(blob + codeOffset, blob + codeOffset + codeSize);
    return true;
}

void Shader_FreeBytecodeInfo(ShaderBlobInfo* info)
{
    *info = ShaderBlobInfo{};
}
