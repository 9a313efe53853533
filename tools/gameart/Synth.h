#pragma once
// The sounds' instruments: plucked strings, swept thumps, filtered noise, bells and tones, each
// added into a track of mono samples at the game's rate. A track that loops wraps what runs past
// its end round to its start, so the loop joins without a seam.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Random.h"

namespace art {

class Track {
public:
    Track(double seconds, bool loops = false);

    void Add(size_t at, double value);
    size_t Length() const { return m_samples.size(); }
    static size_t At(double seconds);
    // Scaled so the loudest sample has the magnitude peak.
    std::vector<double> Normalised(double peak) const;

private:
    std::vector<double> m_samples;
    bool m_loops;
};

// Equal temperament from A4 = 440 Hz, note 69.
double NoteFrequency(double note);

// A plucked string (Karplus-Strong): brightness in (0, 1] keeps more of the noise's highs, decay
// is the loss per round of the string.
void Pluck(Track& track, double start, double frequency, double seconds, double amplitude, double brightness,
           double decay, Random& random);
// A sine that glides from one pitch to another and dies away: drums, thuds, knocks.
void Thump(Track& track, double start, double from, double to, double seconds, double amplitude);
// Noise through a low-pass (and, when highPass > 0, a high-pass) filter, rising over `attack` and
// falling over the rest.
void NoiseBurst(Track& track, double start, double seconds, double amplitude, double lowPass, double highPass,
                double attack, Random& random);
// A struck bell: inharmonic partials, the low ones ringing longest.
void Bell(Track& track, double start, double frequency, double seconds, double amplitude);
// A held note of odd harmonics (a soft reed), with an attack, a release and a vibrato.
void Tone(Track& track, double start, double frequency, double seconds, double amplitude, double attack, double release,
          double vibrato);

// A mono 16-bit WAVE image of samples at the game's rate.
std::vector<uint8_t> Wave_Encode(const std::vector<double>& samples);

} // namespace art
