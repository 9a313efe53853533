/*
 * Builds the image in two stages: ChunkWriters collect bytes and fixups, then Finish gives every
 * chunk its place and patches the fixups in the output. A fixup remembers where its word lies in
 * the chunk and what it refers to, so chunks can be written before their targets exist. Sizes must
 * be final before any offset is computed, which is why Finish pools the texts and measures
 * everything before it emits a byte. Finish leaves the chunks unchanged and can be called again
 * after more has been added.
 */
#include "DataFileWriter.h"

#include <cstring>
#include <stdexcept>
#include <unordered_map>

#include "runner/data/format/ContainerFormat.h"
#include "runner/data/format/StringTableFormat.h"

namespace {

// Stores the low byte first whatever the host's order: 0x01020304 becomes 04 03 02 01. The four
// bytes must already exist.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

void AppendU32(std::vector<uint8_t>& bytes, uint32_t value)
{
    bytes.resize(bytes.size() + 4);
    PutU32(bytes, bytes.size() - 4, value);
}

// Offsets are summed in 64 bits so that passing the limit shows here instead of wrapping round.
// UINT32_MAX itself still passes.
uint32_t Checked32(uint64_t offset)
{
    if (offset > UINT32_MAX) throw std::runtime_error("the data file would pass 4 GiB");
    return uint32_t(offset);
}

// A tag takes exactly four bytes: a shorter one is filled up with blanks and a longer one cut.
void AppendTag(std::vector<uint8_t>& out, const std::string& tag)
{
    char name[4] = {' ', ' ', ' ', ' '};
    std::memcpy(name, tag.data(), tag.size() < 4 ? tag.size() : 4);
    out.insert(out.end(), name, name + 4);
}

} // namespace

void ChunkWriter::U8(uint8_t value)
{
    m_bytes.push_back(value);
}

void ChunkWriter::U16(uint16_t value)
{
    U8(uint8_t(value));
    U8(uint8_t(value >> 8));
}

void ChunkWriter::U32(uint32_t value)
{
    AppendU32(m_bytes, value);
}

void ChunkWriter::U64(uint64_t value)
{
    U32(uint32_t(value));
    U32(uint32_t(value >> 32));
}

// Copies the bit pattern, not the numeric value, so 1.0f is written as 0x3F800000.
void ChunkWriter::F32(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    U32(bits);
}

void ChunkWriter::Bytes(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
}

void ChunkWriter::Zeros(size_t count)
{
    m_bytes.resize(m_bytes.size() + count, 0);
}

// Appends nothing, unlike the other fixup writers; the caller has already written the word at
// position, and Finish replaces it.
void ChunkWriter::StringIndexAt(size_t position, const std::string& text)
{
    m_fixups.push_back({FixupKind::StringIndex, position, text, 0});
}

void ChunkWriter::String(const std::string& text)
{
    // The fixup is recorded before its placeholder word is appended, while the size is still that
    // word's position.
    m_fixups.push_back({FixupKind::String, m_bytes.size(), text, 0});
    U32(0);
}

void ChunkWriter::StringOrNone(const std::optional<std::string>& text)
{
    // An empty text is still a text and gets a string-table entry; only a missing one writes 0.
    if (text) {
        String(*text);
    } else {
        U32(0);
    }
}

void ChunkWriter::OffsetOfHere(size_t position)
{
    // The position may lie beyond what is written so far, because Finish only adds it to the start
    // of the chunk's data.
    m_fixups.push_back({FixupKind::Here, m_bytes.size(), {}, position});
    U32(0);
}

void ChunkWriter::OffsetIn(const std::string& tag, size_t position)
{
    // The tag travels in the text field. It is looked up in Finish, so the other chunk may be
    // added later.
    m_fixups.push_back({FixupKind::Other, m_bytes.size(), tag, position});
    U32(0);
}

void ChunkWriter::PatchU32(size_t position, uint32_t value)
{
    // Changes the chunk's own bytes at once; a fixup on the same word would still overwrite the
    // value in the image.
    PutU32(m_bytes, position, value);
}

ChunkWriter& DataFileWriter::Chunk(const std::string& tag)
{
    // Does not look for an existing chunk: asking twice for a tag gives two chunks, and OffsetIn
    // means the first.
    return m_chunks.emplace_back(tag);
}

void DataFileWriter::StringTableHere()
{
    // The count so far is the index the next chunk will get, so the table goes before that chunk.
    // A later call moves it.
    m_stringTableAt = m_chunks.size();
}

std::vector<uint8_t> DataFileWriter::Finish() const
{
    // The pool, in order of first use.
    std::vector<const std::string*> texts;
    // Gives each text its index. The emplace below succeeds only at a text's first use, so String
    // and StringIndex fixups share one entry; texts points into the fixups, which do not change
    // during Finish.
    std::unordered_map<std::string, size_t> textIndex;
    for (const ChunkWriter& chunk : m_chunks)
        for (const ChunkWriter::Fixup& fixup : chunk.m_fixups)
            if ((fixup.kind == ChunkWriter::FixupKind::String || fixup.kind == ChunkWriter::FixupKind::StringIndex) &&
                textIndex.emplace(fixup.text, texts.size()).second)
                texts.push_back(&fixup.text);

    // A table asked for is written even with no texts in it; one not asked for appears only if
    // there are texts, behind the last chunk.
    const bool hasStringTable = m_stringTableAt.has_value() || !texts.empty();
    const size_t stringTableAt = m_stringTableAt.value_or(m_chunks.size());
    // A count, an offset per text, then each entry with its terminating zero. This has to equal
    // the size of the table built below, or every chunk after it is misplaced.
    uint64_t stringTableSize = 4 + 4 * uint64_t(texts.size());
    for (const std::string* text : texts) stringTableSize += STRING_ENTRY_TEXT_OFFSET + text->size() + 1;

    // Places: the data offset of every chunk and of the string table.
    std::vector<uint32_t> dataOffsets(m_chunks.size());
    std::map<std::string, uint32_t> firstOfTag;
    uint32_t stringTableData = 0;
    uint64_t at = FORM_HEADER_SIZE;
    // Runs one step past the last chunk so that a table at the very end gets its place too.
    for (size_t i = 0; i <= m_chunks.size(); ++i) {
        if (hasStringTable && i == stringTableAt) {
            stringTableData = Checked32(at + CHUNK_HEADER_SIZE);
            at += CHUNK_HEADER_SIZE + stringTableSize;
        }
        if (i == m_chunks.size()) break;
        dataOffsets[i] = Checked32(at + CHUNK_HEADER_SIZE);
        // emplace keeps the entry already there, so a repeated tag stays bound to its first chunk.
        firstOfTag.emplace(m_chunks[i].m_tag, dataOffsets[i]);
        at += CHUNK_HEADER_SIZE + m_chunks[i].m_bytes.size();
    }
    // The size word in the file's header leaves out that header, so the total is checked without
    // it.
    Checked32(at - FORM_HEADER_SIZE);

    // Entry offsets of the string table, and the text offsets that fixups write.
    std::vector<uint8_t> table;
    std::vector<uint32_t> textOffsets(texts.size());
    AppendU32(table, uint32_t(texts.size()));
    uint64_t entry = uint64_t(stringTableData) + 4 + 4 * texts.size();
    for (size_t i = 0; i < texts.size(); ++i) {
        AppendU32(table, Checked32(entry));
        // String fixups point to the characters, past the length word, while the table's own
        // offsets point to the entry's start.
        textOffsets[i] = Checked32(entry + STRING_ENTRY_TEXT_OFFSET);
        entry += STRING_ENTRY_TEXT_OFFSET + texts[i]->size() + 1;
    }
    for (const std::string* text : texts) {
        AppendU32(table, uint32_t(text->size()));
        table.insert(table.end(), text->begin(), text->end());
        table.push_back(0);
    }

    std::vector<uint8_t> out;
    out.reserve(size_t(at));
    out.insert(out.end(), FORM_MAGIC, FORM_MAGIC + 4);
    AppendU32(out, uint32_t(at - FORM_HEADER_SIZE));
    // The same walk as in the layout above, with the table at the same index, so the bytes land
    // where the offsets say.
    for (size_t i = 0; i <= m_chunks.size(); ++i) {
        if (hasStringTable && i == stringTableAt) {
            AppendTag(out, CHUNK_STRG);
            AppendU32(out, uint32_t(table.size()));
            out.insert(out.end(), table.begin(), table.end());
        }
        if (i == m_chunks.size()) break;
        const ChunkWriter& chunk = m_chunks[i];
        AppendTag(out, chunk.m_tag);
        AppendU32(out, uint32_t(chunk.m_bytes.size()));
        // Where the chunk's data begins in the image; fixup positions count from here.
        const size_t data = out.size();
        out.insert(out.end(), chunk.m_bytes.begin(), chunk.m_bytes.end());
        for (const ChunkWriter::Fixup& fixup : chunk.m_fixups) {
            uint64_t value = 0;
            switch (fixup.kind) {
            case ChunkWriter::FixupKind::String:
                value = textOffsets[textIndex.at(fixup.text)];
                break;
            case ChunkWriter::FixupKind::StringIndex:
                value = textIndex.at(fixup.text);
                break;
            case ChunkWriter::FixupKind::Here:
                value = uint64_t(dataOffsets[i]) + fixup.position;
                break;
            case ChunkWriter::FixupKind::Other: {
                const auto other = firstOfTag.find(fixup.text);
                if (other == firstOfTag.end())
                    throw std::runtime_error("chunk " + chunk.m_tag + " refers to a missing chunk " + fixup.text);
                value = uint64_t(other->second) + fixup.position;
                break;
            }
            }
            // Checked once more, since adding fixup.position can pass the limit even when the
            // chunk's start does not.
            PutU32(out, data + fixup.at, Checked32(value));
        }
    }
    return out;
}
