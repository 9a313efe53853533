#pragma once
// The model's and the vertex output's tests: the parser tests' game with in-line sprites of 3, 4,
// 64 and 80 frames, models built by the model's own constructor from an element of the element's
// first settings, the graphics device on the recording back end, and the vertices a page's
// buffers hold or a flush drew, decoded from the text format's 44 bytes.

#include <string>
#include <vector>

#include "ParserTestSupport.h"
#include "gfx/VertexBatch.h"
#include "typeset/ModelInternal.h"

// One text vertex as its five elements hold it.
struct TextVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
    float f1, f2;
};
std::vector<TextVertex> TextVertices(const uint8_t* bytes, size_t size);

class ModelTest : public ParserTest {
public:
    // An element of the element's first settings (the layout's and the freeze setting too).
    static twl::Value Element(const std::string& text);
    // A model built by its constructor for the element under the cache name.
    static twl::Value NewModel(const twl::Value& element, const char* cacheName = "model");
    static twl::Value NewModel(const std::string& text, const char* cacheName = "model");
    static twl::Value Page(const twl::Value& model, int32_t page);
    // A page's records, and the vertices its record's buffer holds (not frozen).
    static twl::Value Records(const twl::Value& page);
    // Page page's records once its buffers are made from the model's quads, as its first submit
    // makes them.
    static twl::Value MadeRecords(const twl::Value& model, int32_t page);
    static std::vector<TextVertex> BufferVertices(const twl::Value& buffer);
    // The page submitted through the model's __submit, the batch flushed; the flushes drawn.
    std::vector<VertexBatchFlushRecord> Submit(const twl::Value& model, int32_t page, bool doubleDraw = false);
    // One run of the library's per-frame tick (the frame counter rises).
    static void NextFrame() { Tick(); }

protected:
    void AddToGame(PackGame& game) override;
    void SetUp() override;
    void TearDown() override;
};
