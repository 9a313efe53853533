#pragma once
// DataFileWriter: builds a "FORM" container in memory, chunk by chunk, with the string table and
// every absolute offset filled in when the image is finished.
//
// Chunk writers append little-endian values to a ChunkWriter. Where the file needs an absolute
// offset that is not known yet (a text in the string table, a record further on in the same
// chunk, a place in another chunk) the writer leaves a fixup that Finish resolves once every
// chunk has its place. Texts are pooled: each distinct text is one string-table entry.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

class ChunkWriter {
public:
    explicit ChunkWriter(std::string tag) : m_tag(std::move(tag)) {}

    void U8(uint8_t value);
    void U16(uint16_t value);
    void U32(uint32_t value);
    void I32(int32_t value) { U32(uint32_t(value)); }
    void U64(uint64_t value);
    void F32(float value);
    void Bytes(const void* data, size_t size);
    void Zeros(size_t count);

    // The absolute offset of the text's first character in the string table.
    void String(const std::string& text);
    // 0 for none, else the text's offset.
    void StringOrNone(const std::optional<std::string>& text);
    // Fills the word already written at position with the text's index in the string table
    // (bytecode names its strings by index).
    void StringIndexAt(size_t position, const std::string& text);
    // The absolute offset of a position of this chunk's data (a record written later).
    void OffsetOfHere(size_t position);
    // The absolute offset of a position in another chunk's data (the first chunk of that tag).
    void OffsetIn(const std::string& tag, size_t position);

    size_t Size() const { return m_bytes.size(); }
    // Overwrites a word already written.
    void PatchU32(size_t position, uint32_t value);

    const std::string& Tag() const { return m_tag; }

private:
    friend class DataFileWriter;
    enum class FixupKind { String, StringIndex, Here, Other };
    struct Fixup {
        FixupKind kind;
        size_t at;
        std::string text; // the string, or the other chunk's tag
        size_t position;
    };

    std::string m_tag;
    std::vector<uint8_t> m_bytes;
    std::vector<Fixup> m_fixups;
};

class DataFileWriter {
public:
    // A new chunk at the end of the file. The reference stays valid while the writer lives.
    ChunkWriter& Chunk(const std::string& tag);
    // Puts the string table (STRG) at this point of the chunk order. Without it, the table goes
    // last, and only when a text was written.
    void StringTableHere();

    // The whole image. Throws std::runtime_error for a fixup naming a chunk that is not there,
    // or an image that passes 4 GiB.
    std::vector<uint8_t> Finish() const;

private:
    std::deque<ChunkWriter> m_chunks;      // deque: references to chunks survive later additions
    std::optional<size_t> m_stringTableAt; // index in m_chunks before which STRG goes
};
