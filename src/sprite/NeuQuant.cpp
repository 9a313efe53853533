#include "sprite/NeuQuant.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

constexpr int32_t kReserved = 3;
constexpr int32_t kBackground = 2;
constexpr int32_t kLearning = NeuQuant::kEntries - kReserved;
constexpr int32_t kCycles = 100;
constexpr int32_t kRadiusBiasShift = 6;
constexpr int32_t kInitialRadius = 32 << kRadiusBiasShift;
constexpr int32_t kRadiusDecrease = 30;
constexpr int32_t kAlphaBias = 1 << 10;
constexpr double kBeta = 1.0 / 1024.0;
constexpr double kBetaGamma = 1.0;
// Steps through the image: a prime that does not divide the pixel count, so that the walk
// visits pixels spread over the whole image.
constexpr int64_t kPrimes[] = {499, 491, 487, 503};

int64_t StepFor(int64_t count)
{
    for (int64_t prime : {kPrimes[0], kPrimes[1], kPrimes[2]})
        if (count % prime != 0) return prime;
    return kPrimes[3];
}

int32_t RadiusOf(int32_t radius)
{
    const int32_t rad = radius >> kRadiusBiasShift;
    return rad <= 1 ? 0 : rad;
}

} // namespace

int32_t NeuQuant::Contest(double blue, double green, double red)
{
    double best = DBL_MAX;
    double bestBiased = DBL_MAX;
    int32_t bestPosition = kReserved;
    int32_t bestBiasedPosition = kReserved;
    for (int32_t i = kReserved; i < kEntries; ++i) {
        Entry& n = m_network[size_t(i)];
        const double distance = std::fabs(n.blue - blue) + std::fabs(n.green - green) + std::fabs(n.red - red);
        if (distance < best) {
            best = distance;
            bestPosition = i;
        }
        const double biased = distance - n.bias;
        if (biased < bestBiased) {
            bestBiased = biased;
            bestBiasedPosition = i;
        }
        n.frequency -= kBeta * n.frequency;
        n.bias += kBetaGamma * n.frequency;
    }
    m_network[size_t(bestPosition)].frequency += kBeta;
    m_network[size_t(bestPosition)].bias -= kBetaGamma;
    return bestBiasedPosition;
}

void NeuQuant::MoveSingle(double alpha, int32_t i, double blue, double green, double red)
{
    Entry& n = m_network[size_t(i)];
    n.blue -= alpha * (n.blue - blue);
    n.green -= alpha * (n.green - green);
    n.red -= alpha * (n.red - red);
}

void NeuQuant::MoveNeighbours(double alpha, int32_t rad, int32_t i, double blue, double green, double red)
{
    const int32_t low = std::max(i - rad, kReserved - 1);
    const int32_t high = std::min(i + rad, kEntries);
    const double radSquared = double(rad) * rad;
    int32_t up = i + 1;
    int32_t down = i - 1;
    for (int32_t q = 0; up < high || down > low; ++q) {
        const double a = alpha * (radSquared - double(q) * q) / radSquared;
        if (up < high) MoveSingle(a, up++, blue, green, red);
        if (down > low) MoveSingle(a, down--, blue, green, red);
    }
}

void NeuQuant::Learn(const uint8_t* rgba, int64_t count, int32_t factor)
{
    m_network[0] = {0, 0, 0, 0, 0};
    m_network[1] = {255, 255, 255, 0, 0};
    m_network[2] = {0, 0, 0, 0, 0};
    for (int32_t i = kReserved; i < kEntries; ++i) {
        const double grey = double(i - kReserved) * 255.0 / kLearning;
        m_network[size_t(i)] = {grey, grey, grey, 0.0, 1.0 / kEntries};
    }
    factor = std::max(factor, 1);
    const int64_t samples = count > 0 ? count / factor : 0;
    if (samples >= 1) {
        const int64_t delta = std::max<int64_t>(samples / kCycles, 1);
        const int32_t alphaDecrease = 30 + (factor - 1) / 3;
        int32_t alpha = kAlphaBias;
        int32_t radius = kInitialRadius;
        int32_t rad = RadiusOf(radius);
        const int64_t step = StepFor(count);
        int64_t position = 0;
        for (int64_t i = 0; i < samples;) {
            const uint8_t* pixel = rgba + position * 4;
            const double blue = pixel[2], green = pixel[1], red = pixel[0];
            if (i == 0) m_network[kBackground] = {blue, green, red, 0, 0};
            int32_t winner = -1;
            for (int32_t r = 0; r < kReserved && winner < 0; ++r) {
                const Entry& n = m_network[size_t(r)];
                if (n.blue == blue && n.green == green && n.red == red) winner = r;
            }
            if (winner < 0) winner = Contest(blue, green, red);
            if (winner >= kReserved) {
                const double a = double(alpha) / kAlphaBias;
                MoveSingle(a, winner, blue, green, red);
                if (rad > 0) MoveNeighbours(a, rad, winner, blue, green, red);
            }
            position = (position + step) % count;
            ++i;
            if (i % delta == 0) {
                alpha -= alpha / alphaDecrease;
                radius -= radius / kRadiusDecrease;
                rad = RadiusOf(radius);
            }
        }
    }
    Finish();
}

void NeuQuant::Finish()
{
    for (int32_t i = 0; i < kEntries; ++i) {
        const Entry& n = m_network[size_t(i)];
        const double components[3] = {n.blue, n.green, n.red};
        for (int c = 0; c < 3; ++c)
            m_palette[size_t(i)][size_t(c)] = std::clamp(int32_t(components[c] + 0.5), 0, 255);
    }
    // Selection sort on green (the first smallest wins, so equal greens keep their order) and
    // the index of the first entry of each green.
    int32_t previous = 0;
    int32_t start = 0;
    for (int32_t i = 0; i < kEntries; ++i) {
        int32_t smallest = i;
        for (int32_t j = i + 1; j < kEntries; ++j)
            if (m_palette[size_t(j)][1] < m_palette[size_t(smallest)][1]) smallest = j;
        if (smallest != i) std::swap(m_palette[size_t(i)], m_palette[size_t(smallest)]);
        const int32_t green = m_palette[size_t(i)][1];
        if (green != previous) {
            m_greenIndex[size_t(previous)] = (start + i) >> 1;
            for (int32_t g = previous + 1; g < green; ++g) m_greenIndex[size_t(g)] = i;
            previous = green;
            start = i;
        }
    }
    m_greenIndex[size_t(previous)] = (start + kEntries - 1) >> 1;
    for (int32_t g = previous + 1; g < 256; ++g) m_greenIndex[size_t(g)] = kEntries - 1;
}

int32_t NeuQuant::Index(uint8_t red, uint8_t green, uint8_t blue) const
{
    int32_t bestDistance = 1000;
    int32_t best = -1;
    int32_t up = m_greenIndex[green];
    int32_t down = up - 1;
    while (up < kEntries || down >= 0) {
        if (up < kEntries) {
            const std::array<int32_t, 3>& p = m_palette[size_t(up)];
            int32_t distance = p[1] - green;
            if (distance >= bestDistance) {
                up = kEntries;
            } else {
                distance = std::abs(distance) + std::abs(p[0] - blue);
                if (distance < bestDistance) {
                    distance += std::abs(p[2] - red);
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        best = up;
                    }
                }
                ++up;
            }
        }
        if (down >= 0) {
            const std::array<int32_t, 3>& p = m_palette[size_t(down)];
            int32_t distance = green - p[1];
            if (distance >= bestDistance) {
                down = -1;
            } else {
                distance = std::abs(distance) + std::abs(p[0] - blue);
                if (distance < bestDistance) {
                    distance += std::abs(p[2] - red);
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        best = down;
                    }
                }
                --down;
            }
        }
    }
    return best < 0 ? 0 : best;
}

std::array<uint8_t, 3> NeuQuant::Colour(int32_t i) const
{
    const std::array<int32_t, 3>& p = m_palette[size_t(i)];
    return {uint8_t(p[2]), uint8_t(p[1]), uint8_t(p[0])};
}
