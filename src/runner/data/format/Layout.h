#pragma once
// The vocabulary in which the data file's record layouts are written down once, for the loader
// and the packer alike.
//
// A layout is a plain struct whose static Fields(record, visit[, version]) hands every field to
// visit in file order: visit(field) for a field, visit.Skip(n) for bytes that nobody reads (the
// packer writes zeros there). A field is stored by its C++ type:
//
// | type                        | on disk                                                          |
// |-----------------------------|------------------------------------------------------------------|
// | uint8_t, uint16_t, int16_t, | itself, little-endian                                            |
// | int32_t, uint32_t, uint64_t,|                                                                  |
// | float                       |                                                                  |
// | bool                        | a u32 word: non-zero reads as true; written as 1 or 0            |
// | const char*                 | a text: the u32 absolute offset of its first character in the   |
// |                             | string table (STRG); 0, or null, for none                        |
// | FileOffset                  | the u32 absolute offset of a record; 0 for none                  |
// | std::array<T, n>            | n elements, each as T is stored                                  |
// | std::vector<T>              | a u32 count, then that many elements                             |
// | a layout                    | its own fields, in place                                         |
//
// The loader reads a layout through its bounds-checked reader (runner/data/LayoutReader.h), the
// packer writes it to a chunk (tools/pack/LayoutWriter.h), and Layout_Size counts the bytes of
// a layout without counted lists; no size is written down twice.
//
// A chunk that holds many records keeps them behind an offset table: a u32 count, then for
// each entry the absolute offset of its record (0: the entry is absent).

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

// An offset field. The loader reads the absolute offset of what it names. The packer names a
// position instead, turned into the absolute offset when the file is finished: a position of
// its own chunk's data, or, with chunk set, of the data of the first chunk of that tag. No
// record starts at the first word of its own chunk (the count of its table is there), so
// position 0 without a chunk is none.
struct FileOffset {
    uint32_t value = 0;
    const char* chunk = nullptr;
};

template <class T>
struct LayoutIsVector : std::false_type {};
template <class T>
struct LayoutIsVector<std::vector<T>> : std::true_type {};

template <class T>
struct LayoutIsArray : std::false_type {};
template <class T, size_t N>
struct LayoutIsArray<std::array<T, N>> : std::true_type {};

// A number stored as itself.
template <class T>
constexpr bool LayoutIsNumber = std::is_same_v<T, uint8_t> || std::is_same_v<T, uint16_t> ||
                                std::is_same_v<T, int16_t> || std::is_same_v<T, int32_t> ||
                                std::is_same_v<T, uint32_t> || std::is_same_v<T, uint64_t> || std::is_same_v<T, float>;

// A field stored as one u32 word.
template <class T>
constexpr bool LayoutIsWord = std::is_same_v<T, bool> || std::is_same_v<T, const char*> ||
                              std::is_same_v<T, FileOffset>;

template <class T>
constexpr bool LayoutUnknownField = false;

// Counts the bytes of the fields it is shown.
class LayoutSizer {
public:
    template <class T>
    constexpr void operator()(const T& field)
    {
        if constexpr (LayoutIsNumber<T>) {
            m_size += sizeof(T);
        } else if constexpr (LayoutIsWord<T>) {
            m_size += 4;
        } else if constexpr (LayoutIsArray<T>::value) {
            for (const auto& element : field) (*this)(element);
        } else if constexpr (LayoutIsVector<T>::value) {
            static_assert(LayoutUnknownField<T>, "a counted list has no fixed size");
        } else {
            T::Fields(field, *this);
        }
    }
    constexpr void Skip(size_t bytes) { m_size += bytes; }
    constexpr size_t Size() const { return m_size; }

private:
    size_t m_size = 0;
};

// The bytes of a layout as the given version lays it out.
template <class Layout, class... Version>
constexpr size_t Layout_Size(Version... version)
{
    const Layout record{};
    LayoutSizer sizer;
    Layout::Fields(record, sizer, version...);
    return sizer.Size();
}

// The bytes of one element of a counted list, which a count read from the file must fit.
template <class T>
constexpr size_t Layout_ElementSize()
{
    if constexpr (LayoutIsNumber<T>) {
        return sizeof(T);
    } else if constexpr (LayoutIsWord<T>) {
        return 4;
    } else {
        return Layout_Size<T>();
    }
}
