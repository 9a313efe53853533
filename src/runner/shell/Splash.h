#pragma once
// The start-up splash: the built-in start-up image when the data file asks for it, else the
// game's own "splash.png", drawn for a fixed number of frames before the first room starts.

#include <cstdint>
#include <string>

enum class SplashSource { None, Builtin, File };

constexpr int kSplashFrames = 5;

// Which image start-up shows: the built-in one when the general-information flags ask for it,
// else the file when it exists in the game's directory.
SplashSource Splash_Choose(uint32_t generalFlags, const std::string& gameDirectory);

// Where an image of the given size is drawn in a window: scaled to fit with its aspect ratio
// kept, centred on the side it does not fill.
struct SplashRect {
    float left = 0, top = 0, right = 0, bottom = 0;
};
SplashRect Splash_FitRect(int windowWidth, int windowHeight, int imageWidth, int imageHeight);

// Draws the loaded splash into the frame under way; a negative frame frees it.
void Splash_Draw(int frame);
// The whole splash: chosen, decoded, shown for kSplashFrames frames with texture interpolation
// on, then freed. Answers the frames shown (0 when none is wanted or it cannot be shown).
int Splash_Show();
