#include "ModelTestSupport.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "Pack.h"
#include "ShaderWriter.h"
#include "RecordTestSupport.h"
#include "draw/VertexBuffer.h"
#include "gfx/GraphicsDevice.h"

using namespace twl;
using namespace typeset;

std::vector<TextVertex> TextVertices(const uint8_t* bytes, size_t size)
{
    static_assert(sizeof(TextVertex) == 44);
    std::vector<TextVertex> vertices(size / sizeof(TextVertex));
    if (!vertices.empty()) std::memcpy(vertices.data(), bytes, vertices.size() * sizeof(TextVertex));
    return vertices;
}

void ModelTest::AddToGame(PackGame& game)
{
    ParserTest::AddToGame(game);
    // Sprites of 3, 4, 64 and 80 frames of 4 x 2 pixels, a frame a game step.
    for (const auto& [name, frames] : std::vector<std::pair<std::string, int>>{
             {"spr_three", 3}, {"spr_four", 4}, {"spr_sixty_four", 64}, {"spr_eighty", 80}}) {
        PackSprite sprite;
        sprite.name = name;
        sprite.width = 4;
        sprite.height = 2;
        for (int f = 0; f < frames; ++f)
            sprite.frames.push_back(Pack_AddImage(&game.textures, name + "_" + std::to_string(f), "default", 4, 2,
                                                  std::vector<uint8_t>(32, uint8_t(0x40 + f))));
        sprite.playbackSpeed = 1;
        sprite.playbackSpeedType = 1;
        game.sprites.push_back(sprite);
    }
    // The text shaders' places 1 and 6, and the places before 6, hold the pass-through pair.
    const auto read = [](const char* file) {
        std::ifstream in(std::string(TYPESET_SHADERS) + "/" + file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::string vertex = read("typeset_passthrough.vsh"), fragment = read("typeset_passthrough.fsh");
    for (int i = 0; i <= 6; ++i) {
        PackShader shader;
        shader.name = i == 1   ? "__typeset_shader_standard"
                      : i == 6 ? "__typeset_shader_msdf"
                               : "sh_unused_" + std::to_string(i);
        Pack_CompileShaderTexts(vertex, fragment, &shader);
        game.shaders.push_back(shader);
    }
}

void ModelTest::SetUp()
{
    // The device first, so the game's shaders are made on it as the game loads.
    GfxTest_ResetGraphicsState(64, 48);
    g_GraphicsDevice.backEnd = "record";
    ASSERT_TRUE(GR_D3D_Init(nullptr, 64, 48, 0));
    ParserTest::SetUp();
    Gpu_Recording().Clear();
    TakeLines();
}

void ModelTest::TearDown()
{
    GR_VB_SetFlushRecorder(nullptr);
    GR_Shutdown();
    Gpu_TestHooks() = GpuTestHooks{};
    Gpu_Recording().Clear();
    ParserTest::TearDown();
}

Value ModelTest::Element(const std::string& text)
{
    const Value element = ParserTest::Element(text);
    Set(element, n___wrap_per_char, Bool(false));
    Set(element, n___wrap_no_pages, Bool(false));
    Set(element, n___wrap_max_scale, Real(1));
    Set(element, n___freeze, Bool(false));
    return element;
}

Value ModelTest::NewModel(const Value& element, const char* cacheName)
{
    return New(twl_Script___typeset_class_model, GlobalObject, GlobalObject, element, String(cacheName));
}

Value ModelTest::NewModel(const std::string& text, const char* cacheName)
{
    return NewModel(Element(text), cacheName);
}

Value ModelTest::Page(const Value& model, int32_t page)
{
    return Get(model, n___pages_array).At(page);
}

Value ModelTest::Records(const Value& page)
{
    return Get(page, n___vertex_buffer_array);
}

Value ModelTest::MadeRecords(const Value& model, int32_t page)
{
    Model_MakePageBuffers(model.Raw()->AsObject(), model, page);
    return Records(Page(model, page));
}

std::vector<TextVertex> ModelTest::BufferVertices(const Value& buffer)
{
    const VertexBuffer* vb = VertexBuffer_Get(buffer.ToInt32());
    if (vb == nullptr) return {};
    return TextVertices(vb->data.data(), std::min<size_t>(vb->writeOffset, vb->data.size()));
}

std::vector<VertexBatchFlushRecord> ModelTest::Submit(const Value& model, int32_t page, bool doubleDraw)
{
    std::vector<VertexBatchFlushRecord> records;
    GR_VB_Flush();
    GR_VB_SetFlushRecorder(&records);
    CallMember(model, n___submit, GlobalObject, Real(page), Real(1), Bool(doubleDraw));
    GR_VB_Flush();
    GR_VB_SetFlushRecorder(nullptr);
    return records;
}
