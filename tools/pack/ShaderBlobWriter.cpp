/*
 * Builds the blob front to back in one byte vector: a zeroed header, four tables, the names, then
 * the code. Offsets become known only as the parts are appended, so name words are filled in after
 * the tables and the header is copied over its placeholder last. All offsets count from the start
 * of the blob.
 */
#include "ShaderBlobWriter.h"

#include <cstring>
#include <string>

namespace {

class BlobBuilder {
public:
    explicit BlobBuilder(size_t headerBytes) : m_bytes(headerBytes, 0) {}

    size_t Size() const { return m_bytes.size(); }
    void Word(uint32_t value) { Append(&value, 4); }
    // Overwrites in place without growing, so the four bytes at offset must already exist.
    void SetWord(size_t offset, uint32_t value) { std::memcpy(m_bytes.data() + offset, &value, 4); }
    void Append(const void* data, size_t size)
    {
        const auto* from = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), from, from + size);
    }
    // Patches the name words once the strings are laid out after the tables.
    void Name(const std::string& name)
    {
        // Keeps an offset and not a pointer, since later appends can move the vector's storage.
        m_names.push_back({m_bytes.size(), name});
        Word(0);
    }
    void WriteNames()
    {
        for (const auto& [offset, name] : m_names) {
            // An empty name keeps the 0 that Name put in its word. Others are stored with their
            // NUL, so "COLOR" takes 6 bytes and what follows need not start on a word.
            if (name.empty()) continue;
            SetWord(offset, uint32_t(m_bytes.size()));
            Append(name.c_str(), name.size() + 1);
        }
    }
    // Moves the bytes out, so this has to be the last call on the builder.
    std::vector<uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
    std::vector<std::pair<size_t, std::string>> m_names;
};

uint32_t TableOffset(size_t offset, size_t count)
{
    // 0 can stand for an empty table because the header occupies that offset.
    return count ? uint32_t(offset) : 0;
}

} // namespace

std::vector<uint8_t> ShaderBlob_Write(const ShaderBlobInfo& info)
{
    BlobBuilder blob(kShaderBlobHeaderWords * 4);
    // Words not assigned below, such as 4 and 10, stay 0.
    uint32_t header[kShaderBlobHeaderWords] = {};
    header[0] = info.word0;
    header[1] = uint32_t(info.buffers.size());
    header[2] = uint32_t(info.variables.size());
    header[3] = uint32_t(info.samplers.size());
    header[5] = uint32_t(info.inputs.size());
    header[6] = uint32_t(info.code.size());

    header[7] = TableOffset(blob.Size(), info.buffers.size());
    for (const auto& buffer : info.buffers) {
        blob.Name(buffer.name);
        blob.Word(buffer.reg);
        blob.Word(0);
        blob.Word(0);
        blob.Word(buffer.size);
    }
    // A buffer row is five words, so with one buffer this table starts 20 bytes after the first.
    header[8] = TableOffset(blob.Size(), info.variables.size());
    for (const auto& variable : info.variables) {
        blob.Name(variable.name);
        for (uint32_t word : {variable.buffer, variable.offset, variable.size, variable.kind, variable.columns,
                              variable.rows, variable.elements})
            blob.Word(word);
    }
    header[9] = TableOffset(blob.Size(), info.samplers.size());
    for (const auto& sampler : info.samplers) {
        blob.Name(sampler.name);
        blob.Word(sampler.reg);
        blob.Word(0);
    }
    header[11] = TableOffset(blob.Size(), info.inputs.size());
    for (const auto& input : info.inputs) {
        blob.Name(input.semantic);
        blob.Word(input.index);
        blob.Word(0);
        blob.Word(0);
        blob.Word(0);
    }
    // Has to wait for the last table: a string between rows would break their fixed spacing.
    blob.WriteNames();
    header[12] = info.code.empty() ? 0 : uint32_t(blob.Size());
    blob.Append(info.code.data(), info.code.size());
    blob.Word(0); // NUL bytes after the text, which the code size does not count
    for (uint32_t i = 0; i < kShaderBlobHeaderWords; ++i) blob.SetWord(size_t(i) * 4, header[i]);
    return blob.Take();
}
