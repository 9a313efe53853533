#pragma once
// NeuQuant: a 256-colour palette learnt from an image by a self-organising network (Dekker's
// algorithm in its floating-point form), with three reserved entries: black, white and the
// colour of the first pixel sampled (the background).
//
// Invariant: after Learn the palette is sorted on green and Index answers the position of the
// nearest entry of that palette, so a pixel's index and the palette written beside it agree.

#include <array>
#include <cstdint>

class NeuQuant {
public:
    static constexpr int kEntries = 256;
    // The smallest image whose pixels the sampling steps can walk.
    static constexpr int64_t kMinimumPixels = 503;

    // Learns from count R, G, B, A pixels, sampling every factor-th one (1 best, 30 fastest),
    // then rounds, sorts and indexes the palette.
    void Learn(const uint8_t* rgba, int64_t count, int32_t factor);
    // The palette's position nearest to the colour.
    int32_t Index(uint8_t red, uint8_t green, uint8_t blue) const;
    // Entry i of the palette as red, green, blue.
    std::array<uint8_t, 3> Colour(int32_t i) const;

private:
    struct Entry {
        double blue, green, red;
        double bias, frequency;
    };

    int32_t Contest(double blue, double green, double red);
    void MoveSingle(double alpha, int32_t i, double blue, double green, double red);
    void MoveNeighbours(double alpha, int32_t rad, int32_t i, double blue, double green, double red);
    void Finish();

    std::array<Entry, kEntries> m_network{};
    // The rounded palette as blue, green, red, sorted on green.
    std::array<std::array<int32_t, 3>, kEntries> m_palette{};
    std::array<int32_t, 256> m_greenIndex{};
};
