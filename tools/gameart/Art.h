#pragma once
// The game's pictures and sounds as the program makes them: each sprite a drawing of its frames,
// each sound a synthesis of its samples. The lists are grouped as the game uses them; Main.cpp
// writes them all.

#include <functional>
#include <string>
#include <vector>

#include "Canvas.h"

namespace art {

struct SpriteArt {
    std::string name;
    int width;
    int height;
    int frames;
    // Draws frame `frame` on an empty canvas of the sprite's size.
    std::function<void(Canvas&, int frame)> draw;
};

struct SoundArt {
    std::string name;
    // Mono samples in [-1, 1] at kSampleRate.
    std::function<std::vector<double>()> make;
};

constexpr int kSampleRate = 22050;

// The dark rim every unit, projectile and icon is drawn with.
Colour OutlineColour();

// Towers: for each kind its attack sheet "spr_<kind>" (20 frames), its idle sheet
// "spr_<kind>_idle" (8 frames) and its shop icon "spr_<kind>_shop".
std::vector<SpriteArt> TowerSprites();
// Enemies: "spr_<kind>_1" to "_6" for the goblin, the mule and the ogre, walking.
std::vector<SpriteArt> EnemySprites();
// The towers' shots: "spr_<kind>_projectile".
std::vector<SpriteArt> ProjectileSprites();
// Bars, fade, icons, panel, button and the player's weapon.
std::vector<SpriteArt> InterfaceSprites();
// The playfield's backdrop, the title and the loss pictures.
std::vector<SpriteArt> ScreenSprites();

std::vector<SoundArt> GameSounds();

// Draws a tower kind's idle frame, as the shop icons show it, with the canvas's transform.
void DrawTowerIdle(Canvas& canvas, const std::string& kind, int frame);
// Draws an enemy variant's walking frame.
void DrawEnemy(Canvas& canvas, const std::string& kind, int variant, int frame);

} // namespace art
