// Fuzz target: the packer's readers of a game's asset files, fed by its game.json: the input is
// the game.json text, then the folder's files, each after a line "#file <name>" (at most eight
// files, names of letters, digits, '.', '_' and '-'). The folder is written afresh, then read as
// the pack command reads it (the description, then every image, font, sound, shader and effect
// file it names: PNG frames, strips, tile sets and embedded images, TrueType files baked into
// glyph sheets, WAVE and Ogg sounds), the code names resolved and the data file built. Whatever a
// reader raises is caught by the reader itself: an exception out of GameDescription_Load is a
// find.
//
// Seeds: "-write_seeds=<folder>" writes games naming a frame image, a strip, a tile set, an
// embedded image, a font file, a font family, a WAVE sound and an Ogg sound (fuzz/README.md).

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "../tests/audio/WaveBuilder.h"
#include "FuzzImages.h"
#include "FuzzSupport.h"
#include "GameDescription.h"
#include "Pack.h"

namespace {

namespace fs = std::filesystem;

const char kFileMark[] = "\n#file ";
constexpr size_t kMaxFiles = 8;
const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

fs::path s_root;

bool NameAllowed(const std::string& name)
{
    if (name.empty() || name.size() > 32 || name == "." || name == "..") return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) return false;
    return true;
}

void WriteSeed(const std::string& path, const std::string& json,
               const std::vector<std::pair<std::string, std::string>>& files)
{
    std::string seed = json;
    for (const auto& [name, bytes] : files) seed += kFileMark + name + "\n" + bytes;
    Fuzz_WriteFile(path, std::vector<uint8_t>(seed.begin(), seed.end()));
}

void WriteSeeds(const std::string& folder)
{
    WriteSeed(folder + "/images.pack",
              R"({"name": "images", "sprites": [{"name": "spr_a", "frames": ["a.png", "b.png"], "collision": "precise"},
                  {"name": "spr_strip", "strip": {"file": "strip.png", "frames": 3}}],
                  "tilesets": [{"name": "ts", "image": "tiles.png", "tileWidth": 4, "tileHeight": 4}],
                  "embeddedImages": [{"name": "fallbacktexture", "file": "a.png"}]})",
              {{"a.png", Fuzz_Png(5, 4)},
               {"b.png", Fuzz_Png(5, 4)},
               {"strip.png", Fuzz_Png(12, 3)},
               {"tiles.png", Fuzz_Png(8, 8)}});
    std::ifstream font(kFontFile, std::ios::binary);
    const std::string fontBytes{std::istreambuf_iterator<char>(font), std::istreambuf_iterator<char>()};
    WriteSeed(folder + "/fonts.pack",
              R"({"name": "fonts", "fonts": [{"name": "fnt_file", "file": "f.ttf", "size": 9, "ranges": [[32, 90]]},
                  {"name": "fnt_family", "family": "DejaVu Sans", "size": 7, "ranges": [[48, 57]]}]})",
              {{"f.ttf", fontBytes}});
    const std::vector<uint8_t> wave = WaveBuilder().Riff().Format(1, 1, 22050, 16).Chunk("data", 8).Bytes();
    WriteSeed(folder + "/sounds.pack",
              R"({"name": "sounds", "audioGroupNames": ["audiogroup_default", "music"],
                  "sounds": [{"name": "snd_click", "file": "click.wav"},
                             {"name": "snd_theme", "file": "theme.ogg", "group": 1}]})",
              {{"click.wav", std::string(wave.begin(), wave.end())}, {"theme.ogg", std::string("OggS\0\2", 6)}});
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz_WriteSeedsIfAsked(*argc, *argv, WriteSeeds);
    Fuzz_QuietConsoles();
    s_root = Fuzz_ScratchFolder("fuzz_packassets");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(input), size);
    const fs::path folder = s_root / "game";
    std::error_code error;
    fs::remove_all(folder, error);
    fs::create_directories(folder);
    size_t at = text.find(kFileMark);
    {
        std::ofstream(folder / "game.json", std::ios::binary) << text.substr(0, at);
    }
    for (size_t files = 0; at != std::string::npos && files < kMaxFiles; ++files) {
        const size_t nameStart = at + sizeof kFileMark - 1;
        const size_t nameEnd = text.find('\n', nameStart);
        if (nameEnd == std::string::npos) break;
        const size_t next = text.find(kFileMark, nameEnd);
        const std::string name = text.substr(nameStart, nameEnd - nameStart);
        if (NameAllowed(name) && name != "game.json") {
            std::ofstream(folder / name, std::ios::binary)
                << text.substr(nameEnd + 1, next == std::string::npos ? std::string::npos : next - nameEnd - 1);
        }
        at = next;
    }
    PackGame game;
    std::string reason;
    if (!GameDescription_Load((folder / "game.json").string(), &game, &reason)) return 0;
    if (!GameDescription_ResolveCode(&game, {}, &reason)) return 0;
    try {
        const std::vector<uint8_t> image = Pack_Build(game, {});
        if (image.size() < 8) __builtin_trap();
    } catch (const std::exception&) {
        // Pack_Build refuses what no data file can hold (past 4 GiB, a missing chunk) by raising:
        // the command reports it.
    }
    return 0;
}
