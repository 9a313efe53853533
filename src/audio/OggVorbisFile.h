#pragma once
// OggVorbisFile: the Vorbis file decoder (libvorbisfile) in the shape the Ogg player calls it:
// reads give 16-bit signed little-endian samples, time seeks take milliseconds, and Ogg data
// in memory is read through a cursor of its own.
//
// The float decoder rounds its last bits differently from an integer one, so what it gives is
// compared with libvorbisfile's own decode, never with fixed samples.

#include <cstddef>
#include <cstdint>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

// Ogg data in memory and the read position the decoder's callbacks move.
struct OggMemorySource {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
};

// The memory callbacks, as the decoder calls them (exposed for the tests of their edges).
size_t OggMemory_Read(void* destination, size_t size, size_t count, void* source);
int OggMemory_Seek(void* source, ogg_int64_t offset, int origin);
long OggMemory_Tell(void* source);

// Result of OpenFile when the file itself cannot be opened.
constexpr int OGG_FILE_NOT_OPENED = -1;

class OggVorbisFile {
public:
    OggVorbisFile() = default;
    ~OggVorbisFile() { Clear(); }
    OggVorbisFile(const OggVorbisFile&) = delete;
    OggVorbisFile& operator=(const OggVorbisFile&) = delete;

    // 0, or the decoder's error. The source must outlive the open stream.
    int OpenMemory(OggMemorySource* source);
    // 0; OGG_FILE_NOT_OPENED when the file does not open for reading; else the decoder's error
    // (the file is then closed again).
    int OpenFile(const char* path);
    bool IsOpen() const { return m_open; }
    // Closes the stream (and its file); nothing when none is open.
    void Clear();

    // Bytes of 16-bit signed little-endian samples, 0 at the end, or the decoder's error.
    long Read(char* destination, int bytes, int* bitstream);
    int TimeSeekMs(int64_t milliseconds);
    int RawSeek(int64_t position);
    int PcmSeek(int64_t frame);
    int64_t PcmTell();
    // Sample frames of the whole stream; negative when unknown.
    int64_t PcmTotal();
    // Channels and rate of the stream; null when none is open.
    const vorbis_info* Info();

private:
    OggVorbis_File m_file{};
    bool m_open = false;
};
