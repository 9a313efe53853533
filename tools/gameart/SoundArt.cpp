// The game's sounds: the crossbows' twangs, the throwers' thuds, three impacts, the title's
// chime, the loss phrase, the loss screen's toll and the game's eight-second loop.

#include "Art.h"
#include "Maths.h"
#include "Synth.h"

namespace art {

namespace {

constexpr double kPeak = 0.85;

std::vector<double> ScorpionFire()
{
    Random random("sound_scorpion_fire");
    Track track(0.4);
    Pluck(track, 0.0, 330.0, 0.4, 0.8, 0.9, 0.996, random);
    Pluck(track, 0.0, 495.0, 0.25, 0.3, 0.7, 0.99, random);
    Thump(track, 0.0, 900.0, 500.0, 0.05, 0.4);
    NoiseBurst(track, 0.0, 0.06, 0.3, 5000.0, 1500.0, 0.002, random);
    return track.Normalised(kPeak);
}

std::vector<double> BallistaFire()
{
    Random random("sound_ballista_fire");
    Track track(0.55);
    Pluck(track, 0.0, 150.0, 0.55, 0.9, 0.8, 0.997, random);
    Pluck(track, 0.0, 225.0, 0.35, 0.35, 0.6, 0.993, random);
    Thump(track, 0.0, 160.0, 70.0, 0.18, 0.6);
    NoiseBurst(track, 0.0, 0.12, 0.35, 3000.0, 600.0, 0.003, random);
    return track.Normalised(kPeak);
}

std::vector<double> CatapaultFire()
{
    Random random("sound_catapault_fire");
    Track track(0.5);
    NoiseBurst(track, 0.0, 0.3, 0.5, 1800.0, 300.0, 0.12, random);
    Thump(track, 0.1, 140.0, 45.0, 0.4, 1.0);
    NoiseBurst(track, 0.1, 0.08, 0.4, 1200.0, 0.0, 0.002, random);
    return track.Normalised(kPeak);
}

// Played as the onager starts to wind: the ratchet, then the arm's blow on the crossbar at the
// moment the stone leaves, a quarter of a second later.
std::vector<double> OnagerFire()
{
    Random random("sound_onager_fire");
    Track track(0.8);
    for (int k = 0; k < 7; ++k) {
        Thump(track, 0.03 * k, 1400.0, 900.0, 0.018, 0.35);
        NoiseBurst(track, 0.03 * k, 0.015, 0.25, 4000.0, 1000.0, 0.001, random);
    }
    NoiseBurst(track, 0.17, 0.3, 0.5, 1500.0, 250.0, 0.08, random);
    Thump(track, 0.25, 110.0, 35.0, 0.55, 1.0);
    NoiseBurst(track, 0.25, 0.1, 0.45, 900.0, 0.0, 0.002, random);
    return track.Normalised(kPeak);
}

// A wooden crack.
std::vector<double> ImpactCrack()
{
    Random random("sound_impact_1");
    Track track(0.2);
    NoiseBurst(track, 0.0, 0.12, 0.8, 6000.0, 1200.0, 0.001, random);
    Thump(track, 0.0, 600.0, 220.0, 0.08, 0.6);
    return track.Normalised(kPeak);
}

// A dull thump with a crunch.
std::vector<double> ImpactThump()
{
    Random random("sound_impact_2");
    Track track(0.25);
    Thump(track, 0.0, 180.0, 60.0, 0.22, 1.0);
    NoiseBurst(track, 0.0, 0.1, 0.5, 2500.0, 400.0, 0.002, random);
    return track.Normalised(kPeak);
}

// A metal clank.
std::vector<double> ImpactClank()
{
    Random random("sound_impact_3");
    Track track(0.3);
    Bell(track, 0.0, 820.0, 0.28, 0.5);
    NoiseBurst(track, 0.0, 0.05, 0.6, 7000.0, 2000.0, 0.001, random);
    Thump(track, 0.0, 300.0, 120.0, 0.08, 0.5);
    return track.Normalised(kPeak);
}

std::vector<double> TitleChime()
{
    Track track(2.2);
    const double notes[] = {74.0, 77.0, 81.0, 86.0};
    for (int k = 0; k < 4; ++k) Bell(track, 0.16 * k, NoteFrequency(notes[k]), 2.2 - 0.16 * k, 0.5);
    return track.Normalised(kPeak);
}

// Four falling notes, the last held with a vibrato.
std::vector<double> LossPhrase()
{
    Track track(2.6);
    const struct {
        double start, note, length;
    } notes[] = {{0.0, 69.0, 0.34}, {0.4, 68.0, 0.34}, {0.8, 67.0, 0.34}, {1.2, 66.0, 1.1}};
    for (const auto& n : notes) Tone(track, n.start, NoteFrequency(n.note), n.length, 0.5, 0.03, 0.2, 0.012);
    Tone(track, 0.0, NoteFrequency(38.0), 2.2, 0.25, 0.3, 0.3, 0.0);
    return track.Normalised(kPeak);
}

// A low bell tolled twice over a minor chord.
std::vector<double> LossToll()
{
    Track track(4.0);
    Bell(track, 0.0, NoteFrequency(50.0), 2.4, 0.8);
    Bell(track, 1.6, NoteFrequency(50.0), 2.4, 0.7);
    for (const double note : {50.0, 53.0, 57.0}) Tone(track, 0.2, NoteFrequency(note), 3.0, 0.12, 0.8, 0.7, 0.004);
    return track.Normalised(kPeak);
}

// Four bars at 120 beats a minute in D minor (i, VI, VII, i): a plucked tune, its bass, a soft
// chord and drums. What rings past the end wraps round to the start, so the loop has no seam.
std::vector<double> Music()
{
    constexpr double kEighth = 0.25;
    Random random("sound_music");
    Track track(8.0, true);
    const struct {
        int at;
        double note;
        int length;
    } tune[] = {
        {0, 69, 2},  {2, 74, 2},  {4, 72, 1},  {5, 69, 1},  {6, 67, 1},  {7, 69, 1},
        {8, 70, 2},  {10, 74, 2}, {12, 77, 2}, {14, 74, 2}, {16, 72, 2}, {18, 76, 1},
        {19, 74, 1}, {20, 72, 2}, {22, 67, 2}, {24, 69, 3}, {27, 65, 1}, {28, 62, 4},
    };
    for (const auto& n : tune)
        Pluck(track, n.at * kEighth, NoteFrequency(n.note), n.length * kEighth + 0.35, 0.7, 0.6, 0.996, random);
    const double roots[] = {38.0, 34.0, 36.0, 38.0};
    const double chords[4][2] = {{65.0, 69.0}, {62.0, 65.0}, {64.0, 67.0}, {65.0, 69.0}};
    for (int bar = 0; bar < 4; ++bar) {
        const double start = 2.0 * bar;
        for (int half = 0; half < 2; ++half)
            Pluck(track, start + 1.0 * half, NoteFrequency(roots[bar]), 1.1, 0.7, 0.35, 0.998, random);
        for (const double note : chords[bar]) Tone(track, start, NoteFrequency(note), 1.8, 0.08, 0.25, 0.2, 0.003);
        for (int beat = 0; beat < 4; ++beat) {
            const double at = start + 0.5 * beat;
            if (beat % 2 == 0) {
                Thump(track, at, 120.0, 50.0, 0.25, 0.3);
            } else {
                NoiseBurst(track, at, 0.12, 0.25, 4000.0, 800.0, 0.002, random);
            }
            NoiseBurst(track, at + 0.25, 0.04, 0.08, 9000.0, 5000.0, 0.001, random);
        }
    }
    return track.Normalised(0.7);
}

} // namespace

std::vector<SoundArt> GameSounds()
{
    return {
        {"sound_scorpion_fire", ScorpionFire},
        {"sound_ballista_fire", BallistaFire},
        {"sound_catapault_fire", CatapaultFire},
        {"sound_onager_fire", OnagerFire},
        {"sound_impact_1", ImpactCrack},
        {"sound_impact_2", ImpactThump},
        {"sound_impact_3", ImpactClank},
        {"sound_title", TitleChime},
        {"sound_loss", LossPhrase},
        {"sound_loss_screen", LossToll},
        {"sound_music", Music},
    };
}

} // namespace art
