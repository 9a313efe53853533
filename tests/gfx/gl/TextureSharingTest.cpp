// The GL device's waiting clears and shared texels: what the driver is handed, and that every
// texture still reads as if each clear and copy had been made at once.
#include "GfxTestSupport.h"

#include <cstring>

namespace {

// The packed form of the same red as kRedPixel, with red in the low byte.
constexpr uint32_t kRed = 0xFF0000FF;
constexpr Rgba kRedPixel{255, 0, 0, 255};
constexpr Rgba kGreenPixel{0, 255, 0, 255};
constexpr Rgba kWhitePixel{255, 255, 255, 255};

// The left half of the clip rectangle at depth 0.5, as two clockwise triangles.
const std::vector<float> kLeftHalf = {-1, 1, 0.5f, 0, 1, 0.5f, -1, -1, 0.5f, 0, 1, 0.5f, 0, -1, 0.5f, -1, -1, 0.5f};

// Texels that all differ, so a copy of the wrong picture shows.
Rgba Seeded(uint32_t x, uint32_t y)
{
    // Texel 2, 1 is 50, 70, 21. For the 8 by 4 textures used here the values stay at 150 or below,
    // so none wraps round in its byte.
    return Rgba{uint8_t(10 + x * 20), uint8_t(30 + y * 40), uint8_t(7 * (x + y)), 255};
}

// Watches the device through the counters of Gpu_DriverWork, which tell how many clears and texel
// copies were really handed to the driver, and checks the pixels beside them. The work may be put
// off or saved, but the pictures must not show it.
class TextureSharing : public GpuDeviceFixture {
protected:
    static constexpr uint32_t kW = 8, kH = 4;

    void SetUp() override
    {
        GpuDeviceFixture::SetUp();
        MakeTarget(kW, kH);
        UseColourShader();
    }

    // A render target of the fixture's size filled with the seeded texels, and its view.
    GpuTextureHandle MakeSeeded(GpuRenderTargetViewHandle* view)
    {
        std::vector<uint8_t> texels(kW * kH * 4);
        for (uint32_t y = 0; y < kH; ++y)
            for (uint32_t x = 0; x < kW; ++x) {
                const Rgba texel = Seeded(x, y);
                std::memcpy(&texels[(y * kW + x) * 4], &texel, 4);
            }
        GpuTexture2DDesc desc;
        desc.width = kW;
        desc.height = kH;
        // Both uses are needed: the texture is cleared and drawn into as a target, and sampled
        // through a shader view.
        desc.bindFlags = kGpuBindRenderTarget | kGpuBindShaderResource;
        GpuSubresourceData initial{texels.data(), kW * 4};
        GpuTextureHandle texture;
        // The ASSERT macros return without a value and cannot be used in a function that returns a
        // handle, so failures are only recorded here. The caller releases the texture and the
        // view.
        EXPECT_EQ(m_device->CreateTexture2D(desc, &initial, &texture), kGpuOk);
        EXPECT_EQ(m_device->CreateRenderTargetView(texture, view), kGpuOk);
        return texture;
    }

    void DrawRedLeftHalfInto(GpuRenderTargetViewHandle view)
    {
        // The view stays bound as the target after the draw.
        m_context->OMSetRenderTargets(1, &view, {});
        DrawColour(GpuTopology::TriangleList, kLeftHalf, std::vector<uint32_t>(6, kRed));
    }
};

} // namespace

// A copy of a whole texture makes both sides share one set of texels until one of them is written.
// Each case writes to one side, counts the copies this costs, and then checks that the other side
// has kept the picture.
TEST_F(TextureSharing, AWholeCopyHandsTheDriverNoTexelsAndEachSideKeepsItsOwnPictureOnceWritten)
{
    enum class Write { DrawLeftHalf, Clear, UpdateTopRow, UpdateWhole, Release };
    struct Case {
        const char* name;
        bool intoSource; // the write goes into the copied texture, else into the copy
        Write write;
        uint64_t texelCopies; // handed to the driver by the write
    };
    // A write that leaves some old texels in place costs one copy, because the shared texels must
    // first be duplicated. A clear, a whole update or a release needs none of the old texels and
    // costs nothing.
    const Case cases[] = {
        {"the source drawn into", true, Write::DrawLeftHalf, 1},
        {"the copy drawn into", false, Write::DrawLeftHalf, 1},
        {"the source cleared", true, Write::Clear, 0},
        {"the copy cleared", false, Write::Clear, 0},
        {"a row of the source written", true, Write::UpdateTopRow, 1},
        {"the whole copy written", false, Write::UpdateWhole, 0},
        {"the source released", true, Write::Release, 0},
    };
    const float green[4] = {0, 1, 0, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GpuRenderTargetViewHandle sourceView, copyView;
        GpuTextureHandle source = MakeSeeded(&sourceView);
        // Starts with the same texels as the source, so the black clear below is what makes a
        // missing copy visible.
        GpuTextureHandle copy = MakeSeeded(&copyView);
        const float black[4] = {0, 0, 0, 1};
        const GpuDriverWork before = Gpu_DriverWork();
        m_context->ClearRenderTargetView(copyView, black);
        // A null box stands for the whole source, which is what allows sharing. It also replaces
        // every texel of the copy, so the black clear still waiting there is dropped.
        m_context->CopySubresourceRegion(copy, 0, 0, 0, source, 0, nullptr);
        EXPECT_EQ(Gpu_DriverWork().texelCopies, before.texelCopies) << "the copy shares the source's texels";
        EXPECT_EQ(Gpu_DriverWork().clears, before.clears) << "the copy's clear is overwritten before it is given";
        EXPECT_TRUE(GfxTest_ComparePixels("shared", GfxTest_ReadTexture(*m_device, copy), kW, kH, Seeded, 0));

        const GpuTextureHandle written = c.intoSource ? source : copy;
        const GpuRenderTargetViewHandle writtenView = c.intoSource ? sourceView : copyView;
        // Noted again here, so that the number checked below belongs to the write alone.
        const uint64_t copiesBefore = Gpu_DriverWork().texelCopies;
        std::vector<uint8_t> white(kW * kH * 4, 0xFF);
        // Stays null for the release, after which there is no written texture left to read.
        Rgba (*expected)(uint32_t, uint32_t) = nullptr;
        switch (c.write) {
        case Write::DrawLeftHalf:
            DrawRedLeftHalfInto(writtenView);
            expected = [](uint32_t x, uint32_t y) { return x < kW / 2 ? kRedPixel : Seeded(x, y); };
            break;
        case Write::Clear:
            m_context->ClearRenderTargetView(writtenView, green);
            expected = [](uint32_t, uint32_t) { return kGreenPixel; };
            break;
        case Write::UpdateTopRow: {
            GpuBox row;
            // Right and bottom are exclusive, so this box is row 0 alone. The other three rows
            // must survive, which is why this update costs a copy.
            row.right = kW;
            row.bottom = 1;
            m_context->UpdateSubresource(written, 0, &row, white.data(), kW * 4);
            expected = [](uint32_t x, uint32_t y) { return y == 0 ? kWhitePixel : Seeded(x, y); };
            break;
        }
        case Write::UpdateWhole:
            m_context->UpdateSubresource(written, 0, nullptr, white.data(), kW * 4);
            expected = [](uint32_t, uint32_t) { return kWhitePixel; };
            break;
        case Write::Release:
            // The copy still uses the source's texels at this point, so releasing the source must
            // not take them away.
            m_device->Release(writtenView);
            m_device->Release(written);
            break;
        }
        EXPECT_EQ(Gpu_DriverWork().texelCopies - copiesBefore, c.texelCopies);
        if (expected) {
            EXPECT_TRUE(GfxTest_ComparePixels("written", GfxTest_ReadTexture(*m_device, written), kW, kH, expected, 0));
        }
        // The side that was not written must still show the seeded texels, whichever side had them
        // first.
        const GpuTextureHandle other = c.intoSource ? copy : source;
        EXPECT_TRUE(GfxTest_ComparePixels("kept", GfxTest_ReadTexture(*m_device, other), kW, kH, Seeded, 0));
        // The kept side is drawn into as well and still holds its own picture with the write's.
        DrawRedLeftHalfInto(c.intoSource ? copyView : sourceView);
        EXPECT_TRUE(GfxTest_ComparePixels(
            "kept then drawn", GfxTest_ReadTexture(*m_device, other), kW, kH,
            [](uint32_t x, uint32_t y) { return x < kW / 2 ? kRedPixel : Seeded(x, y); }, 0));
        if (expected) {
            EXPECT_TRUE(
                GfxTest_ComparePixels("written, after", GfxTest_ReadTexture(*m_device, written), kW, kH, expected, 0));
        }
        for (GpuTextureHandle texture : {source, copy}) m_device->Release(texture);
        for (GpuRenderTargetViewHandle view : {sourceView, copyView}) m_device->Release(view);
    }
}

// A clear is held back until something depends on its result. Each case clears twice and then uses
// the texture in one way; the driver must get one clear, the green one.
TEST_F(TextureSharing, AClearReachesTheDriverOnlyWhenTheTargetIsDrawnIntoOrRead)
{
    enum class Use { Draw, Read, CopyPart, Sample };
    struct Case {
        const char* name;
        Use use;
    };
    const Case cases[] = {
        {"drawn into", Use::Draw},
        {"read back", Use::Read},
        {"copied from in part", Use::CopyPart},
        {"sampled by a draw", Use::Sample},
    };
    const float red[4] = {1, 0, 0, 1};
    const float green[4] = {0, 1, 0, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GpuRenderTargetViewHandle view;
        GpuTextureHandle texture = MakeSeeded(&view);
        const GpuDriverWork before = Gpu_DriverWork();
        m_context->ClearRenderTargetView(view, red);
        // Replaces the red clear that is still waiting, so red outside the drawn half would mean
        // that the wrong clear was kept.
        m_context->ClearRenderTargetView(view, green);
        EXPECT_EQ(Gpu_DriverWork().clears, before.clears) << "no clear is given before the target is used";
        std::vector<Rgba> seen;
        // The uses that leave the texture as it is expect green throughout; only the draw replaces
        // this.
        Rgba (*expected)(uint32_t, uint32_t) = [](uint32_t, uint32_t) { return kGreenPixel; };
        switch (c.use) {
        case Use::Draw:
            DrawRedLeftHalfInto(view);
            seen = GfxTest_ReadTexture(*m_device, texture);
            // The waiting clear has to be given before the draw. Given after it, the clear would
            // wipe out the red half.
            expected = [](uint32_t x, uint32_t) { return x < kW / 2 ? kRedPixel : kGreenPixel; };
            break;
        case Use::Read:
            seen = GfxTest_ReadTexture(*m_device, texture);
            break;
        case Use::CopyPart: {
            GpuBox box;
            box.right = kW;
            // Leaves out the last row, so the source cannot just be shared and its clear must be
            // carried out first.
            box.bottom = kH - 1;
            m_context->OMSetRenderTargets(1, &m_targetView, {});
            // Rows 0 to 2 of the texture land in rows 1 to 3 of the fixture's target.
            m_context->CopySubresourceRegion(m_target, 0, 0, 1, texture, 0, &box);
            seen = ReadTarget();
            // Drops the 8 pixels of the untouched row and leaves 24. The next line fills up to 32
            // with the expected green, so that the comparison gets a full picture.
            seen.erase(seen.begin(), seen.begin() + kW); // the first row was not copied into
            seen.resize(size_t(kW) * kH, kGreenPixel);
            break;
        }
        case Use::Sample: {
            // The texture drawn over the fixture's target, texel for texel.
            GpuVertexShaderHandle vs;
            GpuPixelShaderHandle ps;
            ASSERT_EQ(m_device->CreateVertexShader(kTexturedVertex, std::strlen(kTexturedVertex), &vs), kGpuOk);
            ASSERT_EQ(m_device->CreatePixelShader(kTexturedPixel, std::strlen(kTexturedPixel), &ps), kGpuOk);
            const GpuInputElementDesc elements[] = {{"POSITION", 0, GpuFormat::R32G32B32Float, 0, 0},
                                                    {"TEXCOORD", 0, GpuFormat::R32G32Float, 0, 12}};
            GpuInputLayoutHandle layout;
            ASSERT_EQ(m_device->CreateInputLayout(elements, 2, kTexturedVertex, std::strlen(kTexturedVertex), &layout),
                      kGpuOk);
            // Five floats per vertex: a position, then a texture coordinate. The four corners run
            // in strip order and cover the whole target, with v at 0 along the top edge.
            const float vertices[] = {-1, 1, 0.5f, 0, 0, 1, 1, 0.5f, 1, 0, -1, -1, 0.5f, 0, 1, 1, -1, 0.5f, 1, 1};
            GpuBufferDesc bufferDesc;
            bufferDesc.byteWidth = sizeof vertices;
            bufferDesc.bindFlags = kGpuBindVertexBuffer;
            GpuSubresourceData data{vertices, 0};
            GpuBufferHandle buffer;
            ASSERT_EQ(m_device->CreateBuffer(bufferDesc, &data, &buffer), kGpuOk);
            GpuShaderResourceViewHandle shaderView;
            ASSERT_EQ(m_device->CreateShaderResourceView(texture, &shaderView), kGpuOk);
            m_context->OMSetRenderTargets(1, &m_targetView, {});
            // 20 bytes is five floats; the coordinate starts at byte 12, after the three of the
            // position, as the layout above says.
            uint32_t stride = 20, offset = 0;
            m_context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
            m_context->IASetInputLayout(layout);
            m_context->IASetPrimitiveTopology(GpuTopology::TriangleStrip);
            m_context->VSSetShader(vs);
            m_context->PSSetShader(ps);
            // Binding the cleared texture for sampling and drawing with it is the use under test,
            // while the draw itself goes into a different target.
            m_context->PSSetShaderResources(0, 1, &shaderView);
            m_context->Draw(4, 0);
            seen = ReadTarget();
            // An empty handle takes the view out of its slot before the view is released.
            GpuShaderResourceViewHandle none;
            m_context->PSSetShaderResources(0, 1, &none);
            m_device->Release(shaderView);
            m_device->Release(buffer);
            m_device->Release(layout);
            m_device->Release(vs);
            m_device->Release(ps);
            // The next user of DrawColour needs the fixture's own shaders and layout again.
            UseColourShader();
            break;
        }
        }
        EXPECT_EQ(Gpu_DriverWork().clears - before.clears, 1u) << "the last clear, once";
        EXPECT_TRUE(GfxTest_ComparePixels("used", seen, kW, kH, expected, 0));
        m_device->Release(view);
        m_device->Release(texture);
    }
}

// Depth clears wait as colour clears do. The quad's depth of 0.5 lies between the two clear
// values, so whether it appears tells which depth clear was in force.
TEST_F(TextureSharing, ADepthClearWaitsAndStillHoldsBackADrawBehindIt)
{
    GpuTexture2DDesc desc;
    desc.width = kW;
    desc.height = kH;
    desc.format = GpuFormat::D24UnormS8Uint;
    desc.bindFlags = kGpuBindDepthStencil;
    ASSERT_EQ(m_device->CreateTexture2D(desc, nullptr, &m_depth), kGpuOk);
    ASSERT_EQ(m_device->CreateDepthStencilView(m_depth, &m_depthView), kGpuOk);
    GpuDepthStencilDesc depthDesc;
    depthDesc.depthEnable = true;
    // A pixel passes only if it is nearer than the stored depth: 0.5 would pass against 1.0 but
    // fails against 0.25.
    depthDesc.depthFunc = GpuComparison::Less;
    GpuDepthStencilStateHandle state;
    ASSERT_EQ(m_device->CreateDepthStencilState(depthDesc, &state), kGpuOk);
    m_context->OMSetDepthStencilState(state, 0);
    m_context->OMSetRenderTargets(1, &m_targetView, m_depthView);
    const float black[4] = {0, 0, 0, 1};
    const GpuDriverWork before = Gpu_DriverWork();
    m_context->ClearRenderTargetView(m_targetView, black);
    m_context->ClearDepthStencilView(m_depthView, kGpuClearDepth | kGpuClearStencil, 1.0f, 0);
    // Takes over the depth of the clear before it but not the stencil, so the two have to be
    // joined into one. That leaves one colour clear and one depth clear for the driver, 2 in all.
    m_context->ClearDepthStencilView(m_depthView, kGpuClearDepth, 0.25f, 0);
    EXPECT_EQ(Gpu_DriverWork().clears, before.clears);
    // At depth 0.5 the quad is behind the cleared 0.25 and is not drawn.
    DrawColour(GpuTopology::TriangleList, kLeftHalf, std::vector<uint32_t>(6, kRed));
    EXPECT_EQ(Gpu_DriverWork().clears - before.clears, 2u) << "the colour and the depth clear, each once";
    // Black everywhere: any red would mean that the draw was tested against the earlier 1.0 or
    // came before the depth clear.
    EXPECT_TRUE(GfxTest_ComparePixels("behind", ReadTarget(), kW, kH, [](uint32_t, uint32_t) {
        return Rgba{0, 0, 0, 255};
    }));
    // The state is unbound before its handle is released.
    m_context->OMSetDepthStencilState({}, 0);
    m_device->Release(state);
}
