#pragma once
// WaveBuilder: RIFF/WAVE images built chunk by chunk, for the tests of the device layer, the
// audio system and the packer, and the seeds of the sound fuzz target.

#include <cstdint>
#include <vector>

// Builds RIFF/WAVE images chunk by chunk.
class WaveBuilder {
public:
    WaveBuilder& Riff(const char* form = "WAVE")
    {
        Tag("RIFF");
        U32(0);
        Tag(form);
        return *this;
    }
    WaveBuilder& Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t length = 16)
    {
        Tag("fmt ");
        U32(length);
        U16(tag);
        U16(channels);
        U32(rate);
        U32(rate * channels * bits / 8);
        U16(uint16_t(channels * bits / 8));
        U16(bits);
        for (uint32_t i = 16; i < length; ++i) m_bytes.push_back(0);
        return *this;
    }
    WaveBuilder& Chunk(const char* tag, uint32_t length, bool pad = true)
    {
        Tag(tag);
        U32(length);
        for (uint32_t i = 0; i < length; ++i) m_bytes.push_back(uint8_t(i));
        if (pad && (length & 1)) m_bytes.push_back(0);
        return *this;
    }
    // A "data" chunk of 16-bit samples.
    WaveBuilder& Samples(const std::vector<int16_t>& samples)
    {
        Tag("data");
        U32(uint32_t(samples.size() * 2));
        for (int16_t sample : samples) U16(uint16_t(sample));
        return *this;
    }
    WaveBuilder& Header(const char* tag, uint32_t length)
    {
        Tag(tag);
        U32(length);
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    void Tag(const char* tag) { m_bytes.insert(m_bytes.end(), tag, tag + 4); }
    void U16(uint16_t v)
    {
        m_bytes.push_back(uint8_t(v));
        m_bytes.push_back(uint8_t(v >> 8));
    }
    void U32(uint32_t v)
    {
        U16(uint16_t(v));
        U16(uint16_t(v >> 16));
    }
    std::vector<uint8_t> m_bytes;
};
