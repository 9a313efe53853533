#pragma once
// LayoutReader: reads a record layout of runner/data/format through the bounds-checked reader,
// field by field in file order.
//
// Texts point into the loaded image; a count read from the file is checked against what is
// left of the reader's window before anything is sized from it. A failed read fails the reader
// and leaves zeros, as every DataReader read does, so callers test the result before they use
// what was read.

#include "runner/data/DataReader.h"
#include "runner/data/format/Layout.h"

class LayoutReader {
public:
    explicit LayoutReader(DataReader& reader) : m_reader(reader) {}

    template <class T>
    void operator()(T& field)
    {
        if constexpr (std::is_same_v<T, bool>) {
            field = m_reader.U32() != 0;
        } else if constexpr (std::is_same_v<T, uint8_t>) {
            field = m_reader.U8();
        } else if constexpr (std::is_same_v<T, uint16_t>) {
            field = m_reader.U16();
        } else if constexpr (std::is_same_v<T, int16_t>) {
            field = int16_t(m_reader.U16());
        } else if constexpr (std::is_same_v<T, int32_t>) {
            field = m_reader.I32();
        } else if constexpr (std::is_same_v<T, uint32_t>) {
            field = m_reader.U32();
        } else if constexpr (std::is_same_v<T, uint64_t>) {
            field = m_reader.U64();
        } else if constexpr (std::is_same_v<T, float>) {
            field = m_reader.F32();
        } else if constexpr (std::is_same_v<T, const char*>) {
            field = m_reader.StringAt(m_reader.U32());
        } else if constexpr (std::is_same_v<T, FileOffset>) {
            field.value = m_reader.U32();
        } else if constexpr (LayoutIsArray<T>::value) {
            for (auto& element : field) (*this)(element);
        } else if constexpr (LayoutIsVector<T>::value) {
            const uint32_t count = m_reader.U32();
            if (!m_reader.CountFits(count, Layout_ElementSize<typename T::value_type>())) return;
            field.resize(count);
            for (auto& element : field) (*this)(element);
        } else {
            T::Fields(field, *this);
        }
    }

    void Skip(size_t bytes) { m_reader.Skip(bytes); }

private:
    DataReader& m_reader;
};

// Reads one field or layout at the reader's cursor; false when the reader failed.
template <class T, class... Version>
bool Layout_Read(DataReader& reader, T& record, Version... version)
{
    LayoutReader visit(reader);
    if constexpr (sizeof...(Version) == 0) {
        visit(record);
    } else {
        T::Fields(record, visit, version...);
    }
    return !reader.Failed();
}
