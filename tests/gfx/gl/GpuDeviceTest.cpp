// The GPU device layer on GL: orientation, topologies and the fixed-function state objects.
#include "GfxTestSupport.h"

#include <cstring>

namespace {

// The colours are packed with red in the lowest byte and alpha in the highest, which is the order
// the colour vertices are drawn with and the order FromColour unpacks. 0xFF0000FF is therefore
// opaque red, not opaque blue.
constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFFFF0000;
// Alpha is 0 as well, so this matches a target cleared to four zeros and differs from opaque
// black.
constexpr Rgba kBlack{0, 0, 0, 0};

// A quad over the clip rectangle [x0, x1] x [y0, y1] at depth z, as two clockwise triangles
// (the default rasterizer state culls counter-clockwise ones).
std::vector<float> Quad(float x0, float y0, float x1, float y1, float z = 0.5f)
{
    // The corners go top-left, top-right, bottom-left, then top-right, bottom-right, bottom-left.
    // That makes six vertices of three floats, so callers pass exactly six colours alongside.
    // Swapping two corners of a triangle would turn it counter-clockwise and the default state
    // would cull it.
    return {x0, y1, z, x1, y1, z, x0, y0, z, x1, y1, z, x1, y0, z, x0, y0, z};
}

Rgba FromColour(uint32_t c)
{
    // Each cast keeps the low 8 bits after the shift. For kBlue, 0xFFFF0000, the shift by 16 gives
    // 0xFFFF and the cast 255, so the result is {0, 0, 255, 255}.
    return Rgba{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)};
}

// A width x height swap chain on the test window with its back buffer; null when either fails.
std::unique_ptr<IGpuSwapChain> MakeSwapChain(IGpuDevice& device, uint32_t width, uint32_t height,
                                             GpuTextureHandle* back)
{
    GpuSwapChainDesc desc;
    desc.width = width;
    desc.height = height;
    desc.window = &GfxTest_Window();
    std::unique_ptr<IGpuSwapChain> chain;
    // The order matters: the chain is dereferenced only once its creation has succeeded. If
    // GetBuffer fails, the new chain is destroyed on return, so callers check for null before
    // using the back handle.
    if (device.CreateSwapChain(desc, &chain) != kGpuOk || chain->GetBuffer(0, back) != kGpuOk) return nullptr;
    return chain;
}

} // namespace

TEST_F(GpuDeviceFixture, ClearAndReadBackKeepTheTopRowFirst)
{
    MakeTarget(8, 4);
    UseColourShader();
    const float clear[4] = {0, 0, 0, 0};
    m_context->ClearRenderTargetView(m_targetView, clear);
    // Clip y = +1 is the top: the upper half turns red.
    DrawColour(GpuTopology::TriangleList, Quad(-1, 0, 1, 1), std::vector<uint32_t>(6, kRed));
    // Four rows have their centres at clip y 0.75, 0.25, -0.25 and -0.75. The quad spans y from 0
    // to 1, so it covers rows 0 and 1, and rows 2 and 3 keep the clear colour. GL counts rows from
    // the bottom, so an unflipped target or read-back would show up here as red in rows 2 and 3.
    EXPECT_TRUE(GfxTest_ComparePixels("orientation", ReadTarget(), 8, 4,
                                      [](uint32_t, uint32_t y) { return y < 2 ? FromColour(kRed) : kBlack; }));

    // Texture row 0 written by the CPU is row 0 read back.
    uint8_t rows[8 * 4 * 4] = {};
    // The first 32 bytes are one row of 8 four-byte texels. The remaining 96 bytes stay 0, so a
    // flipped upload would put the white row at y = 3.
    std::memset(rows, 0xFF, 8 * 4);
    m_context->UpdateSubresource(m_target, 0, nullptr, rows, 8 * 4);
    EXPECT_TRUE(GfxTest_ComparePixels("upload", ReadTarget(), 8, 4, [](uint32_t, uint32_t y) {
        return y == 0 ? Rgba{255, 255, 255, 255} : kBlack;
    }));
}

// GL's own glClear obeys the scissor box and the colour mask, while this layer promises clears of
// the whole view. Both limits are set at once, and each alone would spoil the result if the clear
// honoured it.
TEST_F(GpuDeviceFixture, ClearsIgnoreScissorAndWriteMask)
{
    MakeTarget(4, 4);
    GpuRasterizerDesc raster;
    raster.scissorEnable = true;
    GpuRasterizerStateHandle rasterState;
    ASSERT_EQ(m_device->CreateRasterizerState(raster, &rasterState), kGpuOk);
    m_context->RSSetState(rasterState);
    // The rectangle covers one pixel, so a clear that obeyed it would leave 15 of the 16 pixels
    // without green.
    GpuRect scissor{0, 0, 1, 1};
    m_context->RSSetScissorRects(1, &scissor);
    GpuBlendDesc blend;
    // A mask of 0 blocks all four channels, so a clear that obeyed it would change nothing at all.
    blend.renderTarget[0].renderTargetWriteMask = 0;
    GpuBlendStateHandle blendState;
    ASSERT_EQ(m_device->CreateBlendState(blend, &blendState), kGpuOk);
    m_context->OMSetBlendState(blendState, nullptr, 0xFFFFFFFF);
    const float green[4] = {0, 1, 0, 1};
    m_context->ClearRenderTargetView(m_targetView, green);
    EXPECT_TRUE(GfxTest_ComparePixels("clear-all", ReadTarget(), 4, 4, [](uint32_t, uint32_t) {
        return Rgba{0, 255, 0, 255};
    }));
}

TEST_F(GpuDeviceFixture, EveryTopologyDrawsItsPrimitive)
{
    // Positions are three floats per vertex, and the pixel lists are (x, y) pairs with y counted
    // down from the top. The listed pixels keep clear of ambiguous edges: the long edge of the
    // single triangle runs along x + y = 8 in pixel units, the centre of (5, 1) sums to 7 and lies
    // inside, and the centre of (6, 6) sums to 13 and lies outside.
    struct Case {
        const char* name;
        GpuTopology topology;
        std::vector<float> xyz;
        std::vector<std::pair<uint32_t, uint32_t>> lit; // pixels that must be drawn
        std::vector<std::pair<uint32_t, uint32_t>> unlit;
    };
    // Pixel centres of an 8 x 8 target sit at clip (-0.875 + 0.25 i).
    const Case cases[] = {
        {"points",
         GpuTopology::PointList,
         {-0.875f, 0.875f, 0.5f, 0.875f, -0.875f, 0.5f},
         {{0, 0}, {7, 7}},
         {{7, 0}, {0, 7}}},
        {"line list",
         GpuTopology::LineList,
         {-1, 0.875f, 0.5f, 1, 0.875f, 0.5f},
         {{0, 0}, {4, 0}, {7, 0}},
         {{0, 1}, {4, 4}}},
        {"line strip",
         GpuTopology::LineStrip,
         {-1, 0.875f, 0.5f, 0.875f, 0.875f, 0.5f, 0.875f, -1, 0.5f},
         {{0, 0}, {4, 0}, {7, 4}},
         {{0, 4}, {4, 4}}},
        {"triangle list",
         GpuTopology::TriangleList,
         {-1, 1, 0.5f, 1, 1, 0.5f, -1, -1, 0.5f},
         {{0, 0}, {5, 1}, {1, 5}},
         {{7, 7}, {6, 6}}},
        {"triangle strip",
         GpuTopology::TriangleStrip,
         {-1, 1, 0.5f, 1, 1, 0.5f, -1, 0, 0.5f, 1, 0, 0.5f},
         {{0, 0}, {7, 0}, {0, 3}, {7, 3}},
         {{0, 4}, {7, 7}}},
    };
    MakeTarget(8, 8);
    UseColourShader();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float clear[4] = {0, 0, 0, 0};
        // The target is cleared for each topology, otherwise pixels lit by the previous one could
        // satisfy this one's list.
        m_context->ClearRenderTargetView(m_targetView, clear);
        // One colour is needed per vertex, hence the division by 3: the point case has 6 floats
        // and so 2 colours.
        DrawColour(c.topology, c.xyz, std::vector<uint32_t>(c.xyz.size() / 3, kRed));
        std::vector<Rgba> pixels = ReadTarget();
        // Pixels are stored row by row from the top, so (x, y) is at y * 8 + x; (5, 1) is element
        // 13.
        for (auto [x, y] : c.lit) EXPECT_TRUE(GfxTest_Near(pixels[y * 8 + x], FromColour(kRed))) << x << "," << y;
        for (auto [x, y] : c.unlit) EXPECT_TRUE(GfxTest_Near(pixels[y * 8 + x], kBlack)) << x << "," << y;
    }
}

TEST_F(GpuDeviceFixture, BlendFactorsFollowTheTable)
{
    // Destination (0.2, 0.4, 0.6, 0.8), source (0.6, 0.4, 0.2, 0.5); result = src * S + dst * D
    // with D = zero, so each factor shows directly in the colour.
    const float dst[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    const float src[4] = {0.6f, 0.4f, 0.2f, 0.5f};
    const float factor[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // The colour factor and the alpha factor are kept apart because they can differ for one blend
    // value. SrcAlphaSat scales colour by min(source alpha, 1 - destination alpha) but alpha by 1,
    // and the colour factors use the alpha component when applied to alpha.
    struct Case {
        GpuBlend blend;
        float rgb[3]; // the source factor
        float a;
    };
    const Case cases[] = {
        {GpuBlend::Zero, {0, 0, 0}, 0},
        {GpuBlend::One, {1, 1, 1}, 1},
        {GpuBlend::SrcColor, {0.6f, 0.4f, 0.2f}, 0.5f},
        {GpuBlend::InvSrcColor, {0.4f, 0.6f, 0.8f}, 0.5f},
        {GpuBlend::SrcAlpha, {0.5f, 0.5f, 0.5f}, 0.5f},
        {GpuBlend::InvSrcAlpha, {0.5f, 0.5f, 0.5f}, 0.5f},
        {GpuBlend::DestAlpha, {0.8f, 0.8f, 0.8f}, 0.8f},
        {GpuBlend::InvDestAlpha, {0.2f, 0.2f, 0.2f}, 0.2f},
        {GpuBlend::DestColor, {0.2f, 0.4f, 0.6f}, 0.8f},
        {GpuBlend::InvDestColor, {0.8f, 0.6f, 0.4f}, 0.2f},
        {GpuBlend::SrcAlphaSat, {0.2f, 0.2f, 0.2f}, 1.0f},
        {GpuBlend::BlendFactor, {0.25f, 0.5f, 0.75f}, 1.0f},
        {GpuBlend::InvBlendFactor, {0.75f, 0.5f, 0.25f}, 0.0f},
    };
    MakeTarget(2, 2);
    UseColourShader();
    // The bytes are red 153, green 102, blue 51 and alpha 128. The first three are exactly 0.6,
    // 0.4 and 0.2 of 255, but 0.5 would need 127.5, so the alpha really drawn is 128 / 255, about
    // 0.502. The expected values are computed from these bytes for that reason.
    const uint32_t source = (128u << 24) | (51u << 16) | (102u << 8) | 153u;
    const float srcBytes[4] = {153 / 255.0f, 102 / 255.0f, 51 / 255.0f, 128 / 255.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.blend));
        GpuBlendDesc desc;
        GpuRenderTargetBlendDesc& rt = desc.renderTarget[0];
        rt.blendEnable = true;
        rt.srcBlend = c.blend;
        rt.destBlend = GpuBlend::Zero;
        // Alpha gets the same factor as colour, so one draw checks both. With DestColor the alpha
        // result is scaled by the destination alpha, 0.8.
        rt.srcBlendAlpha = c.blend;
        rt.destBlendAlpha = GpuBlend::Zero;
        GpuBlendStateHandle state;
        ASSERT_EQ(m_device->CreateBlendState(desc, &state), kGpuOk);
        // The destination has to be refilled before each draw, since the previous draw replaced it
        // and the factors that read the destination depend on these values.
        m_context->ClearRenderTargetView(m_targetView, dst);
        m_context->OMSetBlendState(state, factor, 0xFFFFFFFF);
        DrawColour(GpuTopology::TriangleList, Quad(-1, -1, 1, 1), std::vector<uint32_t>(6, source));
        // Factors that read the source use the source actually drawn (its bytes).
        float scale[4] = {c.rgb[0], c.rgb[1], c.rgb[2], c.a};
        // The five factors that read the source are recomputed from the drawn bytes. The others
        // keep the values of the case table, because they depend on the destination, whose
        // components are whole bytes (0.8 is 204), or on constants.
        if (c.blend == GpuBlend::SrcColor || c.blend == GpuBlend::InvSrcColor || c.blend == GpuBlend::SrcAlpha ||
            c.blend == GpuBlend::InvSrcAlpha || c.blend == GpuBlend::SrcAlphaSat) {
            const float a = srcBytes[3];
            const float table[][4] = {{srcBytes[0], srcBytes[1], srcBytes[2], a},
                                      {1 - srcBytes[0], 1 - srcBytes[1], 1 - srcBytes[2], 1 - a},
                                      {a, a, a, a},
                                      {1 - a, 1 - a, 1 - a, 1 - a},
                                      {std::min(a, 1 - dst[3]), std::min(a, 1 - dst[3]), std::min(a, 1 - dst[3]), 1}};
            // The row numbers have to follow the order of the rows in the table above. The final
            // branch stands for SrcAlphaSat, the one value left once the enclosing condition has
            // held; its colour factor is min(0.502, 1 - 0.8), or 0.2.
            int row = c.blend == GpuBlend::SrcColor      ? 0
                      : c.blend == GpuBlend::InvSrcColor ? 1
                      : c.blend == GpuBlend::SrcAlpha    ? 2
                      : c.blend == GpuBlend::InvSrcAlpha ? 3
                                                         : 4;
            std::memcpy(scale, table[row], sizeof scale);
        }
        Rgba want{};
        uint8_t* channels = &want.r;
        // Adding 0.5 before the cast rounds to the nearest byte. For SrcAlpha the red channel is
        // 0.6 * 0.502 * 255, about 76.8, which gives 77.
        for (int i = 0; i < 4; ++i) channels[i] = uint8_t(srcBytes[i] * scale[i] * 255.0f + 0.5f);
        EXPECT_TRUE(GfxTest_Near(ReadTarget()[0], want, 3));
        m_device->Release(state);
    }
    (void)src;
}

TEST_F(GpuDeviceFixture, ColourWriteMaskKeepsTheMaskedChannels)
{
    MakeTarget(2, 2);
    UseColourShader();
    const float grey[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    // Bit 0 of the mask stands for red, bit 1 for green, bit 2 for blue and bit 3 for alpha, so
    // the 16 values cover every combination.
    for (uint8_t mask = 0; mask < 16; ++mask) {
        SCOPED_TRACE(int(mask));
        GpuBlendDesc desc;
        desc.renderTarget[0].renderTargetWriteMask = mask;
        GpuBlendStateHandle state;
        ASSERT_EQ(m_device->CreateBlendState(desc, &state), kGpuOk);
        m_context->OMSetBlendState(state, nullptr, 0xFFFFFFFF);
        // This clear runs with the masked state already set and relies on clears ignoring the
        // write mask. If they obeyed it, the masked channels would still hold what an earlier pass
        // left instead of grey.
        m_context->ClearRenderTargetView(m_targetView, grey);
        DrawColour(GpuTopology::TriangleList, Quad(-1, -1, 1, 1), std::vector<uint32_t>(6, 0xFFFFFFFF));
        // A set bit lets the white draw through and a clear bit keeps the grey, where 0.5 is about
        // 128. Mask 5 should give {255, 128, 255, 128}.
        Rgba want{uint8_t(mask & 1 ? 255 : 128), uint8_t(mask & 2 ? 255 : 128), uint8_t(mask & 4 ? 255 : 128),
                  uint8_t(mask & 8 ? 255 : 128)};
        EXPECT_TRUE(GfxTest_Near(ReadTarget()[0], want));
        m_device->Release(state);
    }
}

TEST_F(GpuDeviceFixture, DepthComparisonsAndWriteMask)
{
    // Nearer means a smaller z than the one stored. The three flags describe draws at 0.25, 0.5
    // and 0.75 against a buffer cleared to 0.5.
    struct Case {
        GpuComparison func;
        bool passNearer, passEqual, passFarther;
    };
    const Case cases[] = {
        {GpuComparison::Never, false, false, false},      {GpuComparison::Less, true, false, false},
        {GpuComparison::Equal, false, true, false},       {GpuComparison::LessEqual, true, true, false},
        {GpuComparison::Greater, false, false, true},     {GpuComparison::NotEqual, true, false, true},
        {GpuComparison::GreaterEqual, false, true, true}, {GpuComparison::Always, true, true, true},
    };
    MakeTarget(2, 2, true);
    UseColourShader();
    const float black[4] = {0, 0, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.func));
        GpuDepthStencilDesc desc;
        desc.depthFunc = c.func;
        GpuDepthStencilStateHandle state;
        ASSERT_EQ(m_device->CreateDepthStencilState(desc, &state), kGpuOk);
        m_context->OMSetDepthStencilState(state, 0);
        // The draw at 0.5 also checks that z reaches the buffer unchanged. Under GL's default clip
        // range of -1 to 1 it would be stored as 0.75, and Equal would then fail.
        const std::pair<float, bool> draws[] = {{0.25f, c.passNearer}, {0.5f, c.passEqual}, {0.75f, c.passFarther}};
        for (auto [z, pass] : draws) {
            m_context->ClearRenderTargetView(m_targetView, black);
            // Depth is cleared again for each draw because a draw that passes writes its own z,
            // and the next comparison would then run against that value instead of 0.5.
            m_context->ClearDepthStencilView(m_depthView, kGpuClearDepth, 0.5f, 0);
            DrawColour(GpuTopology::TriangleList, Quad(-1, -1, 1, 1, z), std::vector<uint32_t>(6, kGreen));
            EXPECT_TRUE(GfxTest_Near(ReadTarget()[0], pass ? FromColour(kGreen) : kBlack)) << "z " << z;
        }
        m_device->Release(state);
    }

    // With depth writes off a nearer draw passes but leaves the depth as it was.
    GpuDepthStencilDesc noWrite;
    noWrite.depthWriteAll = false;
    GpuDepthStencilStateHandle state;
    ASSERT_EQ(m_device->CreateDepthStencilState(noWrite, &state), kGpuOk);
    m_context->OMSetDepthStencilState(state, 0);
    m_context->ClearDepthStencilView(m_depthView, kGpuClearDepth, 0.5f, 0);
    DrawColour(GpuTopology::TriangleList, Quad(-1, -1, 1, 1, 0.25f), std::vector<uint32_t>(6, kGreen));
    m_context->ClearRenderTargetView(m_targetView, black);
    // The depth 0.4 lies between the first draw's 0.25 and the cleared 0.5. Had the first draw
    // written its depth, 0.4 would be farther and be rejected, leaving black; blue shows that 0.5
    // is still stored.
    DrawColour(GpuTopology::TriangleList, Quad(-1, -1, 1, 1, 0.4f), std::vector<uint32_t>(6, kBlue));
    EXPECT_TRUE(GfxTest_Near(ReadTarget()[0], FromColour(kBlue)));
}

// The stencil buffer is not read back directly. A first draw applies the operation, then a second
// draw that passes only on the expected value makes the result visible as colour.
TEST_F(GpuDeviceFixture, StencilOperationsAndComparison)
{
    struct Case {
        GpuStencilOp op;
        uint8_t start;
        uint8_t expected; // stencil after one passing draw with reference 5
    };
    // The start values sit at the ends of the range to tell the saturating operations from the
    // wrapping ones: from 255, IncrSat stays at 255 while Incr goes to 0, and from 0, DecrSat
    // stays at 0 while Decr goes to 255.
    const Case cases[] = {
        {GpuStencilOp::Keep, 7, 7},        {GpuStencilOp::Zero, 7, 0},    {GpuStencilOp::Replace, 7, 5},
        {GpuStencilOp::IncrSat, 255, 255}, {GpuStencilOp::DecrSat, 0, 0}, {GpuStencilOp::Invert, 0x0F, 0xF0},
        {GpuStencilOp::Incr, 255, 0},      {GpuStencilOp::Decr, 0, 255},
    };
    MakeTarget(2, 2, true);
    UseColourShader();
    const float black[4] = {0, 0, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.op));
        GpuDepthStencilDesc write;
        write.depthEnable = false;
        write.stencilEnable = true;
        // Both faces get the operation, so the result does not depend on which face the quad's
        // triangles count as.
        write.frontFace.stencilPassOp = c.op;
        write.backFace.stencilPassOp = c.op;
        GpuDepthStencilStateHandle writeState;
        ASSERT_EQ(m_device->CreateDepthStencilState(write, &writeState), kGpuOk);
        // The flag selects the stencil part alone, so the 1.0 passed for depth plays no part.
        // Depth testing is off in both states, which leaves the stencil test as the one thing that
        // can reject a draw.
        m_context->ClearDepthStencilView(m_depthView, kGpuClearStencil, 1.0f, c.start);
        m_context->OMSetDepthStencilState(writeState, 5);
        DrawColour(GpuTopology::TriangleList, Quad(-1, -1, 1, 1), std::vector<uint32_t>(6, kRed));

        // Only an equal-to-expected test lets the next draw through.
        GpuDepthStencilDesc test;
        test.depthEnable = false;
        test.stencilEnable = true;
        test.frontFace.stencilFunc = test.backFace.stencilFunc = GpuComparison::Equal;
        GpuDepthStencilStateHandle testState;
        ASSERT_EQ(m_device->CreateDepthStencilState(test, &testState), kGpuOk);
        // The red of the first draw is removed here, so the pixel ends up green if the stencil
        // matches and black if it does not.
        m_context->ClearRenderTargetView(m_targetView, black);
        // The expected value becomes the reference for the Equal test. For Invert the start 0x0F
        // should have become 0xF0, and any other stored value rejects the green draw.
        m_context->OMSetDepthStencilState(testState, c.expected);
        DrawColour(GpuTopology::TriangleList, Quad(-1, -1, 1, 1), std::vector<uint32_t>(6, kGreen));
        EXPECT_TRUE(GfxTest_Near(ReadTarget()[0], FromColour(kGreen)));
        m_device->Release(writeState);
        m_device->Release(testState);
    }
}

TEST_F(GpuDeviceFixture, CullingFollowsClockwiseFrontFaces)
{
    // Top-left, top-right, bottom-left is clockwise on screen.
    const std::vector<float> clockwise = {-1, 1, 0.5f, 1, 1, 0.5f, -1, -1, 0.5f};
    // These are the same three corners with the last two swapped, so the triangle covers the same
    // pixels and differs in winding alone.
    const std::vector<float> counter = {-1, 1, 0.5f, -1, -1, 0.5f, 1, 1, 0.5f};
    struct Case {
        GpuCullMode cull;
        bool frontCounterClockwise;
        bool drawsClockwise, drawsCounter;
    };
    // The last row repeats Back with the front face flipped: the clockwise triangle then counts as
    // the back face and disappears, the reverse of the second row.
    const Case cases[] = {
        {GpuCullMode::None, false, true, true},
        {GpuCullMode::Back, false, true, false},
        {GpuCullMode::Front, false, false, true},
        {GpuCullMode::Back, true, false, true},
    };
    MakeTarget(4, 4);
    UseColourShader();
    const float black[4] = {0, 0, 0, 0};
    for (const Case& c : cases) {
        // The trace number combines both settings, because two cases share the cull mode Back and
        // would otherwise look alike in a failure message.
        SCOPED_TRACE(int(c.cull) * 10 + c.frontCounterClockwise);
        GpuRasterizerDesc desc;
        desc.cullMode = c.cull;
        desc.frontCounterClockwise = c.frontCounterClockwise;
        GpuRasterizerStateHandle state;
        ASSERT_EQ(m_device->CreateRasterizerState(desc, &state), kGpuOk);
        m_context->RSSetState(state);
        for (auto [xyz, draws] :
             {std::make_pair(clockwise, c.drawsClockwise), std::make_pair(counter, c.drawsCounter)}) {
            m_context->ClearRenderTargetView(m_targetView, black);
            DrawColour(GpuTopology::TriangleList, xyz, std::vector<uint32_t>(3, kRed));
            // Pixel 0 is the top-left corner, which lies inside both triangles, so its colour
            // depends on culling and not on coverage.
            EXPECT_TRUE(GfxTest_Near(ReadTarget()[0], draws ? FromColour(kRed) : kBlack));
        }
        m_device->Release(state);
    }
}

TEST_F(GpuDeviceFixture, SamplerFilterAndAddressModes)
{
    // A 2 x 1 texture, black then white, drawn over 8 x 1 pixels with u from -1 to 1.
    MakeTarget(8, 1);
    GpuVertexShaderHandle vs;
    GpuPixelShaderHandle ps;
    ASSERT_EQ(m_device->CreateVertexShader(kTexturedVertex, std::strlen(kTexturedVertex), &vs), kGpuOk);
    ASSERT_EQ(m_device->CreatePixelShader(kTexturedPixel, std::strlen(kTexturedPixel), &ps), kGpuOk);
    const GpuInputElementDesc elements[] = {{"POSITION", 0, GpuFormat::R32G32B32Float, 0, 0},
                                            {"TEXCOORD", 0, GpuFormat::R32G32Float, 0, 12}};
    GpuInputLayoutHandle layout;
    ASSERT_EQ(m_device->CreateInputLayout(elements, 2, kTexturedVertex, std::strlen(kTexturedVertex), &layout), kGpuOk);
    // Each vertex is a position of three floats followed by u and v, 20 bytes in all, which is why
    // TEXCOORD starts at byte 12 and the stride is 20. The order is top-left, top-right,
    // bottom-left, bottom-right, as a four-vertex strip needs.
    const float vertices[] = {-1, 1, 0.5f, -1, 0, 1, 1, 0.5f, 1, 0, -1, -1, 0.5f, -1, 1, 1, -1, 0.5f, 1, 1};
    GpuBufferDesc bufferDesc;
    bufferDesc.byteWidth = sizeof vertices;
    bufferDesc.bindFlags = kGpuBindVertexBuffer;
    GpuSubresourceData data{vertices, 0};
    GpuBufferHandle buffer;
    ASSERT_EQ(m_device->CreateBuffer(bufferDesc, &data, &buffer), kGpuOk);
    const uint8_t texels[] = {0, 0, 0, 255, 255, 255, 255, 255};
    GpuTexture2DDesc texDesc;
    texDesc.width = 2;
    texDesc.height = 1;
    texDesc.bindFlags = kGpuBindShaderResource;
    GpuSubresourceData texData{texels, 8};
    GpuTextureHandle texture;
    ASSERT_EQ(m_device->CreateTexture2D(texDesc, &texData, &texture), kGpuOk);
    GpuShaderResourceViewHandle view;
    ASSERT_EQ(m_device->CreateShaderResourceView(texture, &view), kGpuOk);
    uint32_t stride = 20, offset = 0;
    m_context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
    m_context->IASetInputLayout(layout);
    m_context->IASetPrimitiveTopology(GpuTopology::TriangleStrip);
    // Buffers, layout, topology, shaders and texture are bound once and stay bound for the rest of
    // the test, so the draws below change nothing but the sampler.
    m_context->VSSetShader(vs);
    m_context->PSSetShader(ps);
    m_context->PSSetShaderResources(0, 1, &view);

    struct Case {
        const char* name;
        uint32_t filter;
        GpuAddress address;
        // This holds the expected red value at each x. Pixel 2 has u = -0.375, which wraps to
        // 0.625 and hits the white texel, but clamps to 0 and black. For linear filtering the
        // position between the texel centres is u * 2 - 0.5: pixel 5 has u = 0.375, so a quarter
        // of white, 64, and pixel 6 has u = 0.625, so three quarters, 191.
        uint8_t expected[8];
    };
    // u at pixel centres: -0.875, -0.625, ..., 0.875.
    const Case cases[] = {
        {"point wrap", 0, GpuAddress::Wrap, {0, 0, 255, 255, 0, 0, 255, 255}},
        {"point clamp", 0, GpuAddress::Clamp, {0, 0, 0, 0, 0, 0, 255, 255}},
        {"linear clamp", kGpuFilterMagLinear | kGpuFilterMinLinear, GpuAddress::Clamp, {0, 0, 0, 0, 0, 64, 191, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GpuSamplerDesc desc;
        desc.filter = c.filter;
        desc.addressU = desc.addressV = c.address;
        GpuSamplerStateHandle sampler;
        ASSERT_EQ(m_device->CreateSamplerState(desc, &sampler), kGpuOk);
        m_context->PSSetSamplers(0, 1, &sampler);
        m_context->Draw(4, 0);
        std::vector<Rgba> pixels = ReadTarget();
        for (int x = 0; x < 8; ++x) EXPECT_NEAR(pixels[x].r, c.expected[x], 2) << "x " << x;
        m_device->Release(sampler);
    }

    // Handles of one description share their sampler: releasing one leaves the others sampling
    // as they were made, however many other descriptions come and go meanwhile.
    auto drawsLike = [&](GpuSamplerStateHandle sampler, const Case& c) {
        SCOPED_TRACE(c.name);
        m_context->PSSetSamplers(0, 1, &sampler);
        m_context->Draw(4, 0);
        std::vector<Rgba> pixels = ReadTarget();
        for (int x = 0; x < 8; ++x) EXPECT_NEAR(pixels[x].r, c.expected[x], 2) << "x " << x;
    };
    // The bias serves to make descriptions that differ from one another. The check is an EXPECT
    // because gtest's ASSERT macros return without a value and cannot be used in a lambda that
    // returns a handle.
    auto make = [&](const Case& c, float bias = 0.0f) {
        GpuSamplerDesc desc;
        desc.filter = c.filter;
        desc.addressU = desc.addressV = c.address;
        desc.mipLodBias = bias;
        GpuSamplerStateHandle sampler;
        EXPECT_EQ(m_device->CreateSamplerState(desc, &sampler), kGpuOk);
        return sampler;
    };
    const Case& wrap = cases[0];
    const Case& linear = cases[2];
    GpuSamplerStateHandle first = make(wrap), second = make(wrap);
    drawsLike(first, wrap);
    m_device->Release(first);
    drawsLike(second, wrap);
    GpuSamplerStateHandle other = make(linear);
    drawsLike(other, linear);
    // Drawing with second again after other was created shows that releasing first neither deleted
    // the shared sampler nor let the new linear description take its place.
    drawsLike(second, wrap);
    // The one still bound goes too, then enough others that unused samplers are deleted.
    m_device->Release(second);
    // The biases run from 1/64 to 40/64, so the 40 descriptions all differ from each other and
    // from the unbiased linear one that other still holds.
    for (int i = 1; i <= 40; ++i) m_device->Release(make(linear, float(i) / 64.0f));
    // The wrap description is asked for once more after its last handle was released, so it has to
    // sample correctly whether or not the earlier sampler is still around. The other handle was
    // held throughout and must be unaffected.
    GpuSamplerStateHandle again = make(wrap);
    drawsLike(again, wrap);
    drawsLike(other, linear);
    m_device->Release(again);
    m_device->Release(other);
}

TEST_F(GpuDeviceFixture, StaleHandlesAndBadInputAreRefused)
{
    GpuTexture2DDesc desc;
    desc.width = 4;
    desc.height = 4;
    desc.bindFlags = kGpuBindShaderResource;
    GpuTextureHandle texture;
    ASSERT_EQ(m_device->CreateTexture2D(desc, nullptr, &texture), kGpuOk);
    m_device->Release(texture);
    GpuShaderResourceViewHandle view;
    // The variable still holds the old handle value after the release, so the device itself has to
    // notice that it no longer names a texture.
    EXPECT_EQ(m_device->CreateShaderResourceView(texture, &view), kGpuErrorInvalidArg);
    m_device->Release(texture); // a second release does nothing

    desc.width = 0;
    EXPECT_EQ(m_device->CreateTexture2D(desc, nullptr, &texture), kGpuErrorInvalidArg);
    GpuRenderTargetViewHandle target;
    desc.width = 4;
    ASSERT_EQ(m_device->CreateTexture2D(desc, nullptr, &texture), kGpuOk);
    // The description still carries the shader resource flag alone, and a render target view needs
    // the texture to have been created for that use.
    EXPECT_EQ(m_device->CreateRenderTargetView(texture, &target), kGpuErrorInvalidArg) << "not made as a render target";

    const char broken[] = "#version 330\nvoid main() { nonsense; }\n";
    GpuPixelShaderHandle shader;
    // The undeclared name makes the GLSL fail to compile, and that failure has to come back as an
    // error code. The length leaves out the terminating zero.
    EXPECT_EQ(m_device->CreatePixelShader(broken, sizeof broken - 1, &shader), kGpuErrorInvalidArg);
    const GpuInputElementDesc unknown[] = {{"WHATEVER", 0, GpuFormat::R32Float, 0, 0}};
    GpuInputLayoutHandle layout;
    EXPECT_EQ(m_device->CreateInputLayout(unknown, 1, broken, sizeof broken, &layout), kGpuErrorInvalidArg);
    GpuBufferDesc constant;
    constant.byteWidth = 20;
    constant.bindFlags = kGpuBindConstantBuffer;
    GpuBufferHandle buffer;
    EXPECT_EQ(m_device->CreateBuffer(constant, nullptr, &buffer), kGpuErrorInvalidArg)
        << "constant buffers are 16-byte multiples";
    GpuMappedSubresource mapped;
    constant.byteWidth = 16;
    ASSERT_EQ(m_device->CreateBuffer(constant, nullptr, &buffer), kGpuOk);
    // The buffer has a valid size this time but was made without CPU access flags, so the refusal
    // comes from the mapping rule and not from the creation rule.
    EXPECT_EQ(m_context->Map(buffer, GpuMap::WriteDiscard, &mapped), kGpuErrorInvalidArg) << "no CPU write access";

    // A handle of one device means nothing to the next.
    std::unique_ptr<IGpuDevice> other;
    // The first device is destroyed before the second is created on the same window, while the
    // texture variable keeps a handle from the first. The new device has created nothing yet and
    // must not take that handle for one of its own.
    m_device.reset();
    ASSERT_EQ(Gpu_CreateDevice("gl", &GfxTest_Window(), GpuDriverType::Hardware, nullptr, 0, &other, nullptr), kGpuOk);
    GpuShaderResourceViewHandle otherView;
    EXPECT_EQ(other->CreateShaderResourceView(texture, &otherView), kGpuErrorInvalidArg);
    // The fixture's member takes ownership of the new device, so the fixture holds a live device
    // again when the test ends.
    m_device = std::move(other);
}

TEST_F(GpuDeviceFixture, SwapChainRefusesToResizeAViewedBackBuffer)
{
    GpuTextureHandle back;
    std::unique_ptr<IGpuSwapChain> chain = MakeSwapChain(*m_device, 32, 16, &back);
    ASSERT_NE(chain, nullptr);
    GpuRenderTargetViewHandle view;
    ASSERT_EQ(m_device->CreateRenderTargetView(back, &view), kGpuOk);
    // The view still refers to the back buffer, so the resize is refused. The identical call
    // succeeds once the view is released, which shows that the view was the obstacle and not the
    // arguments.
    EXPECT_EQ(chain->ResizeBuffers(2, 40, 20, GpuFormat::B8G8R8A8Unorm, 0), kGpuErrorInvalidCall);
    m_device->Release(view);
    EXPECT_EQ(chain->ResizeBuffers(2, 40, 20, GpuFormat::B8G8R8A8Unorm, 0), kGpuOk);
    // The back buffer handle is fetched again after the resize, and the size is read from that new
    // handle.
    ASSERT_EQ(chain->GetBuffer(0, &back), kGpuOk);
    GpuTexture2DDesc backDesc;
    ASSERT_EQ(m_device->GetTextureDesc(back, &backDesc), kGpuOk);
    EXPECT_EQ(backDesc.width, 40u);
    EXPECT_EQ(backDesc.height, 20u);
    EXPECT_EQ(chain->Present(0, 0), kGpuOk);

    // The hook makes the next present report a reset. The second failing present comes without
    // setting the hook again, so its result has to come from the device's own record of the loss.
    Gpu_TestHooks().nextPresentResult = kGpuErrorDeviceReset;
    EXPECT_EQ(chain->Present(1, 0), kGpuErrorDeviceReset);
    EXPECT_EQ(m_device->GetDeviceRemovedReason(), kGpuErrorDeviceReset);
    EXPECT_EQ(chain->Present(1, 0), kGpuErrorDeviceReset) << "a lost device stays lost";
}

TEST_F(GpuDeviceFixture, SwapChainCopiesOnlyAFittingTextureIntoTheBackBuffer)
{
    GpuTextureHandle back;
    std::unique_ptr<IGpuSwapChain> chain = MakeSwapChain(*m_device, 8, 4, &back);
    ASSERT_NE(chain, nullptr);

    // A texture of the given shape whose texels all differ, seeded so no two textures match.
    auto make = [&](uint32_t width, uint32_t height, GpuFormat format, uint32_t samples, uint8_t seed) {
        GpuTexture2DDesc desc;
        desc.width = width;
        desc.height = height;
        desc.format = format;
        desc.sampleCount = samples;
        // The multisampled texture is created as a render target without initial data, while the
        // single-sampled ones are filled from the array below.
        desc.bindFlags = samples > 1 ? kGpuBindRenderTarget : kGpuBindShaderResource | kGpuBindRenderTarget;
        std::vector<uint8_t> texels(size_t(width) * height * 4);
        // The sum wraps at 256, and since 7 is odd, 256 consecutive bytes are all different. An 8
        // x 4 texture uses 128 of them; with seed 1 its first texel is 1, 8, 15, 22. Four bytes
        // per texel fits R32Float as well as the RGBA format.
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint8_t(seed + i * 7);
        GpuSubresourceData initial{texels.data(), width * 4};
        GpuTextureHandle texture;
        EXPECT_EQ(m_device->CreateTexture2D(desc, samples > 1 ? nullptr : &initial, &texture), kGpuOk);
        return texture;
    };

    GpuTextureHandle fitting = make(8, 4, GpuFormat::R8G8B8A8Unorm, 1, 1);
    ASSERT_TRUE(chain->CopyIntoBackBuffer(fitting));
    // This copy of the back buffer is the reference for the refusals below, each of which must
    // leave these pixels in place.
    const std::vector<Rgba> copied = GfxTest_ReadTexture(*m_device, back);
    const std::vector<Rgba> source = GfxTest_ReadTexture(*m_device, fitting);
    EXPECT_TRUE(GfxTest_ComparePixels(
        "copied", copied, 8, 4, [&](uint32_t x, uint32_t y) { return source[y * 8 + x]; }, 0));

    // Its shape fits the back buffer exactly, so having been released is the one reason left to
    // refuse it.
    GpuTextureHandle released = make(8, 4, GpuFormat::R8G8B8A8Unorm, 1, 3);
    m_device->Release(released);
    struct Refused {
        const char* name;
        GpuTextureHandle texture;
    };
    const Refused refused[] = {
        {"another size", make(4, 4, GpuFormat::R8G8B8A8Unorm, 1, 5)},
        {"another colour layout", make(8, 4, GpuFormat::R32Float, 1, 7)},
        {"several samples", make(8, 4, GpuFormat::R8G8B8A8Unorm, 4, 9)},
        {"a released texture", released},
        {"the back buffer itself", back},
        {"no texture", GpuTextureHandle{}},
    };
    for (const Refused& entry : refused) {
        SCOPED_TRACE(entry.name);
        EXPECT_FALSE(chain->CopyIntoBackBuffer(entry.texture));
        EXPECT_TRUE(GfxTest_ComparePixels(
            "kept", GfxTest_ReadTexture(*m_device, back), 8, 4,
            [&](uint32_t x, uint32_t y) { return copied[y * 8 + x]; }, 0));
    }
    EXPECT_EQ(chain->Present(0, 0), kGpuOk);
}

namespace {

// The log handler is a plain function and cannot carry state of its own, so the text is collected
// in this string. Messages are appended, and the tests clear it before a draw so that what they
// find belongs to that draw.
std::string s_layerLog;
void CaptureLayerLog(const char* text)
{
    s_layerLog += text;
}

} // namespace

TEST_F(GpuDeviceFixture, DrawPastTheEndOfTheVertexBufferIsRefused)
{
    MakeTarget(4, 4);
    UseColourShader();
    s_layerLog.clear();
    Gpu_SetLogHandler(CaptureLayerLog);
    const float black[4] = {0, 0, 0, 0};
    m_context->ClearRenderTargetView(m_targetView, black);
    // The 4096-byte buffer holds 256 vertices of 16 bytes.
    m_context->IASetPrimitiveTopology(GpuTopology::TriangleList);
    // This draw needs vertices 254, 255 and 256, one more than the buffer holds: 257 * 16 is 4112
    // bytes.
    m_context->Draw(3, 254);
    EXPECT_NE(s_layerLog.find("refused"), std::string::npos) << s_layerLog;
    // The offset leaves 16 bytes, room for a single vertex, so even a draw of two vertices from
    // the start runs past the end.
    uint32_t stride = 16, offset = 4096 - 16;
    m_context->IASetVertexBuffers(0, 1, &m_vertices, &stride, &offset);
    s_layerLog.clear();
    m_context->Draw(2, 0);
    EXPECT_NE(s_layerLog.find("refused"), std::string::npos) << "an offset counts against the buffer too";
    m_device->Release(m_vertices);
    s_layerLog.clear();
    m_context->Draw(3, 0);
    EXPECT_EQ(s_layerLog, "") << "a released buffer leaves its attributes at their defaults";
    Gpu_SetLogHandler(nullptr);
    // The refused draws add nothing. In the last draw all three vertices take the same default
    // position, so the triangle has no area and the target stays black.
    EXPECT_TRUE(GfxTest_Near(ReadTarget()[0], kBlack));
}

TEST_F(GpuDeviceFixture, IndexedDrawsReadTheirVerticesThroughTheIndices)
{
    MakeTarget(8, 8);
    UseColourShader();
    const float black[4] = {0, 0, 0, 0};
    m_context->ClearRenderTargetView(m_targetView, black);
    // Four corners of the left half, then of the right half; a quad's triangles 0-1-2 and 2-3-0
    // run clockwise from its top-left corner.
    GpuMappedSubresource mapped;
    ASSERT_EQ(m_context->Map(m_vertices, GpuMap::WriteDiscard, &mapped), kGpuOk);
    // Vertices 0 to 3 are the left quad and 4 to 7 the right, each in the order top-left,
    // top-right, bottom-right, bottom-left. Both quads share the same six indices, and the base
    // vertex chooses between them.
    const float corners[8][2] = {{-1, 1}, {0, 1}, {0, -1}, {-1, -1}, {0, 1}, {1, 1}, {1, -1}, {0, -1}};
    for (int i = 0; i < 8; ++i)
        GfxTest_Vertex16(static_cast<uint8_t*>(mapped.data) + i * 16, corners[i][0], corners[i][1], 0.5f,
                         i < 4 ? kRed : kGreen);
    m_context->Unmap(m_vertices);
    const uint16_t quad[6] = {0, 1, 2, 2, 3, 0};
    GpuBufferDesc desc;
    desc.byteWidth = sizeof quad;
    desc.usage = GpuUsage::Immutable;
    desc.bindFlags = kGpuBindIndexBuffer;
    GpuSubresourceData initial{quad, 0};
    GpuBufferHandle indices;
    ASSERT_EQ(m_device->CreateBuffer(desc, &initial, &indices), kGpuOk);
    m_context->IASetIndexBuffer(indices, GpuFormat::R16Uint, 0);
    m_context->IASetPrimitiveTopology(GpuTopology::TriangleList);
    // The last argument is added to each index, so indices 0 to 3 read vertices 4 to 7 and the
    // green right half is drawn.
    m_context->DrawIndexed(6, 0, 4);
    std::vector<Rgba> pixels = ReadTarget();
    EXPECT_TRUE(GfxTest_Near(pixels[0], kBlack)) << "the base vertex skips the left quad";
    EXPECT_TRUE(GfxTest_Near(pixels[7], FromColour(kGreen)));
    EXPECT_TRUE(GfxTest_Near(pixels[7 * 8 + 4], FromColour(kGreen)));
    // The target is not cleared in between; the base vertex 0 adds the red left half. Element 7 *
    // 8 + 3 is the bottom pixel of the last column on the left side.
    m_context->DrawIndexed(6, 0, 0);
    pixels = ReadTarget();
    EXPECT_TRUE(GfxTest_Near(pixels[0], FromColour(kRed)));
    EXPECT_TRUE(GfxTest_Near(pixels[7 * 8 + 3], FromColour(kRed)));

    // Each refused draw leaves the target as it was.
    s_layerLog.clear();
    Gpu_SetLogHandler(CaptureLayerLog);
    m_context->ClearRenderTargetView(m_targetView, black);
    // The index buffer is 12 bytes, six 16-bit indices. Starting at 1 needs a seventh, an offset
    // of 4 leaves four, and six 32-bit indices need 24 bytes. With base 253 the highest index, 3,
    // reaches vertex 256, one past the last. An offset of 1 with three indices ends at byte 7 and
    // would fit, so its misalignment alone is the reason to refuse it.
    struct Refused {
        const char* name;
        GpuFormat format;
        uint32_t offset, count, start;
        int32_t base;
    };
    // The 4096-byte vertex buffer holds 256 vertices of 16 bytes.
    const Refused refused[] = {
        {"indices past the index buffer", GpuFormat::R16Uint, 0, 6, 1, 0},
        {"an offset past the index buffer", GpuFormat::R16Uint, 4, 6, 0, 0},
        {"a vertex past the vertex buffer", GpuFormat::R16Uint, 0, 6, 0, 253},
        {"a base vertex below 0", GpuFormat::R16Uint, 0, 6, 0, -1},
        {"an index format that is not one", GpuFormat::R8Unorm, 0, 6, 0, 0},
        {"an offset between two indices", GpuFormat::R16Uint, 1, 3, 0, 0},
        {"indices read as 32 bits past the buffer", GpuFormat::R32Uint, 0, 6, 0, 0},
    };
    for (const Refused& entry : refused) {
        SCOPED_TRACE(entry.name);
        s_layerLog.clear();
        m_context->IASetIndexBuffer(indices, entry.format, entry.offset);
        m_context->DrawIndexed(entry.count, entry.start, entry.base);
        EXPECT_NE(s_layerLog.find("refused"), std::string::npos) << s_layerLog;
        // Pixel 0 belongs to the left quad and pixel 7 to the right, so a draw that slipped
        // through for either quad would be noticed.
        EXPECT_TRUE(GfxTest_Near(ReadTarget()[0], kBlack));
        EXPECT_TRUE(GfxTest_Near(ReadTarget()[7], kBlack));
    }
    m_device->Release(indices);
    s_layerLog.clear();
    // The stale handle is bound again with a format, offset and count that worked before, so the
    // release is what causes the refusal.
    m_context->IASetIndexBuffer(indices, GpuFormat::R16Uint, 0);
    m_context->DrawIndexed(6, 0, 0);
    EXPECT_NE(s_layerLog.find("refused"), std::string::npos) << "a released index buffer is not read";
    Gpu_SetLogHandler(nullptr);
    EXPECT_TRUE(GfxTest_Near(ReadTarget()[0], kBlack));

    // The description was accepted earlier as an immutable buffer with the same data. Checking a
    // draw against the vertex buffer takes the index values themselves, and writes through a
    // mapping would change them out of the device's view.
    desc.usage = GpuUsage::Dynamic;
    desc.cpuAccessFlags = kGpuCpuAccessWrite;
    EXPECT_EQ(m_device->CreateBuffer(desc, &initial, &indices), kGpuErrorInvalidArg)
        << "an index buffer is filled at creation or by updates, where the device sees its indices";
}

TEST_F(GpuDeviceFixture, SwapChainShowsOnlyAFittingTextureAndLeavesItInTheBackBuffer)
{
    GpuTextureHandle back;
    std::unique_ptr<IGpuSwapChain> chain = MakeSwapChain(*m_device, 8, 4, &back);
    ASSERT_NE(chain, nullptr);
    // A texture of the given shape whose texels all differ, seeded so no two textures match.
    auto make = [&](uint32_t width, uint32_t height, GpuFormat format, uint8_t seed) {
        GpuTexture2DDesc desc;
        desc.width = width;
        desc.height = height;
        desc.format = format;
        desc.bindFlags = kGpuBindShaderResource | kGpuBindRenderTarget;
        std::vector<uint8_t> texels(size_t(width) * height * 4);
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint8_t(seed + i * 7);
        GpuSubresourceData initial{texels.data(), width * 4};
        GpuTextureHandle texture;
        EXPECT_EQ(m_device->CreateTexture2D(desc, &initial, &texture), kGpuOk);
        return texture;
    };
    // The back buffer is captured before the refused calls, so the comparison does not depend on
    // what a new back buffer contains.
    const std::vector<Rgba> before = GfxTest_ReadTexture(*m_device, back);
    const GpuTextureHandle refused[] = {make(4, 4, GpuFormat::R8G8B8A8Unorm, 1), make(8, 4, GpuFormat::R32Float, 3),
                                        back, GpuTextureHandle{}};
    for (const GpuTextureHandle& texture : refused) EXPECT_FALSE(chain->ShowAtNextPresent(texture));
    EXPECT_TRUE(GfxTest_ComparePixels(
        "untouched", GfxTest_ReadTexture(*m_device, back), 8, 4,
        [&](uint32_t x, uint32_t y) { return before[y * 8 + x]; }, 0));

    const GpuTextureHandle fitting = make(8, 4, GpuFormat::R8G8B8A8Unorm, 5);
    // Acceptance and display are separate steps: the texture is named here and the following
    // present shows it. It therefore has to stay alive until then, and the pixels are compared
    // after the present.
    EXPECT_TRUE(chain->ShowAtNextPresent(fitting));
    EXPECT_EQ(chain->Present(0, 0), kGpuOk);
    const std::vector<Rgba> source = GfxTest_ReadTexture(*m_device, fitting);
    EXPECT_TRUE(GfxTest_ComparePixels(
        "shown", GfxTest_ReadTexture(*m_device, back), 8, 4, [&](uint32_t x, uint32_t y) { return source[y * 8 + x]; },
        0));
    // A shown texture released before the present leaves the present to the back buffer as it is.
    const GpuTextureHandle released = make(8, 4, GpuFormat::R8G8B8A8Unorm, 9);
    EXPECT_TRUE(chain->ShowAtNextPresent(released));
    // The release falls between acceptance and the present, so the present has to check again that
    // the texture exists. It still succeeds, and the back buffer keeps the pixels of the texture
    // shown before.
    m_device->Release(released);
    EXPECT_EQ(chain->Present(0, 0), kGpuOk);
    EXPECT_TRUE(GfxTest_ComparePixels(
        "kept", GfxTest_ReadTexture(*m_device, back), 8, 4, [&](uint32_t x, uint32_t y) { return source[y * 8 + x]; },
        0));
}
