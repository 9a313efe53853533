// gameart: makes the game's pictures and sounds.
//
//   gameart <game folder>
//
// Every sprite goes to <game folder>/sprites/<name>.png, its frames side by side; every sound to
// <game folder>/sounds/<name>.wav (16-bit mono). The output is the same on every machine, so the
// committed files can be checked against a fresh run.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Art.h"
#include "Palette.h"
#include "Synth.h"
#include "sprite/WritePNG.h"

namespace art {

Colour OutlineColour()
{
    return palette::kOutline;
}

} // namespace art

namespace {

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (file.flush()) return true;
    std::fprintf(stderr, "gameart: cannot write %s\n", path.string().c_str());
    return false;
}

// The sprite's frames drawn one by one and laid side by side.
std::vector<uint8_t> Strip(const art::SpriteArt& sprite)
{
    const size_t stripWidth = size_t(sprite.width) * size_t(sprite.frames);
    std::vector<uint8_t> strip(stripWidth * size_t(sprite.height) * 4);
    for (int frame = 0; frame < sprite.frames; ++frame) {
        art::Canvas canvas(sprite.width, sprite.height);
        sprite.draw(canvas, frame);
        const std::vector<uint8_t> pixels = canvas.Pixels();
        for (int y = 0; y < sprite.height; ++y)
            std::copy_n(&pixels[size_t(y) * size_t(sprite.width) * 4], size_t(sprite.width) * 4,
                        &strip[(size_t(y) * stripWidth + size_t(frame) * size_t(sprite.width)) * 4]);
    }
    return strip;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gameart <game folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code failure;
    for (const char* sub : {"sprites", "sounds"}) {
        std::filesystem::create_directories(folder / sub, failure);
        if (failure) {
            std::fprintf(stderr, "gameart: cannot make %s: %s\n", (folder / sub).string().c_str(),
                         failure.message().c_str());
            return 1;
        }
    }
    std::vector<art::SpriteArt> sprites;
    for (auto* list :
         {art::TowerSprites, art::EnemySprites, art::ProjectileSprites, art::InterfaceSprites, art::ScreenSprites}) {
        std::vector<art::SpriteArt> some = list();
        sprites.insert(sprites.end(), some.begin(), some.end());
    }
    for (const art::SpriteArt& sprite : sprites) {
        std::vector<uint8_t> png;
        if (!WritePNG_ToMemory(Strip(sprite).data(), sprite.width * sprite.frames, sprite.height, &png, 9)) {
            std::fprintf(stderr, "gameart: cannot encode %s\n", sprite.name.c_str());
            return 1;
        }
        if (!WriteFile(folder / "sprites" / (sprite.name + ".png"), png)) return 1;
    }
    const std::vector<art::SoundArt> sounds = art::GameSounds();
    for (const art::SoundArt& sound : sounds)
        if (!WriteFile(folder / "sounds" / (sound.name + ".wav"), art::Wave_Encode(sound.make()))) return 1;
    std::printf("gameart: %zu sprites and %zu sounds in %s\n", sprites.size(), sounds.size(), folder.string().c_str());
    return 0;
}
