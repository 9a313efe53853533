#pragma once
// LayoutWriter: writes a record layout of runner/data/format to a chunk, field by field in file
// order, and the offset tables that chunks keep their records behind.
//
// Texts go to the string table; an offset names a position that the finished file turns into an
// absolute offset (FileOffset).

#include <optional>
#include <vector>

#include "DataFileWriter.h"
#include "runner/data/format/Layout.h"

class LayoutWriter {
public:
    explicit LayoutWriter(ChunkWriter& chunk) : m_chunk(chunk) {}

    template <class T>
    void operator()(const T& field)
    {
        if constexpr (std::is_same_v<T, bool>) {
            m_chunk.U32(field ? 1 : 0);
        } else if constexpr (std::is_same_v<T, uint8_t>) {
            m_chunk.U8(field);
        } else if constexpr (std::is_same_v<T, uint16_t>) {
            m_chunk.U16(field);
        } else if constexpr (std::is_same_v<T, int16_t>) {
            m_chunk.U16(uint16_t(field));
        } else if constexpr (std::is_same_v<T, int32_t>) {
            m_chunk.I32(field);
        } else if constexpr (std::is_same_v<T, uint32_t>) {
            m_chunk.U32(field);
        } else if constexpr (std::is_same_v<T, uint64_t>) {
            m_chunk.U64(field);
        } else if constexpr (std::is_same_v<T, float>) {
            m_chunk.F32(field);
        } else if constexpr (std::is_same_v<T, const char*>) {
            if (field != nullptr) {
                m_chunk.String(field);
            } else {
                m_chunk.U32(0);
            }
        } else if constexpr (std::is_same_v<T, FileOffset>) {
            if (field.chunk != nullptr) {
                m_chunk.OffsetIn(field.chunk, field.value);
            } else if (field.value != 0) {
                m_chunk.OffsetOfHere(field.value);
            } else {
                m_chunk.U32(0);
            }
        } else if constexpr (LayoutIsArray<T>::value) {
            for (const auto& element : field) (*this)(element);
        } else if constexpr (LayoutIsVector<T>::value) {
            m_chunk.U32(uint32_t(field.size()));
            for (const auto& element : field) (*this)(element);
        } else {
            T::Fields(field, *this);
        }
    }

    void Skip(size_t bytes) { m_chunk.Zeros(bytes); }

private:
    ChunkWriter& m_chunk;
};

// Writes one field or layout at the end of the chunk.
template <class T, class... Version>
void Layout_Write(ChunkWriter& chunk, const T& record, Version... version)
{
    LayoutWriter visit(chunk);
    if constexpr (sizeof...(Version) == 0) {
        visit(record);
    } else {
        T::Fields(record, visit, version...);
    }
}

// Writes an offset table at the end of the chunk, for records that follow it back to back in
// entry order: sizes[i] is the size of entry i's record, none for an absent entry.
void Layout_WriteOffsetTable(ChunkWriter& chunk, const std::vector<std::optional<size_t>>& sizes);
