#pragma once
// The text library's benchmarks on the runner with a game loaded headless: a fixture's game.json
// (its fonts baked by the packer) in a game of its own, no objects and one empty room, started by
// the runner's own start-up from a data file in the system's temporary folder, so the library has
// started and swept the fonts in; the consoles quiet. Each run writes its data file in a folder of
// its own, so runs at once do not write over each other's. And the paragraph the layout's and the
// model's benchmarks lay out, with its markup.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "BenchDevice.h"
#include "GameDescription.h"
#include "Pack.h"
#include "core/Console.h"
#include "gfx/VertexBatch.h"
#include "runner/data/CommandLine.h"
#include "runner/shell/Startup.h"
#include "runner/shell/Wiring.h"
#include "script/Kit.h"

// A folder of its own under the system's temporary folder, removed with what it holds at the end
// of its scope.
class BenchTempDir {
public:
    BenchTempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench_XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort(); // POSIX, from <stdlib.h>
        m_path = pattern;
    }
    ~BenchTempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    BenchTempDir(const BenchTempDir&) = delete;
    BenchTempDir& operator=(const BenchTempDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// The fixture's game up, once per process; false when it did not load.
inline bool TypesetBench_GameUp(const std::string& gameJson)
{
    static DummyConsole quiet;
    static const bool up = [&] {
        static ConsoleRedirect errors(g_ErrorConsole, &quiet);
        static ConsoleRedirect debug(g_DebugConsole, &quiet);
        PackGame game;
        std::string error;
        std::vector<CodeManifestEntry> manifest;
        if (!GameDescription_Load(gameJson, &game, &error) ||
            !Pack_LoadManifest(TWL_CODE_MANIFEST_PATH, &manifest, &error))
            std::abort();
        game.objects.clear();
        game.codeNames.clear();
        game.rooms.assign(1, PackRoom{});
        game.rooms[0].name = "rm_bench";
        game.general.roomOrder = {0};
        const std::vector<uint8_t> image = Pack_Build(game, manifest);
        const BenchTempDir folder;
        const std::filesystem::path file = folder.Path() / "bench_typeset_game.dat";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        // The distance-field fonts' descriptions, which the library's start-up reads beside it.
        if (!Pack_WriteMsdfDescriptions(game, file.parent_path().string(), &error)) std::abort();
        Wiring_Install();
        g_Switches = RunnerSwitches{};
        g_Switches.headless = true;
        g_Switches.gamePath = file.string();
        return Startup_LoadGame() == 0;
    }();
    return up;
}

// The paragraph's characters: sentences under left, centre and right alignment, one of them
// holding a Hebrew run; 500 characters without the tags.
inline std::string TypesetBench_Characters()
{
    const std::string sentence = "The quick brown fox jumps over the lazy dog while the band plays on. ";
    const std::string hebrew = "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD ";
    std::string text;
    int32_t count = 0;
    while (count < 500) {
        const std::string piece = (count / 70) % 3 == 1 ? hebrew + sentence : sentence;
        for (size_t i = 0; i < piece.size() && count < 500;) {
            const size_t length = (uint8_t(piece[i]) & 0x80) ? 2 : 1;
            text += piece.substr(i, length);
            i += length;
            ++count;
        }
    }
    return text;
}

// The characters with an alignment tag before every 170 of them.
inline std::string TypesetBench_Markup()
{
    const std::string characters = TypesetBench_Characters();
    const char* const tags[] = {"[fa_left]", "[fa_center]", "[fa_right]"};
    std::string text;
    int32_t count = 0;
    for (size_t i = 0; i < characters.size();) {
        if (count % 170 == 0) text += tags[(count / 170) % 3];
        const size_t length = (uint8_t(characters[i]) & 0x80) ? 2 : 1;
        text += characters.substr(i, length);
        i += length;
        ++count;
    }
    return text;
}

// A fixture's game up on the null device with its fnt_regular; false when it did not load.
inline bool TypesetBench_RegularFontUp(const std::string& gameJson)
{
    using namespace twl;
    static const bool device = Bench_StartNullDevice(64, 64);
    static const bool up = device && TypesetBench_GameUp(gameJson) &&
                           bool(
                               Call(twl_Script_typeset_font_exists, GlobalObject, GlobalObject, String("fnt_regular")));
    return up;
}

// The floor of the layout's benchmarks: the paragraph's characters drawn by draw_text_ext at the
// width in the game's first font (the baked fnt_regular), the batch flushed each time.
inline void TypesetBench_DrawTextFloor(benchmark::State& state, double wrapWidth)
{
    using namespace twl;
    static const Function drawSetFont("draw_set_font");
    static const Function drawTextExt("draw_text_ext");
    Call(drawSetFont, GlobalObject, GlobalObject, Real(0));
    const Value text = String(TypesetBench_Characters().c_str());
    const Value zero = Real(0), separation = Real(-1), width = Real(wrapWidth);
    for (auto _ : state) {
        Call(drawTextExt, GlobalObject, GlobalObject, zero, zero, text, separation, width);
        GR_VB_Flush();
    }
}
