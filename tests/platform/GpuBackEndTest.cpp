// The device back ends that need no GL: the table they are picked from, the null device and the
// recording device over it.
#include "platform/Gpu.h"
#include "platform/GpuRecording.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A log handler gets the text and no context pointer, so what it catches has to live in a global.
// Nothing empties it between tests: one that compares it clears it first.
std::string s_logged;

// Appends instead of replacing, so a second, unexpected message would show up in an exact
// comparison.
void CaptureLog(const char* text)
{
    s_logged += text;
}

class GpuBackEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hooks and the recording belong to the process, not to a device. Without this reset,
        // a forced failure or recorded calls from an earlier test would change what the next one
        // sees.
        Gpu_TestHooks() = GpuTestHooks{};
        Gpu_Recording().Clear();
    }
    void TearDown() override
    {
        Gpu_TestHooks() = GpuTestHooks{};
        Gpu_Recording().Clear();
        // Leaves no CaptureLog behind to go on filling s_logged during later tests.
        Gpu_SetLogHandler(nullptr);
    }

    // Makes a device on the named back end with the Hardware driver type and no list of feature
    // levels. The check is an EXPECT because an ASSERT cannot be used in a function that returns a
    // value.
    std::unique_ptr<IGpuDevice> Make(const char* backEnd)
    {
        std::unique_ptr<IGpuDevice> device;
        EXPECT_EQ(Gpu_CreateDevice(backEnd, nullptr, GpuDriverType::Hardware, nullptr, 0, &device, nullptr), kGpuOk);
        return device;
    }
};

// A buffer of default usage holding bytes from its creation.
GpuBufferHandle MakeBuffer(IGpuDevice& device, const void* bytes, uint32_t size, uint32_t bindFlags)
{
    GpuBufferDesc desc;
    desc.byteWidth = size;
    desc.bindFlags = bindFlags;
    GpuSubresourceData initial{bytes, 0};
    GpuBufferHandle buffer;
    EXPECT_EQ(device.CreateBuffer(desc, &initial, &buffer), kGpuOk);
    return buffer;
}

} // namespace

TEST_F(GpuBackEndTest, PickedByNameWithTheNullDeviceBehindAnUnknownOne)
{
    uint32_t count = 0;
    const GpuBackEnd* backEnds = Gpu_BackEnds(&count);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < count; ++i) names.push_back(backEnds[i].name);
    // The whole list is compared, so a back end added, renamed or moved in the table has to be
    // changed here too.
    EXPECT_EQ(names, (std::vector<std::string>{"gl", "record", "null"}));
    // No name and an empty name both choose the default, which is also the first entry of the
    // table.
    EXPECT_STREQ(Gpu_FindBackEnd(nullptr).name, "gl");
    EXPECT_STREQ(Gpu_FindBackEnd("").name, "gl");
    EXPECT_STREQ(Gpu_FindBackEnd("record").name, "record");
    // Emptied just before the handler goes in, so that the comparison below covers the message of
    // one lookup alone.
    s_logged.clear();
    Gpu_SetLogHandler(CaptureLog);
    // An unknown name still yields a usable entry, never a null pointer, and the fallback is told
    // only through the log.
    EXPECT_STREQ(Gpu_FindBackEnd("vulkan").name, "null");
    EXPECT_EQ(s_logged, "No graphics back end is called \"vulkan\"; using the null device\n");
}

TEST_F(GpuBackEndTest, NoHardwareDriverMeansNoHardwareDeviceOnAnyBackEnd)
{
    // Stays set for the whole loop. The Warp device is made while the hook is still on, which
    // shows that it stops the Hardware driver type and not device creation as such.
    Gpu_TestHooks().failHardwareDevice = true;
    for (const char* backEnd : {"record", "null"}) {
        SCOPED_TRACE(backEnd);
        std::unique_ptr<IGpuDevice> device;
        EXPECT_EQ(Gpu_CreateDevice(backEnd, nullptr, GpuDriverType::Hardware, nullptr, 0, &device, nullptr),
                  kGpuErrorUnsupported);
        GpuFeatureLevel level = 0;
        const GpuFeatureLevel levels[] = {0xB100, 0xB000};
        EXPECT_EQ(Gpu_CreateDevice(backEnd, nullptr, GpuDriverType::Warp, levels, 2, &device, &level), kGpuOk);
        EXPECT_EQ(level, 0xB100u) << "every level is supported, so the first is chosen";
    }
}

TEST_F(GpuBackEndTest, NullDeviceRefusesWhatTheInterfaceRefuses)
{
    std::unique_ptr<IGpuDevice> device = Make("null");
    GpuBufferDesc constant;
    // 24 is 16 + 8, so it is not a multiple of 16; the nearest sizes that are would be 16 and 32.
    constant.byteWidth = 24;
    constant.bindFlags = kGpuBindConstantBuffer;
    GpuBufferDesc immutable;
    immutable.byteWidth = 16;
    immutable.usage = GpuUsage::Immutable;
    GpuTexture2DDesc unknownFormat;
    // A real size is given so that the unknown format is what gets refused; the texture after it
    // is left wholly at its defaults.
    unknownFormat.width = unknownFormat.height = 4;
    unknownFormat.format = GpuFormat::Unknown;
    GpuTexture2DDesc empty;
    GpuBufferHandle buffer;
    GpuTextureHandle texture;
    EXPECT_EQ(device->CreateBuffer(GpuBufferDesc{}, nullptr, &buffer), kGpuErrorInvalidArg) << "an empty buffer";
    EXPECT_EQ(device->CreateBuffer(constant, nullptr, &buffer), kGpuErrorInvalidArg)
        << "constant buffers are 16-byte multiples";
    EXPECT_EQ(device->CreateBuffer(immutable, nullptr, &buffer), kGpuErrorInvalidArg)
        << "an immutable buffer without contents";
    EXPECT_EQ(device->CreateTexture2D(unknownFormat, nullptr, &texture), kGpuErrorInvalidArg);
    EXPECT_EQ(device->CreateTexture2D(empty, nullptr, &texture), kGpuErrorInvalidArg);
    GpuVertexShaderHandle shader;
    EXPECT_EQ(device->CreateVertexShader(nullptr, 0, &shader), kGpuErrorInvalidArg);

    // A view needs its binding, and a released texture or another device's is refused.
    GpuTexture2DDesc sampled;
    sampled.width = sampled.height = 4;
    sampled.bindFlags = kGpuBindShaderResource;
    // Zero asks for every level down to 1 x 1. From 4 x 4 that is 4, 2 and 1, so the description
    // read back says 3, not the 0 that was passed in.
    sampled.mipLevels = 0;
    ASSERT_EQ(device->CreateTexture2D(sampled, nullptr, &texture), kGpuOk);
    GpuTexture2DDesc made;
    ASSERT_EQ(device->GetTextureDesc(texture, &made), kGpuOk);
    EXPECT_EQ(made.mipLevels, 3u) << "a full chain from 4 x 4";
    GpuRenderTargetViewHandle target;
    // The texture was bound as a shader resource only, so it cannot become a render target.
    EXPECT_EQ(device->CreateRenderTargetView(texture, &target), kGpuErrorInvalidArg);
    std::unique_ptr<IGpuDevice> other = Make("null");
    GpuShaderResourceViewHandle view;
    // The binding would allow this kind of view, which leaves the foreign device as the reason for
    // refusal. A handle means something only to the device that made it, even between two null
    // devices.
    EXPECT_EQ(other->CreateShaderResourceView(texture, &view), kGpuErrorInvalidArg);
    device->Release(texture);
    EXPECT_EQ(device->GetTextureDesc(texture, &made), kGpuErrorInvalidArg);
    // A second release of the same handle must be put up with. It gives no result to check, so the
    // test only has to get past it.
    device->Release(texture);
}

TEST_F(GpuBackEndTest, NullBuffersKeepWhatIsWrittenAndDiscardToZeros)
{
    std::unique_ptr<IGpuDevice> device = Make("null");
    IGpuContext& context = device->GetImmediateContext();
    GpuBufferDesc desc;
    desc.byteWidth = 8;
    desc.usage = GpuUsage::Dynamic;
    desc.cpuAccessFlags = kGpuCpuAccessWrite;
    GpuBufferHandle buffer;
    ASSERT_EQ(device->CreateBuffer(desc, nullptr, &buffer), kGpuOk);
    GpuMappedSubresource mapped;
    ASSERT_EQ(context.Map(buffer, GpuMap::WriteDiscard, &mapped), kGpuOk);
    // A buffer counts as a single row, so its pitch is the full byteWidth.
    EXPECT_EQ(mapped.rowPitch, 8u);
    std::memset(mapped.data, 0xAB, 8);
    // The refused call leaves the first mapping in place, and the one Unmap below ends it.
    EXPECT_EQ(context.Map(buffer, GpuMap::WriteDiscard, &mapped), kGpuErrorInvalidArg) << "already mapped";
    context.Unmap(buffer);
    const uint8_t upload[2] = {1, 2};
    GpuBox box;
    // The right edge is exclusive: 2 to 4 covers bytes 2 and 3, just the two bytes of upload. The
    // other edges keep their defaults.
    box.left = 2;
    box.right = 4;
    context.UpdateSubresource(buffer, &box, upload);
    // The buffer has no CPU read access, so its contents are looked at through a write mapping.
    // WriteNoOverwrite is the one that keeps them; WriteDiscard would wipe the bytes to be
    // compared.
    ASSERT_EQ(context.Map(buffer, GpuMap::WriteNoOverwrite, &mapped), kGpuOk);
    const uint8_t kept[8] = {0xAB, 0xAB, 1, 2, 0xAB, 0xAB, 0xAB, 0xAB};
    EXPECT_EQ(std::memcmp(mapped.data, kept, 8), 0);
    context.Unmap(buffer);
    // Discarding clears all eight bytes, the uploaded pair as well as the 0xAB ones.
    ASSERT_EQ(context.Map(buffer, GpuMap::WriteDiscard, &mapped), kGpuOk);
    const uint8_t zeros[8] = {};
    EXPECT_EQ(std::memcmp(mapped.data, zeros, 8), 0);
    context.Unmap(buffer);
    // Comes after Unmap, so that the refusal is due to the missing read access and not to a
    // mapping still open.
    EXPECT_EQ(context.Map(buffer, GpuMap::Read, &mapped), kGpuErrorInvalidArg) << "no CPU read access";
}

TEST_F(GpuBackEndTest, NullSwapChainFollowsTheRulesOfTheBackBuffer)
{
    std::unique_ptr<IGpuDevice> device = Make("null");
    GpuSwapChainDesc desc;
    desc.width = 32;
    desc.height = 16;
    std::unique_ptr<IGpuSwapChain> swapChain;
    ASSERT_EQ(device->CreateSwapChain(desc, &swapChain), kGpuOk);
    GpuTextureHandle backBuffer;
    ASSERT_EQ(swapChain->GetBuffer(0, &backBuffer), kGpuOk);
    GpuRenderTargetViewHandle view;
    ASSERT_EQ(device->CreateRenderTargetView(backBuffer, &view), kGpuOk);
    // Refused because of the view, not the arguments: the same call succeeds once the view is
    // released. The texture handle from GetBuffer does not stand in the way.
    EXPECT_EQ(swapChain->ResizeBuffers(1, 8, 4, GpuFormat::Unknown, 0), kGpuErrorInvalidCall)
        << "while a view is alive";
    device->Release(view);
    ASSERT_EQ(swapChain->ResizeBuffers(1, 8, 4, GpuFormat::Unknown, 0), kGpuOk);
    // Fetched again, since the resize replaces what the earlier handle stood for. The resize was
    // given an Unknown format, yet the new back buffer has a real one.
    ASSERT_EQ(swapChain->GetBuffer(0, &backBuffer), kGpuOk);
    GpuTexture2DDesc made;
    ASSERT_EQ(device->GetTextureDesc(backBuffer, &made), kGpuOk);
    EXPECT_EQ(made.width, 8u);
    EXPECT_EQ(made.format, GpuFormat::B8G8R8A8Unorm);
    std::unique_ptr<IGpuOutput> output;
    EXPECT_EQ(swapChain->GetContainingOutput(&output), kGpuErrorNotFound) << "nothing is shown";

    EXPECT_EQ(swapChain->Present(1, 0), kGpuOk);
    // Set once, after a present that succeeds, yet both presents that follow fail: losing the
    // device is a lasting state, which GetDeviceRemovedReason reports too.
    Gpu_TestHooks().nextPresentResult = kGpuErrorDeviceRemoved;
    EXPECT_EQ(swapChain->Present(1, 0), kGpuErrorDeviceRemoved);
    EXPECT_EQ(swapChain->Present(1, 0), kGpuErrorDeviceRemoved) << "the device stays lost";
    EXPECT_EQ(device->GetDeviceRemovedReason(), kGpuErrorDeviceRemoved);
}

TEST_F(GpuBackEndTest, RecordingKeepsEveryCallWithItsArgumentsAndTheVerticesADrawReads)
{
    std::unique_ptr<IGpuDevice> device = Make("record");
    IGpuContext& context = device->GetImmediateContext();
    // Each vertex is four equal bytes, so the recorded data shows at a glance which vertices were
    // read.
    const uint8_t vertices[4][4] = {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}};
    GpuBufferDesc desc;
    desc.byteWidth = sizeof vertices;
    desc.bindFlags = kGpuBindVertexBuffer;
    GpuSubresourceData initial{vertices, 0};
    GpuBufferHandle buffer;
    ASSERT_EQ(device->CreateBuffer(desc, &initial, &buffer), kGpuOk);
    const uint8_t patch[4] = {9, 9, 9, 9};
    GpuBox box;
    // Bytes 8 to 11 are the third vertex, so the patch replaces exactly one.
    box.left = 8;
    box.right = 12;
    context.UpdateSubresource(buffer, &box, patch);
    uint32_t stride = 4, offset = 4;
    context.IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
    context.IASetPrimitiveTopology(GpuTopology::LineList);
    context.Draw(2, 1);
    // Buffer and device are both gone before anything is checked: the recording outlives them and
    // holds its own copy of the bytes. Their releases are recorded as calls as well.
    device->Release(buffer);
    device.reset();

    // Handles are written as a kind and a running number and enums as plain numbers, so the texts
    // can be compared whole. CreateDevice is call 0, which puts the buffer's creation at 1, the
    // update at 2 and the draw at 5.
    EXPECT_EQ(Gpu_Recording().Texts(), (std::vector<std::string>{
                                           "CreateDevice(driver=1, levels=0) -> ok",
                                           "CreateBuffer(byteWidth=16 usage=0 bind=0x1 cpu=0x0 initial) -> buffer#1",
                                           "UpdateSubresource(buffer#1, 8,0,0..12,0,1)",
                                           "IASetVertexBuffers(0, 1, buffer#1 stride=4 offset=4)",
                                           "IASetPrimitiveTopology(2)",
                                           "Draw(2, 1)",
                                           "Release(buffer#1)",
                                           "Device.Release()",
                                       }));
    const std::vector<GpuRecordedCall>& calls = Gpu_Recording().Calls();
    // Still the bytes given at creation, although the buffer was patched later: a call's data is
    // fixed when the call is made.
    EXPECT_EQ(calls[1].data, std::vector<uint8_t>(&vertices[0][0], &vertices[0][0] + 16));
    EXPECT_EQ(calls[2].data, std::vector<uint8_t>(patch, patch + 4));
    // Vertices 1 and 2 past the 4-byte offset: bytes 8 to 15, the patched third and the fourth.
    EXPECT_EQ(calls[5].data, (std::vector<uint8_t>{9, 9, 9, 9, 4, 4, 4, 4}));
}

TEST_F(GpuBackEndTest, RecordingCarriesTheVerticesAnIndexedDrawNamesInIndexOrder)
{
    std::unique_ptr<IGpuDevice> device = Make("record");
    IGpuContext& context = device->GetImmediateContext();
    const uint8_t vertices[4][4] = {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}};
    const GpuBufferHandle buffer = MakeBuffer(*device, vertices, sizeof vertices, kGpuBindVertexBuffer);
    // The leading 7 is there to be skipped by the 2-byte offset. Were the offset ignored, it would
    // name a vertex beyond the four in the buffer.
    const uint16_t indices[4] = {7, 0, 2, 1};
    const GpuBufferHandle indexBuffer = MakeBuffer(*device, indices, sizeof indices, kGpuBindIndexBuffer);
    uint32_t stride = 4, offset = 0;
    context.IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
    context.IASetIndexBuffer(indexBuffer, GpuFormat::R16Uint, 2);
    context.DrawIndexed(3, 0, 1);

    const std::vector<std::string> texts = Gpu_Recording().Texts();
    // Guards the subtraction below, which would wrap around on an unsigned size less than 2.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], "IASetIndexBuffer(buffer#2, 57, 2)");
    EXPECT_EQ(texts.back(), "DrawIndexed(3, 0, 1)");
    // Indices 0, 2 and 1 (past the 2-byte offset) from vertex 1: the second, fourth and third.
    EXPECT_EQ(Gpu_Recording().Calls().back().data, (std::vector<uint8_t>{2, 2, 2, 2, 4, 4, 4, 4, 3, 3, 3, 3}));
    GpuBufferDesc mappable;
    // The size and binding of the index buffer accepted above; only the usage and the CPU access
    // differ.
    mappable.byteWidth = sizeof indices;
    mappable.usage = GpuUsage::Dynamic;
    mappable.bindFlags = kGpuBindIndexBuffer;
    mappable.cpuAccessFlags = kGpuCpuAccessWrite;
    GpuBufferHandle refused;
    EXPECT_EQ(device->CreateBuffer(mappable, nullptr, &refused), kGpuErrorInvalidArg)
        << "an index buffer takes no CPU access";
}
