/*
 * Learns a 256-entry palette from sampled pixels and then answers nearest-colour queries against
 * it. Learn seeds the network with greys, walks the image in prime steps and, for each sample that
 * matches no reserved entry, lets Contest pick a winner that is pulled towards the colour together
 * with its neighbours. Pull and reach shrink as the walk goes on, so early samples lay out the
 * palette and late ones refine it. Finish then rounds and sorts the entries and builds the green
 * lookup that Index starts from, so Learn has to run before Index or Colour gives useful answers.
 */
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
// Radii carry 6 fraction bits, so that the slow decay is not lost to rounding: 2048 stands for 32
// entries, and one decay step gives 2048 - 68 = 1980, or 30 whole entries.
constexpr int32_t kInitialRadius = 32 << kRadiusBiasShift;
constexpr int32_t kRadiusDecrease = 30;
constexpr int32_t kAlphaBias = 1 << 10;
constexpr double kBeta = 1.0 / 1024.0;
constexpr double kBetaGamma = 1.0;
// Steps through the image: a prime that does not divide the pixel count, so that the walk
// visits pixels spread over the whole image.
constexpr int64_t kPrimes[] = {499, 491, 487, 503};

// A prime step that does not divide count shares no factor with it, so the walk meets every pixel
// once before it repeats. For 998 pixels 499 divides evenly, so 491 is used. The last prime is
// reached only when count is a multiple of all three others.
int64_t StepFor(int64_t count)
{
    for (int64_t prime : {kPrimes[0], kPrimes[1], kPrimes[2]})
        if (count % prime != 0) return prime;
    return kPrimes[3];
}

// A reach of one entry or less counts as none, so once the radius falls below 128 only the winner
// itself moves.
int32_t RadiusOf(int32_t radius)
{
    const int32_t rad = radius >> kRadiusBiasShift;
    return rad <= 1 ? 0 : rad;
}

} // namespace

// Returns the entry with the smallest distance after its bias is taken off, but charges the win to
// the entry that is nearest without bias. Each pass adds an entry's frequency to its bias and a
// win takes 1 off, so an entry winning one sample in 256 stays level, while one that seldom wins
// gains bias until it is chosen. This keeps entries from lying idle. Reserved entries do not
// compete, and ties go to the lowest position.
int32_t NeuQuant::Contest(double blue, double green, double red)
{
    // One pass that every entry takes alike (distances, then the frequency and bias updates),
    // then the two searches for the smallest.
    alignas(64) double distance[kEntries];
    alignas(64) double biased[kEntries];
    for (int32_t i = kReserved; i < kEntries; ++i) {
        distance[i] = std::fabs(m_blue[size_t(i)] - blue) + std::fabs(m_green[size_t(i)] - green) +
                      std::fabs(m_red[size_t(i)] - red);
        biased[i] = distance[i] - m_bias[size_t(i)];
        m_frequency[size_t(i)] -= kBeta * m_frequency[size_t(i)];
        m_bias[size_t(i)] += kBetaGamma * m_frequency[size_t(i)];
    }
    double best = DBL_MAX;
    double bestBiased = DBL_MAX;
    int32_t bestPosition = kReserved;
    int32_t bestBiasedPosition = kReserved;
    for (int32_t i = kReserved; i < kEntries; ++i) {
        if (distance[i] < best) {
            best = distance[i];
            bestPosition = i;
        }
        if (biased[i] < bestBiased) {
            bestBiased = biased[i];
            bestBiasedPosition = i;
        }
    }
    m_frequency[size_t(bestPosition)] += kBeta;
    m_bias[size_t(bestPosition)] -= kBetaGamma;
    return bestBiasedPosition;
}

// Moves one entry the fraction alpha of the way to the colour: 1 lands on it, 0.5 goes halfway.
// With alpha from 0 to 1 a component cannot leave the 0 to 255 range.
void NeuQuant::MoveSingle(double alpha, int32_t i, double blue, double green, double red)
{
    m_blue[size_t(i)] -= alpha * (m_blue[size_t(i)] - blue);
    m_green[size_t(i)] -= alpha * (m_green[size_t(i)] - green);
    m_red[size_t(i)] -= alpha * (m_red[size_t(i)] - red);
}

void NeuQuant::MoveNeighbours(double alpha, int32_t rad, int32_t i, double blue, double green, double red)
{
    // Both bounds are exclusive. The lower one stops at the last reserved entry, so black, white
    // and the background are never pulled.
    const int32_t low = std::max(i - rad, kReserved - 1);
    const int32_t high = std::min(i + rad, kEntries);
    const double radSquared = double(rad) * rad;
    int32_t up = i + 1;
    int32_t down = i - 1;
    for (int32_t q = 0; up < high || down > low; ++q) {
        // The pull falls off as a parabola. With rad 32 the adjacent entries (q = 0) get all of
        // alpha, q = 16 gets 0.75 of it and the outermost, q = 30, about 0.12.
        const double a = alpha * (radSquared - double(q) * q) / radSquared;
        if (up < high) MoveSingle(a, up++, blue, green, red);
        if (down > low) MoveSingle(a, down--, blue, green, red);
    }
}

void NeuQuant::Learn(const uint8_t* rgba, int64_t count, int32_t factor)
{
    // Reserved entries: black, white, and the background (set from the first sample).
    const double reserved[kReserved] = {0, 255, 0};
    for (int32_t i = 0; i < kEntries; ++i) {
        // The learning entries start as an even grey ramp from 0 to about 254.
        const double grey = i < kReserved ? reserved[i] : double(i - kReserved) * 255.0 / kLearning;
        m_blue[size_t(i)] = m_green[size_t(i)] = m_red[size_t(i)] = grey;
        m_bias[size_t(i)] = 0.0;
        m_frequency[size_t(i)] = i < kReserved ? 0.0 : 1.0 / kEntries;
    }
    factor = std::max(factor, 1);
    const int64_t samples = count > 0 ? count / factor : 0;
    if (samples >= 1) {
        // The decay runs about 100 times over the walk, or after every sample when there are fewer
        // than 200.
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
            // Set before the reserved entries are compared, so the first sample always matches one
            // and teaches the network nothing.
            if (i == 0) {
                m_blue[kBackground] = blue;
                m_green[kBackground] = green;
                m_red[kBackground] = red;
            }
            int32_t winner = -1;
            // Exact comparison of doubles works here because samples and reserved entries are
            // whole numbers that are never blended.
            for (int32_t r = 0; r < kReserved && winner < 0; ++r)
                if (m_blue[size_t(r)] == blue && m_green[size_t(r)] == green && m_red[size_t(r)] == red) winner = r;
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
    // Runs even without samples, so that the grey ramp still becomes a sorted, searchable palette.
    Finish();
}

void NeuQuant::Finish()
{
    for (int32_t i = 0; i < kEntries; ++i) {
        const double components[3] = {m_blue[size_t(i)], m_green[size_t(i)], m_red[size_t(i)]};
        for (int c = 0; c < 3; ++c) m_palette[size_t(i)][size_t(c)] = std::clamp(int32_t(components[c] + 0.5), 0, 255);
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
        // A new green closes the run before it: the old green gets the middle of its run, and
        // greens that no entry has get the position where the next run begins. With greens 0, 0,
        // 0, 5 the change at i = 3 stores 1 for green 0 and 3 for greens 1 to 4.
        if (green != previous) {
            m_greenIndex[size_t(previous)] = (start + i) >> 1;
            for (int32_t g = previous + 1; g < green; ++g) m_greenIndex[size_t(g)] = i;
            previous = green;
            start = i;
        }
    }
    // The last run has no following change to close it, so it is closed here; greens above it
    // point to the last entry.
    m_greenIndex[size_t(previous)] = (start + kEntries - 1) >> 1;
    for (int32_t g = previous + 1; g < 256; ++g) m_greenIndex[size_t(g)] = kEntries - 1;
    for (int32_t i = 0; i < kEntries; ++i) {
        m_paletteBlue[size_t(i)] = m_palette[size_t(i)][0];
        m_paletteGreen[size_t(i)] = m_palette[size_t(i)][1];
        m_paletteRed[size_t(i)] = m_palette[size_t(i)][2];
    }
}

int32_t NeuQuant::Index(uint8_t red, uint8_t green, uint8_t blue, int32_t hint) const
{
    // Above the largest possible sum, 3 x 255 = 765, so without a hint the first entry visited is
    // always taken.
    int32_t bestDistance = 1000;
    int32_t best = 0;
    if (hint >= 0 && hint < kEntries) {
        bestDistance = std::abs(m_paletteBlue[size_t(hint)] - blue) + std::abs(m_paletteGreen[size_t(hint)] - green) +
                       std::abs(m_paletteRed[size_t(hint)] - red);
        best = hint;
    }
    // Outward from the entries of this green, upward then downward; a direction ends once the
    // green difference alone reaches the best sum. The choice is a conditional move, since
    // which entry wins is as unpredictable as the picture.
    const auto visit = [&](int32_t i) {
        const int32_t distance = std::abs(m_paletteGreen[size_t(i)] - green) +
                                 std::abs(m_paletteBlue[size_t(i)] - blue) + std::abs(m_paletteRed[size_t(i)] - red);
        const bool better = distance < bestDistance;
        bestDistance = better ? distance : bestDistance;
        best = better ? i : best;
    };
    const int32_t start = m_greenIndex[green];
    // The early stop relies on the palette being sorted on green, as the difference can then only
    // grow further out. A hint that matches exactly makes the best sum 0, and neither loop visits
    // an entry.
    for (int32_t i = start; i < kEntries && m_paletteGreen[size_t(i)] - green < bestDistance; ++i) visit(i);
    for (int32_t i = start - 1; i >= 0 && green - m_paletteGreen[size_t(i)] < bestDistance; --i) visit(i);
    return best;
}

// Turns the stored blue, green, red order round. The position is not checked, so it must be from 0
// to 255.
std::array<uint8_t, 3> NeuQuant::Colour(int32_t i) const
{
    const std::array<int32_t, 3>& p = m_palette[size_t(i)];
    return {uint8_t(p[2]), uint8_t(p[1]), uint8_t(p[0])};
}
