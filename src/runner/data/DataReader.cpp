/*
 * Reads numbers, texts and records out of the image, with each access passing a check first.
 * Cursor reads go through Take, which tests the window, while reads by absolute offset go through
 * Contains, which tests the whole image and leaves the cursor alone. Both report through Fail, and
 * once that has marked a reader, later reads give zero or null without touching the image.
 */
#include "runner/data/DataReader.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Copies rather than casting the pointer, since values in the file may lie at any alignment.
template <typename T>
T Load(const uint8_t* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

} // namespace

DataReader::DataReader(const DataImage& image, size_t begin, size_t end)
    : m_image(image), m_begin(begin), m_end(end), m_position(begin)
{
    if (begin > end || end > image.size) {
        // An empty window keeps Remaining at 0 on a reader that was given bad bounds.
        m_begin = m_end = m_position = 0;
        Fail("window %zu..%zu lies outside the data file (%zu bytes)", begin, end, image.size);
    }
}

bool DataReader::Take(size_t bytes, const uint8_t** out)
{
    if (m_failed) return false;
    // The cursor stays between m_begin and m_end, so this cannot wrap, while adding bytes to the
    // position could. With the cursor at 108 and the end at 110, a two-byte read passes and a
    // four-byte read fails without moving the cursor.
    if (bytes > m_end - m_position) {
        Fail("read of %zu bytes at offset %zu passes the end of its block at %zu", bytes, m_position, m_end);
        return false;
    }
    *out = m_image.base + m_position;
    m_position += bytes;
    return true;
}

uint8_t DataReader::U8()
{
    const uint8_t* p;
    // Take sets p only on success, so it must be tested before p is read.
    return Take(1, &p) ? *p : 0;
}

uint16_t DataReader::U16()
{
    const uint8_t* p;
    return Take(2, &p) ? Load<uint16_t>(p) : 0;
}

uint32_t DataReader::U32()
{
    const uint8_t* p;
    return Take(4, &p) ? Load<uint32_t>(p) : 0;
}

int32_t DataReader::I32()
{
    return int32_t(U32());
}

uint64_t DataReader::U64()
{
    const uint8_t* p;
    return Take(8, &p) ? Load<uint64_t>(p) : 0;
}

float DataReader::F32()
{
    const uint8_t* p;
    return Take(4, &p) ? Load<float>(p) : 0.0f;
}

void DataReader::Skip(size_t bytes)
{
    const uint8_t* p;
    Take(bytes, &p);
}

void DataReader::Seek(size_t absolute)
{
    if (m_failed) return;
    if (absolute < m_begin || absolute > m_end) {
        Fail("offset %zu lies outside its block %zu..%zu", absolute, m_begin, m_end);
        return;
    }
    m_position = absolute;
}

bool DataReader::Contains(size_t absolute, size_t bytes)
{
    if (m_failed) return false;
    if (absolute > m_image.size || bytes > m_image.size - absolute) {
        Fail("%zu bytes at offset %zu run past the end of the data file (%zu bytes)", bytes, absolute, m_image.size);
        return false;
    }
    return true;
}

bool DataReader::CountFits(uint64_t count, size_t elementSize)
{
    if (m_failed) return false;
    // Divides instead of multiplying, so a huge count cannot overflow: with 20 bytes left and
    // elements of 8, a count of 2 passes and 3 fails.
    if (elementSize != 0 && count > Remaining() / elementSize) {
        Fail("a count of %llu at offset %zu is more than its block can hold", (unsigned long long)count, m_position);
        return false;
    }
    return true;
}

uint32_t DataReader::U32At(size_t absolute)
{
    return Contains(absolute, 4) ? Load<uint32_t>(m_image.base + absolute) : 0;
}

int32_t DataReader::I32At(size_t absolute)
{
    return int32_t(U32At(absolute));
}

const char* DataReader::StringAt(uint32_t absolute)
{
    // Offset 0 gives null without failing the reader, so callers tell "no text" from a bad offset
    // by Failed().
    if (absolute == 0 || !Contains(absolute, 1)) return nullptr;
    const char* text = reinterpret_cast<const char*>(m_image.base + absolute);
    if (std::memchr(text, 0, m_image.size - absolute) == nullptr) {
        Fail("the text at offset %u has no end inside the data file", absolute);
        return nullptr;
    }
    return text;
}

DataReader DataReader::RecordAt(uint32_t absolute, size_t minimumSize)
{
    if (m_failed || !Contains(absolute, minimumSize)) {
        DataReader failed(m_image, 0, 0);
        // This reader carries no text of its own; the reason is in the reader that was asked.
        failed.m_failed = true;
        return failed;
    }
    DataReader record(m_image, absolute, m_image.size);
    record.m_parent = this;
    return record;
}

void DataReader::Fail(const char* format, ...)
{
    if (!m_failed) {
        char text[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        m_failed = true;
        m_error = text;
    }
    // Passed on as an argument, not as the format, so a percent sign in the reason is harmless. A
    // parent that has already failed keeps its own reason.
    if (m_parent != nullptr) m_parent->Fail("%s", m_error.c_str());
}
