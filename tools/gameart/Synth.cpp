/*
 * Synthesises sounds sample by sample in doubles and packs the finished samples into a WAVE image.
 * Each instrument turns its start and duration into sample indices, then mixes into the track by
 * addition, so instruments may overlap and may be called in any order apart from their random
 * draws. Sums can exceed 1 while mixing; Normalised brings the peak back before encoding. Pluck
 * and NoiseBurst draw from the caller's generator, so changing one's length or order alters the
 * noise of those after it.
 */
#include "Synth.h"

#include "Art.h"
#include "Maths.h"

namespace art {

namespace {

// The step a of the filter y += a * (x - y): 0 at a cutoff of 0, nearing 1 as the cutoff rises.
double OnePole(double cutoff)
{
    return 1.0 - Exp(-kTau * cutoff / double(kSampleRate));
}

// The per-sample factor of a decay to 1/1000 over `seconds`.
double DecayFactor(double seconds)
{
    return Exp(-6.907755278982137 / (seconds * double(kSampleRate)));
}

// Low byte first, as RIFF requires, whatever the host's byte order: 36 becomes 36, 0, 0, 0.
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int k = 0; k < 4; ++k) out.push_back(uint8_t(value >> (8 * k)));
}

void PutU16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

} // namespace

Track::Track(double seconds, bool loops) : m_samples(At(seconds), 0.0), m_loops(loops)
{}

// Serves for both positions and lengths; seconds must not be negative, as the result is unsigned.
size_t Track::At(double seconds)
{
    return size_t(Round(seconds * double(kSampleRate)));
}

void Track::Add(size_t at, double value)
{
    // A looping track needs at least one sample for this modulo. In an 8-second loop, a note from
    // 7.0 lasting 1.35 seconds spills 0.35 seconds into the start.
    if (m_loops) at %= m_samples.size();
    // Without looping, whatever rings past the end is dropped.
    if (at < m_samples.size()) m_samples[at] += value;
}

std::vector<double> Track::Normalised(double peak) const
{
    double loudest = 0.0;
    for (const double s : m_samples) loudest = s > loudest ? s : (-s > loudest ? -s : loudest);
    std::vector<double> out(m_samples);
    // A silent track stays silent instead of dividing by zero.
    if (loudest > 0.0)
        for (double& s : out) s *= peak / loudest;
    return out;
}

double NoteFrequency(double note)
{
    return 440.0 * Pow2((note - 69.0) / 12.0);
}

void Pluck(Track& track, double start, double frequency, double seconds, double amplitude, double brightness,
           double decay, Random& random)
{
    // One round of the string is a whole number of samples, so the pitch is rounded to fit; it
    // must be at least 1, being the modulus below.
    const size_t period = size_t(Round(double(kSampleRate) / frequency));
    std::vector<double> string(period);
    double smooth = 0.0;
    for (double& s : string) {
        smooth += brightness * (random.Range(-1.0, 1.0) - smooth);
        s = smooth;
    }
    const size_t first = Track::At(start);
    const size_t count = Track::At(seconds);
    const double fade = DecayFactor(seconds);
    double level = amplitude;
    for (size_t i = 0; i < count; ++i) {
        const size_t k = i % period;
        const double value = string[k];
        // Averaging neighbours wears the highs away first, and decay shrinks each round; level
        // fades the output separately.
        string[k] = decay * 0.5 * (value + string[(k + 1) % period]);
        track.Add(first + i, value * level);
        level *= fade;
    }
}

void Thump(Track& track, double start, double from, double to, double seconds, double amplitude)
{
    const size_t first = Track::At(start);
    const size_t count = Track::At(seconds);
    const double fade = DecayFactor(seconds);
    // The pitch offset dies in 35% of the duration: from 900 to 500 it starts at 400 Hz and is
    // down to 0.4 Hz by then.
    const double glide = DecayFactor(seconds * 0.35);
    double phase = 0.0;
    double pitch = from - to;
    double level = amplitude;
    for (size_t i = 0; i < count; ++i) {
        // A 40-sample ramp avoids a click at the onset.
        const double attack = i < 40 ? double(i) / 40.0 : 1.0;
        track.Add(first + i, Sin(phase) * level * attack);
        phase += kTau * (to + pitch) / double(kSampleRate);
        if (phase > kTau) phase -= kTau;
        pitch *= glide;
        level *= fade;
    }
}

void NoiseBurst(Track& track, double start, double seconds, double amplitude, double lowPass, double highPass,
                double attack, Random& random)
{
    const size_t first = Track::At(start);
    const size_t count = Track::At(seconds);
    const double low = OnePole(lowPass);
    const double high = highPass > 0.0 ? OnePole(highPass) : 0.0;
    const double rise = attack > 0.0 ? attack * double(kSampleRate) : 1.0;
    // The fall gets what the attack leaves, 0.18 of 0.3 seconds after an attack of 0.12, and at
    // least a millisecond.
    const double fade = DecayFactor(seconds - attack > 0.001 ? seconds - attack : 0.001);
    double filtered = 0.0;
    double floor = 0.0;
    double level = amplitude;
    for (size_t i = 0; i < count; ++i) {
        filtered += low * (random.Range(-1.0, 1.0) - filtered);
        floor += high * (filtered - floor);
        // Subtracting the slower average leaves the band between the two cutoffs.
        const double value = highPass > 0.0 ? filtered - floor : filtered;
        const double shape = double(i) < rise ? double(i) / rise : 1.0;
        track.Add(first + i, value * level * shape);
        if (double(i) >= rise) level *= fade;
    }
}

void Bell(Track& track, double start, double frequency, double seconds, double amplitude)
{
    struct Partial {
        double ratio, level, length;
    };
    const Partial partials[] = {{0.5, 0.35, 1.0}, {1.0, 1.0, 0.8},   {1.19, 0.45, 0.6}, {1.5, 0.3, 0.5},
                                {2.0, 0.5, 0.4},  {2.74, 0.25, 0.3}, {3.76, 0.15, 0.2}, {5.4, 0.08, 0.12}};
    const size_t first = Track::At(start);
    const size_t count = Track::At(seconds);
    for (const Partial& p : partials) {
        const double step = kTau * frequency * p.ratio / double(kSampleRate);
        // At 820 Hz over 0.28 seconds, the 5.4 partial sounds at 4428 Hz and fades within about
        // 0.034.
        const double fade = DecayFactor(seconds * p.length);
        double phase = 0.0;
        double level = amplitude * p.level;
        for (size_t i = 0; i < count; ++i) {
            const double attack = i < 60 ? double(i) / 60.0 : 1.0;
            track.Add(first + i, Sin(phase) * level * attack);
            phase += step;
            if (phase > kTau) phase -= kTau;
            level *= fade;
        }
    }
}

void Tone(Track& track, double start, double frequency, double seconds, double amplitude, double attack, double release,
          double vibrato)
{
    const size_t first = Track::At(start);
    // The release comes on top of seconds, so 1.1 with a release of 0.2 sounds for 1.3.
    const size_t count = Track::At(seconds + release);
    const double held = seconds * double(kSampleRate);
    const double releaseSamples = release * double(kSampleRate);
    double phase = 0.0;
    double wobble = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i);
        double level = t < attack * double(kSampleRate) ? t / (attack * double(kSampleRate)) : 1.0;
        if (t > held) level *= 1.0 - (t - held) / releaseSamples;
        const double value = Sin(phase) + Sin(3.0 * phase) / 9.0 + Sin(5.0 * phase) / 25.0 + Sin(2.0 * phase) * 0.2;
        track.Add(first + i, value * level * amplitude);
        // The vibrato deepens from nothing to its full depth at the end of the hold.
        const double bend = 1.0 + vibrato * Sin(wobble) * (t < held ? t / held : 1.0);
        phase += kTau * frequency * bend / double(kSampleRate);
        // Whole turns can be dropped because every harmonic is an integer multiple of phase.
        if (phase > kTau) phase -= kTau;
        wobble += kTau * 5.5 / double(kSampleRate);
        if (wobble > kTau) wobble -= kTau;
    }
}

std::vector<uint8_t> Wave_Encode(const std::vector<double>& samples)
{
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8 is 36.
    PutU32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutU32(out, 16);
    PutU16(out, 1); // PCM
    PutU16(out, 1); // mono
    PutU32(out, uint32_t(kSampleRate));
    PutU32(out, uint32_t(kSampleRate) * 2);
    PutU16(out, 2);
    PutU16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutU32(out, dataBytes);
    // Clamping first keeps the rounded value within 16 bits.
    for (const double s : samples) PutU16(out, uint16_t(int16_t(Round(Clamp(s, -1.0, 1.0) * 32767.0))));
    return out;
}

} // namespace art
