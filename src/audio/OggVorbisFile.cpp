/*
 * Wraps vorbisfile so that a stream can be read from a stdio file or from a block of memory, each
 * through its own four callbacks. OpenFile and OpenMemory first close whatever was open, and
 * m_open then decides whether a call reaches the library. On a closed object the read, seek and
 * query calls return a negative value or null instead.
 */
#include "audio/OggVorbisFile.h"

#include <cstdio>
#include <cstring>

namespace {

size_t FileRead(void* destination, size_t size, size_t count, void* file)
{
    return std::fread(destination, size, count, static_cast<std::FILE*>(file));
}

int FileSeek(void* file, ogg_int64_t offset, int origin)
{
    return fseeko(static_cast<std::FILE*>(file), off_t(offset), origin);
}

int FileClose(void* file)
{
    return std::fclose(static_cast<std::FILE*>(file));
}

long FileTell(void* file)
{
    return long(ftello(static_cast<std::FILE*>(file)));
}

int MemoryClose(void*)
{
    return 0;
}

} // namespace

size_t OggMemory_Read(void* destination, size_t size, size_t count, void* source)
{
    auto* memory = static_cast<OggMemorySource*>(source);
    if (memory->position >= memory->size || size == 0) return 0;
    const size_t left = memory->size - memory->position;
    // A product past the address range asks for more than there is anyway.
    const size_t wanted = count > SIZE_MAX / size ? left : size * count;
    // A read past the end is cut short: with 100 bytes left, a request for 8,500 copies 100, and
    // the next read returns 0 as the end of the data.
    const size_t n = wanted < left ? wanted : left;
    std::memcpy(destination, memory->data + memory->position, n);
    memory->position += n;
    return n;
}

int OggMemory_Seek(void* source, ogg_int64_t offset, int origin)
{
    auto* memory = static_cast<OggMemorySource*>(source);
    int64_t base = 0;
    switch (origin) {
    case SEEK_SET:
        break;
    case SEEK_CUR:
        base = int64_t(memory->position);
        break;
    case SEEK_END:
        base = int64_t(memory->size);
        break;
    default:
        return -1;
    }
    // Tested before the sum is formed, because signed overflow is undefined.
    if (offset > INT64_MAX - base || offset < INT64_MIN + base) return -1;
    const int64_t target = base + offset;
    if (target < 0) return -1;
    // The end itself is a valid target. In 1,000 bytes a seek to 1,000 succeeds, while 1,001 fails
    // yet moves the position to 1,000; a negative target fails without moving it.
    if (uint64_t(target) > memory->size) {
        memory->position = memory->size;
        return -1;
    }
    memory->position = size_t(target);
    return 0;
}

long OggMemory_Tell(void* source)
{
    return long(static_cast<OggMemorySource*>(source)->position);
}

int OggVorbisFile::OpenMemory(OggMemorySource* source)
{
    Clear();
    const ov_callbacks callbacks{OggMemory_Read, OggMemory_Seek, MemoryClose, OggMemory_Tell};
    // The decoder keeps this pointer, so the source and its data must outlive the open stream;
    // MemoryClose frees neither.
    const int result = ov_open_callbacks(source, &m_file, nullptr, 0, callbacks);
    m_open = result == 0;
    return result;
}

int OggVorbisFile::OpenFile(const char* path)
{
    Clear();
    std::FILE* file = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr) return OGG_FILE_NOT_OPENED;
    // On success the file passes to the decoder, and ov_clear closes it through FileClose.
    const ov_callbacks callbacks{FileRead, FileSeek, FileClose, FileTell};
    const int result = ov_open_callbacks(file, &m_file, nullptr, 0, callbacks);
    // A refused stream leaves its source to the caller.
    if (result != 0) std::fclose(file);
    m_open = result == 0;
    return result;
}

void OggVorbisFile::Clear()
{
    if (m_open) ov_clear(&m_file);
    m_open = false;
}

long OggVorbisFile::Read(char* destination, int bytes, int* bitstream)
{
    // Negative and not 0, because 0 means the end of the stream and would make a looping caller
    // rewind.
    if (!m_open) return OV_EINVAL;
    // The constants ask for little-endian, signed 16-bit samples. A call may return fewer bytes
    // than requested, so a caller that wants a full block has to loop.
    return ov_read(&m_file, destination, bytes, 0, 2, 1, bitstream);
}

int OggVorbisFile::TimeSeekMs(int64_t milliseconds)
{
    return m_open ? ov_time_seek(&m_file, double(milliseconds) / 1000.0) : OV_EINVAL;
}

int OggVorbisFile::RawSeek(int64_t position)
{
    return m_open ? ov_raw_seek(&m_file, position) : OV_EINVAL;
}

int OggVorbisFile::PcmSeek(int64_t frame)
{
    return m_open ? ov_pcm_seek(&m_file, frame) : OV_EINVAL;
}

int64_t OggVorbisFile::PcmTell()
{
    return m_open ? int64_t(ov_pcm_tell(&m_file)) : -1;
}

int64_t OggVorbisFile::PcmTotal()
{
    // The -1 asks for the whole stream, not for one of its logical bitstreams.
    return m_open ? int64_t(ov_pcm_total(&m_file, -1)) : -1;
}

const vorbis_info* OggVorbisFile::Info()
{
    return m_open ? ov_info(&m_file, -1) : nullptr;
}
