#pragma once
// The sound chunks: SOND, an offset table of SoundRecords (an absent entry is an asset index that
// names nothing), and AUDO, an offset table of sample entries, each a u32 byte count and then
// that many bytes (a RIFF/WAVE image, or Ogg Vorbis data).
//
// A record's kind says how its sound is kept. From 100 on: 100 streamed from a file of its own
// beside the data file (no AUDO entry), 101 uncompressed in memory, 102 Ogg in memory decoded
// while it plays, 103 Ogg decoded whole when loaded; any other value keeps none of the three.
// Below 100 (older files) a non-zero kind is streamed and compressed, 0 uncompressed. The data
// file's own AUDO holds the entries of audio group 0.

#include "runner/data/format/Layout.h"

constexpr int32_t SOUND_KIND_STREAMED = 100;
constexpr int32_t SOUND_KIND_UNCOMPRESSED = 101;
constexpr int32_t SOUND_KIND_COMPRESSED = 102;
constexpr int32_t SOUND_KIND_DECOMPRESS_ON_LOAD = 103;

struct SoundRecord {
    const char* name = nullptr;
    int32_t kind = 0;
    const char* fileName = nullptr;
    float gain = 1.0f;
    int32_t group = 0;
    // The AUDO entry of the sound's group that holds its data; -1 for none.
    int32_t audioIndex = -1;

    template <class Self, class Visit>
    static constexpr void Fields(Self& r, Visit& visit)
    {
        visit(r.name);
        visit(r.kind);
        visit.Skip(4);
        visit(r.fileName);
        visit.Skip(4);
        visit(r.gain);
        visit.Skip(4);
        visit(r.group);
        visit(r.audioIndex);
    }
};

// The byte count before an AUDO entry's bytes.
constexpr size_t AUDIO_ENTRY_HEADER_SIZE = 4;
