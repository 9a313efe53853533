#pragma once
// DataReader: the one bounds-checked view through which every chunk reader reads the data file.
//
// A reader has a window of the image (a chunk, or a record) with a cursor, and may also read
// anywhere in the image by absolute offset, since records point at each other that way. Every
// read is checked against the window or the image before a byte is touched. A failed check
// marks the reader failed, keeps the first reason, and yields zero; readers test Failed() before
// they apply anything, so a malformed chunk leaves nothing half-applied.

#include <cstddef>
#include <cstdint>
#include <string>

// The loaded data file: one writable block that lives for the run. Offsets inside the file are
// 32-bit, so an image is never larger than 4 GiB.
struct DataImage {
    uint8_t* base = nullptr;
    size_t size = 0;
};

class DataReader {
public:
    // The window [begin, end) of the image; a window outside the image makes a failed reader.
    DataReader(const DataImage& image, size_t begin, size_t end);

    // Cursor reads, little-endian, inside the window.
    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    int32_t I32();
    uint64_t U64();
    float F32();
    void Skip(size_t bytes);
    // Moves the cursor to an absolute offset inside the window (the end included).
    void Seek(size_t absolute);
    size_t Position() const { return m_position; }
    size_t Begin() const { return m_begin; }
    size_t End() const { return m_end; }
    size_t Remaining() const { return m_end - m_position; }

    // Reads anywhere in the image by absolute offset.
    uint32_t U32At(size_t absolute);
    int32_t I32At(size_t absolute);
    // A zero-terminated text at an absolute offset: null for offset 0 (none); fails when the
    // offset or the terminator lies outside the image.
    const char* StringAt(uint32_t absolute);
    // A reader over the record of at least minimumSize bytes at an absolute offset; its window
    // runs to the end of the image. A failure in the record also fails this reader, which must
    // outlive it.
    DataReader RecordAt(uint32_t absolute, size_t minimumSize);
    // Checks that n bytes at an absolute offset lie in the image, without reading them.
    bool Contains(size_t absolute, size_t bytes);
    // Checks that a count of elements of elementSize bytes fits in what remains of the window;
    // a count read from the file is tested with this before anything is sized from it.
    bool CountFits(uint64_t count, size_t elementSize);

    // Marks the reader failed; only the first reason is kept. printf-style.
    void Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool Failed() const { return m_failed; }
    const std::string& Error() const { return m_error; }

    const DataImage& Image() const { return m_image; }

private:
    bool Take(size_t bytes, const uint8_t** out);

    DataImage m_image;
    DataReader* m_parent = nullptr; // a record's reader reports its failure here too
    size_t m_begin = 0;
    size_t m_end = 0;
    size_t m_position = 0;
    bool m_failed = false;
    std::string m_error;
};
