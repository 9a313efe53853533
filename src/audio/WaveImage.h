#pragma once
// Reading RIFF/WAVE images: where the PCM samples lie and how they are laid out.

#include <cstdint>

struct WaveImageInfo {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    int channels = 0;
    int bits = 0;
    int sampleRate = 0;
};

// Walks the image's chunks up to "data". False for anything but PCM with a "fmt " chunk before
// "data", and for any chunk header or chunk that reaches past the end of the image.
bool ReadWaveImage(const void* image, uint32_t size, WaveImageInfo* info);

// Whether the device layer plays the image (alCreateBufferFromWave makes a buffer of exactly
// these): read by ReadWaveImage, 1 or 2 channels of 8 or 16 bits, a rate above 0, and at least
// one whole sample frame of data with nothing left over. False with the reason in *reason.
bool WaveImage_IsPlayable(const void* image, uint32_t size, WaveImageInfo* info, const char** reason);
