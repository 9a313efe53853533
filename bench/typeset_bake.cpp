// Font baking on GL (llvmpipe under SDL's offscreen driver unless SDL_VIDEODRIVER names another):
// the bake fixture's fnt_regular (95 glyphs) baked with the four-direction outline at 1024 and
// the baked font deleted again (within 1.5 times the floor), beside the floor: the two surface
// passes alone, the same quads (written once, before the loop) drawn into a surface with the font's
// texture and that surface drawn through the same shader into a second one, which becomes a
// sprite, as the bake's does, and is deleted. The script work (packing, the vertices, the
// record and its columns) is the difference, reported as script_ms beside the bake's time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "TypesetBenchSupport.h"
#include "runner/data/Session.h"
#include "script/Kit.h"
#include "typeset/ElementInternal.h"

using namespace twl;
using namespace typeset;

namespace {

constexpr double kSize = 1024;
constexpr double kShader = 4; // __typeset_shader_bake_outline_4dir
inline const Value& kSource = "fnt_regular"_s;
inline const Value& kBaked = "fnt_bench_baked"_s;

// The fixture's game (its objects left out, one empty room) packed against this program's
// manifest and started by the runner's own start-up, window and GL included; once per process.
bool GameUp()
{
    static DummyConsole quiet;
    static const bool up = [] {
        static ConsoleRedirect errors(g_ErrorConsole, &quiet);
        static ConsoleRedirect debug(g_DebugConsole, &quiet);
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        PackGame game;
        std::string error;
        std::vector<CodeManifestEntry> manifest;
        if (!GameDescription_Load(std::string(TYPESET_BAKE_FIXTURE) + "/game.json", &game, &error) ||
            !Pack_LoadManifest(TWL_CODE_MANIFEST_PATH, &manifest, &error))
            return false;
        game.objects.clear();
        game.codeNames.clear();
        game.rooms.assign(1, PackRoom{});
        game.rooms[0].name = "rm_bench";
        game.general.roomOrder = {0};
        const std::vector<uint8_t> image = Pack_Build(game, manifest);
        const BenchTempDir folder;
        const std::filesystem::path file = folder.Path() / "bench_typeset_bake.dat";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        Wiring_Install();
        g_Switches = RunnerSwitches{};
        g_Switches.gamePath = file.string();
        if (!Runner_EarlyInit()) return false;
        Runner_Init();
        return g_ExitCode == 0 && bool(Call(twl_Script_typeset_font_exists, GlobalObject, GlobalObject, kSource));
    }();
    return up;
}

template <class... A>
Value Run(const Function& function, const A&... args)
{
    return Call(function, GlobalObject, GlobalObject, args...);
}

// The surface passes of one bake at kSize, on a buffer of the quads already written.
void SurfacePasses(const Value& buffer, const Value& texture)
{
    const Value size = Real(kSize);
    const Value a = Run(f_surface_create, size, size), b = Run(f_surface_create, size, size);
    Run(f_surface_set_target, a);
    Run(f_draw_clear_alpha, Real(c_white), Real(0));
    Run(f_gpu_set_blendenable, Bool(false));
    Run(f_vertex_submit, buffer, Real(pr_trianglelist), texture);
    Run(f_gpu_set_blendenable, Bool(true));
    Run(f_surface_reset_target);
    const Value textureA = Run(f_surface_get_texture, a);
    Run(f_surface_set_target, b);
    Run(f_draw_clear_alpha, Real(c_white), Real(0));
    Run(f_gpu_set_blendenable, Bool(false));
    Run(f_shader_set, Real(kShader));
    Run(f_shader_set_uniform_f, Run(f_shader_get_uniform, Real(kShader), "u_vTexel"_s),
        Run(f_texture_get_texel_width, textureA), Run(f_texture_get_texel_height, textureA));
    Run(f_draw_surface, a, Real(0), Real(0));
    Run(f_shader_reset);
    Run(f_gpu_set_blendenable, Bool(true));
    Run(f_surface_reset_target);
    Run(f_surface_free, a);
    const Value sprite = Run(f_sprite_create_from_surface, b, Real(0), Real(0), size, size, Bool(false), Bool(false),
                             Real(0), Real(0));
    Run(f_surface_free, b);
    Run(f_sprite_delete, sprite);
}

// The source's quads, one a glyph, at the places a bake packs them (cells of the glyph and 4), in
// a buffer written once; and the texture they lie on.
struct Quads {
    Value buffer, texture;
};
const Quads& SourceQuads()
{
    static const Quads quads = [] {
        namespace Column = TypesetGlyphColumn;
        const Value font = Call(twl_Script___typeset_get_font_data, GlobalObject, GlobalObject, kSource);
        const Value grid = Get(font, n___glyph_data_grid);
        const int32_t glyphs = Run(f_ds_grid_width, grid).ToInt32();
        Run(f_vertex_format_begin);
        Run(f_vertex_format_add_position);
        Run(f_vertex_format_add_color);
        Run(f_vertex_format_add_texcoord);
        const Value format = Run(f_vertex_format_end);
        Quads made{Run(f_vertex_create_buffer), Undefined()};
        Run(f_vertex_begin, made.buffer, format);
        double x = 0, y = 0, row = 0;
        for (int32_t i = 0; i < glyphs; ++i) {
            const auto cell = [&](int32_t column) { return DsGridGet_Fast(grid, Real(i), Real(column)); };
            const double w = cell(Column::WIDTH).ToReal(), h = cell(Column::HEIGHT).ToReal();
            made.texture = cell(Column::TEXTURE);
            if (x + w + 4 >= kSize) x = 0, y += row, row = 0;
            const Value l = Real(x + 1), t = Real(y + 1), r = Real(x + 1 + w), b = Real(y + 1 + h);
            const Value u0 = cell(Column::U0), v0 = cell(Column::V0), u1 = cell(Column::U1), v1 = cell(Column::V1);
            const Value corners[6][4] = {{l, t, u0, v0}, {r, t, u1, v0}, {l, b, u0, v1},
                                         {r, t, u1, v0}, {r, b, u1, v1}, {l, b, u0, v1}};
            for (const auto& c : corners) {
                Run(f_vertex_position, made.buffer, c[0], c[1]);
                Run(f_vertex_colour, made.buffer, Real(c_white), Real(1));
                Run(f_vertex_texcoord, made.buffer, c[2], c[3]);
            }
            x += w + 4;
            row = std::max(row, h + 4);
        }
        Run(f_vertex_end, made.buffer);
        return made;
    }();
    return quads;
}

double Milliseconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

void BM_SurfacePasses(benchmark::State& state)
{
    if (!GameUp()) {
        state.SkipWithError("the bake fixture's game did not load on GL");
        return;
    }
    const Quads& quads = SourceQuads();
    for (auto _ : state) {
        SurfacePasses(quads.buffer, quads.texture);
        GR_VB_Flush();
    }
}
BENCHMARK(BM_SurfacePasses)->Unit(benchmark::kMillisecond);

// The bake; beside it, passes_ms (the floor's passes, timed here after the loop) and script_ms,
// the bake's mean less theirs.
void BM_Bake(benchmark::State& state)
{
    if (!GameUp()) {
        state.SkipWithError("the bake fixture's game did not load on GL");
        return;
    }
    const auto bakeStart = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Call(twl_Script_typeset_font_bake_outline_4dir, GlobalObject, GlobalObject, kSource, kBaked, Real(255),
             Bool(false), Real(kSize));
        Call(twl_Script_typeset_font_delete, GlobalObject, GlobalObject, kBaked);
        GR_VB_Flush();
    }
    const double bake = Milliseconds(std::chrono::steady_clock::now() - bakeStart) / double(state.iterations());
    const Quads& quads = SourceQuads();
    constexpr int kRounds = 8;
    const auto passesStart = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
        SurfacePasses(quads.buffer, quads.texture);
        GR_VB_Flush();
    }
    const double passes = Milliseconds(std::chrono::steady_clock::now() - passesStart) / kRounds;
    state.counters["passes_ms"] = passes;
    state.counters["script_ms"] = bake - passes;
}
BENCHMARK(BM_Bake)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
