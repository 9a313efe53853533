/*
 * Prepares the fonts, textures and compiled shaders that the bake tests use, and reads back what a
 * bake drew and stored. The shaders go into the game pack in AddToGame; a test then builds a
 * source font with HandFont and runs Bake, which returns the vertex batches flushed meanwhile.
 * BakeFlushes and Vertices narrow those records down to typed vertices, and Uniform reads values
 * from the shader itself. The flush recorder is shared state, so Bake sets and clears it within
 * one call.
 */
#include "FontBakeTestSupport.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "Pack.h"
#include "ShaderWriter.h"
#include "draw/ShaderAsset.h"
#include "gfx/NativeShader.h"

using namespace twl;
using namespace typeset;

namespace {

// A file that cannot be opened gives an empty string and raises nothing here.
std::string ShaderText(const char* file)
{
    std::ifstream in(std::string(TYPESET_SHADERS) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

void FontBakeTest::AddToGame(PackGame& game)
{
    // The base's shaders have to be in the list first, since the loop below replaces some of them
    // by index.
    ModelTest::AddToGame(game);
    struct Place {
        size_t index;
        const char* name;
        const char* fragment;
    };
    const Place places[] = {
        {2, "__typeset_shader_bake_shadow", "typeset_bake_shadow.fsh"},
        {3, "__typeset_shader_bake_outline_8dir_2px", "typeset_bake_outline_8dir_2px.fsh"},
        {4, "__typeset_shader_bake_outline_4dir", "typeset_bake_outline_4dir.fsh"},
        {7, "__typeset_shader_bake_outline_8dir", "typeset_bake_outline_8dir.fsh"},
    };
    const std::string vertex = ShaderText("typeset_bake.vsh");
    for (const Place& place : places) {
        PackShader shader;
        shader.name = place.name;
        Pack_CompileShaderTexts(vertex, ShaderText(place.fragment), &shader);
        EXPECT_EQ(shader.vertexFailure.value_or("") + shader.pixelFailure.value_or(""), "") << place.fragment;
        // An index inside the list replaces that entry, and one past it appends. With 7 shaders,
        // index 7 is appended and lands at 7, so the places are kept in ascending order.
        if (place.index < game.shaders.size())
            game.shaders[place.index] = shader;
        else
            game.shaders.push_back(shader);
    }
}

Value FontBakeTest::HandFont(const char* name, const std::vector<BakeGlyph>& glyphs)
{
    namespace Column = TypesetGlyphColumn;
    std::vector<double> codes;
    for (const BakeGlyph& glyph : glyphs) codes.push_back(glyph.code);
    const Value font = MakeFont(name, codes);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        SetCell(font, double(i), Column::WIDTH, Real(glyphs[i].width));
        SetCell(font, double(i), Column::HEIGHT, Real(glyphs[i].height));
        // A number in place of a texture marks a glyph without an image, which the bake does not
        // draw.
        SetCell(font, double(i), Column::TEXTURE, glyphs[i].texture ? *glyphs[i].texture : Real(-1));
    }
    // This has to follow the loop, because the height comes from the space's cell, which has only
    // now been set.
    if (SlotOf(font, 32) >= 0) CallMember(font, n___calculate_font_height, GlobalObject);
    return font;
}

Value FontBakeTest::SurfaceTexture()
{
    return Run(f_surface_get_texture, Run(f_surface_create, Real(8), Real(8)));
}

std::vector<VertexBatchFlushRecord> FontBakeTest::Bake(const char* source, const char* name, double border, double left,
                                                       double top, double right, double bottom, double separation,
                                                       bool smooth, const Value& size)
{
    std::vector<VertexBatchFlushRecord> records;
    // Batches still pending from earlier drawing are sent before the recorder is attached, and the
    // bake's own before it is detached, so the records hold just this bake. The recorder points at
    // a local vector and must not outlast the call.
    GR_VB_Flush();
    GR_VB_SetFlushRecorder(&records);
    Run(twl_Script_typeset_font_bake_shader, String(source), String(name), Real(kOutline4DirShader), Real(border),
        Real(left), Real(top), Real(right), Real(bottom), Real(separation), Bool(smooth), size);
    GR_VB_Flush();
    GR_VB_SetFlushRecorder(nullptr);
    return records;
}

std::vector<const VertexBatchFlushRecord*> FontBakeTest::BakeFlushes(const std::vector<VertexBatchFlushRecord>& records)
{
    std::vector<const VertexBatchFlushRecord*> flushes;
    for (const VertexBatchFlushRecord& record : records)
        if (record.stride == sizeof(BakeVertex)) flushes.push_back(&record);
    return flushes;
}

std::vector<BakeVertex> FontBakeTest::Vertices(const VertexBatchFlushRecord& record)
{
    static_assert(sizeof(BakeVertex) == 20);
    std::vector<BakeVertex> vertices(record.vertices.size() / sizeof(BakeVertex));
    // The record holds raw bytes, so they are copied, not cast. The empty case is skipped because
    // data() may then be null.
    if (!vertices.empty()) std::memcpy(vertices.data(), record.vertices.data(), vertices.size() * sizeof(BakeVertex));
    return vertices;
}

std::vector<float> FontBakeTest::Uniform(int32_t shaderAsset, const char* name, size_t count)
{
    const ShaderAsset* asset = Shader_GetAsset(shaderAsset);
    if (asset == nullptr) return {};
    const int native = asset->source.nativeIndex;
    NativeShader* shader = Shader_Get(native);
    const int handle = Shader_GetUniform(native, name);
    if (shader == nullptr || handle < 0) return {};
    const NativeShader::Uniform& uniform = shader->uniforms[size_t(handle)];
    std::vector<float> values(count);
    // Each value is a float of 4 bytes, so a count of 3 copies 12 bytes from the uniform's offset.
    // The count must not exceed what the uniform holds.
    std::memcpy(values.data(), shader->buffers[size_t(uniform.buffer)].cpu.data() + uniform.offset, count * 4);
    return values;
}
