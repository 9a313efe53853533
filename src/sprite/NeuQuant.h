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
    // The palette's position nearest to the colour (sum of the component differences). A hint
    // (a position near the answer, such as the previous pixel's) only narrows the search; among
    // equally near positions the hint, else the first found, is kept.
    int32_t Index(uint8_t red, uint8_t green, uint8_t blue, int32_t hint = -1) const;
    // Entry i of the palette as red, green, blue.
    std::array<uint8_t, 3> Colour(int32_t i) const;

private:
    int32_t Contest(double blue, double green, double red);
    void MoveSingle(double alpha, int32_t i, double blue, double green, double red);
    void MoveNeighbours(double alpha, int32_t rad, int32_t i, double blue, double green, double red);
    void Finish();

    // The network by component, so that the contest's pass over every entry vectorises.
    alignas(64) std::array<double, kEntries> m_blue{};
    alignas(64) std::array<double, kEntries> m_green{};
    alignas(64) std::array<double, kEntries> m_red{};
    alignas(64) std::array<double, kEntries> m_bias{};
    alignas(64) std::array<double, kEntries> m_frequency{};
    // The rounded palette as blue, green, red, sorted on green.
    std::array<std::array<int32_t, 3>, kEntries> m_palette{};
    // The same palette by component, for the nearest-entry search.
    std::array<int32_t, kEntries> m_paletteBlue{};
    std::array<int32_t, kEntries> m_paletteGreen{};
    std::array<int32_t, kEntries> m_paletteRed{};
    std::array<int32_t, 256> m_greenIndex{};
};
