#pragma once
// The font bake's tests: the model tests' game (the recording back end, the DejaVu font) with the
// library's four bake shaders at the places the game keeps them (2 shadow, 3 two-pixel outline,
// 4 four-direction outline, 7 eight-direction outline); fonts made by hand whose glyphs lie on
// surfaces' textures; the bake run with its flushes recorded, and the bake format's vertices.

#include <string>
#include <vector>

#include "ModelTestSupport.h"

TWL_FUNCTION(surface_get_target);
TWL_FUNCTION(gpu_get_blendenable);

// One vertex of the bake format: a 2D position, a colour, a texture coordinate.
struct BakeVertex {
    float x, y;
    uint32_t colour;
    float u, v;
};

// A glyph of a hand-made font: its code point, image size, and the texture it lies on (null for
// none: the number -1).
struct BakeGlyph {
    double code, width, height;
    const twl::Value* texture;
};

// The shaders' places in the tests' game.
constexpr int32_t kShadowShader = 2;
constexpr int32_t kOutline8Dir2PxShader = 3;
constexpr int32_t kOutline4DirShader = 4;
constexpr int32_t kOutline8DirShader = 7;

class FontBakeTest : public ModelTest {
public:
    using TypesetFontTest::Cell;
    // A record (MakeFont's columns) whose glyphs have the sizes and textures given.
    static twl::Value HandFont(const char* name, const std::vector<BakeGlyph>& glyphs);
    // A texture of its own: a new surface's.
    static twl::Value SurfaceTexture();
    // typeset_font_bake_shader with the eleven arguments (the four-direction outline's shader);
    // the flushes it drew.
    std::vector<VertexBatchFlushRecord> Bake(const char* source, const char* name, double border, double left,
                                             double top, double right, double bottom, double separation, bool smooth,
                                             const twl::Value& size);
    // The flushes of the bake format (the first pass), and their vertices.
    static std::vector<const VertexBatchFlushRecord*> BakeFlushes(const std::vector<VertexBatchFlushRecord>& records);
    static std::vector<BakeVertex> Vertices(const VertexBatchFlushRecord& record);
    static twl::Value FontOf(const char* name)
    {
        return Run(typeset::f_ds_map_find_value, FontMap(), twl::String(name));
    }
    // The floats a uniform of a shader asset holds.
    static std::vector<float> Uniform(int32_t shaderAsset, const char* name, size_t count);

protected:
    void AddToGame(PackGame& game) override;
};
