#include "GfxTestSupport.h"

#include "core/MemoryManager.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/RenderTarget.h"
#include "gfx/Surface.h"
#include "gfx/Texture.h"
#include "gfx/VertexBatch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

extern const char kTexturedVertex[] = R"(#version 330
layout(location = 0) in vec3 in_Position;
layout(location = 4) in vec2 in_TexCoord;
out vec2 v_TexCoord;
void main() { gl_Position = vec4(in_Position, 1.0); v_TexCoord = in_TexCoord; }
)";

extern const char kTexturedPixel[] = R"(#version 330
#extension GL_ARB_shading_language_420pack : require
layout(binding = 0) uniform sampler2D tex;
in vec2 v_TexCoord;
out vec4 o_Colour;
void main() { o_Colour = texture(tex, v_TexCoord); }
)";

// The GL tests' processes keep no record of the thread-local blocks of the libraries the driver
// loads. This compiler's sanitizer works out such a block's bounds by a guess: one that lies 16
// bytes past a page's start it takes for a block behind an older C library's header, and it reads
// the bounds from the 16 bytes before it. The driver's block lands there by chance (after some
// orders of tests, more often on a loaded machine), and the leak check at the process's end then
// scans from near address 0 and its tracer crashes ("Tracer caught signal 11" after a line
// "DTLS 13 at 0x000000000e7f-0x001800001f81" with LSAN_OPTIONS=log_threads=1), failing a binary
// whose tests had all passed. Without the record the blocks are heap blocks like any other, and
// the check finds no leak in any GL test binary. ASAN_OPTIONS still has the last word.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

namespace {

// llvmpipe also starts a rasteriser and a compute thread for each processor, alive when the
// process ends, where the leak check stops and scans each one and the driver's exit handler
// joins them. The tests' pictures are small: the driver draws them on the thread that asks, so
// the main thread is the only one left at the end (a GL window test under a loaded ctest run once
// passed and then never ended). Set before main, so that the windows the runner opens in these
// processes draw the same way; a value in the environment is kept.
[[maybe_unused]] const bool s_driverThreadsOff = [] {
    setenv("LP_NUM_THREADS", "0", 0);
    return true;
}();

const char kColourVertex[] = R"(#version 330
layout(location = 0) in vec3 in_Position;
layout(location = 2) in vec4 in_Colour;
out vec4 v_Colour;
void main() { gl_Position = vec4(in_Position, 1.0); v_Colour = in_Colour; }
)";

const char kColourPixel[] = R"(#version 330
in vec4 v_Colour;
out vec4 o_Colour;
void main() { o_Colour = v_Colour; }
)";

void WritePpm(const std::string& path, const std::vector<Rgba>& pixels, uint32_t width, uint32_t height)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    std::fprintf(file, "P6\n%u %u\n255\n", width, height);
    for (const Rgba& p : pixels) {
        const uint8_t rgb[3] = {p.r, p.g, p.b};
        std::fwrite(rgb, 1, 3, file);
    }
    std::fclose(file);
}

bool Within(Rgba a, Rgba b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

std::string Text(Rgba c)
{
    char text[48];
    std::snprintf(text, sizeof text, "(%d, %d, %d, %d)", c.r, c.g, c.b, c.a);
    return text;
}

} // namespace

IWindow& GfxTest_Window()
{
    // Kept to the end of the process: closing the video driver unloads Mesa, whose last
    // allocations the leak checker could then neither reach nor name.
    static IWindow* window = [] {
        WindowDesc desc;
        desc.title = "gfx tests";
        desc.width = 64;
        desc.height = 48;
        std::string error;
        std::unique_ptr<IWindow> made = Window_Create(desc, &error);
        if (!made) {
            std::fprintf(stderr, "No test window: %s\n", error.c_str());
            std::abort();
        }
        return made.release();
    }();
    return *window;
}

std::vector<Rgba> GfxTest_ReadTexture(IGpuDevice& device, GpuTextureHandle texture, uint32_t* width, uint32_t* height,
                                      uint32_t level)
{
    GpuTexture2DDesc desc;
    if (Gpu_Failed(device.GetTextureDesc(texture, &desc)) || level >= desc.mipLevels) return {};
    desc.width = std::max(1u, desc.width >> level);
    desc.height = std::max(1u, desc.height >> level);
    GpuTexture2DDesc staging = desc;
    staging.mipLevels = 1;
    staging.usage = GpuUsage::Staging;
    staging.bindFlags = 0;
    staging.cpuAccessFlags = kGpuCpuAccessRead;
    GpuTextureHandle copy;
    if (Gpu_Failed(device.CreateTexture2D(staging, nullptr, &copy))) return {};
    IGpuContext& context = device.GetImmediateContext();
    context.CopySubresourceRegion(copy, 0, 0, 0, texture, level, nullptr);
    GpuMappedSubresource mapped;
    std::vector<Rgba> pixels;
    if (!Gpu_Failed(context.Map(copy, 0, GpuMap::Read, &mapped))) {
        pixels.resize(size_t(desc.width) * desc.height);
        for (uint32_t y = 0; y < desc.height; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(mapped.data) + size_t(y) * mapped.rowPitch;
            for (uint32_t x = 0; x < desc.width; ++x) {
                const uint8_t* p = row + x * 4;
                pixels[size_t(y) * desc.width + x] = desc.format == GpuFormat::B8G8R8A8Unorm
                                                         ? Rgba{p[2], p[1], p[0], p[3]}
                                                         : Rgba{p[0], p[1], p[2], p[3]};
            }
        }
        context.Unmap(copy, 0);
    }
    device.Release(copy);
    if (width) *width = desc.width;
    if (height) *height = desc.height;
    return pixels;
}

::testing::AssertionResult GfxTest_ComparePixels(const std::string& name, const std::vector<Rgba>& actual,
                                                 uint32_t width, uint32_t height,
                                                 const std::function<Rgba(uint32_t, uint32_t)>& expected, int tolerance)
{
    if (actual.size() != size_t(width) * height)
        return ::testing::AssertionFailure()
               << name << ": read back " << actual.size() << " pixels, expected " << size_t(width) * height;
    std::vector<Rgba> diff(actual.size(), Rgba{0, 0, 0, 255});
    int mismatches = 0;
    std::string first;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            Rgba want = expected(x, y);
            Rgba got = actual[size_t(y) * width + x];
            if (!Within(got, want, tolerance)) {
                diff[size_t(y) * width + x] = Rgba{255, 0, 0, 255};
                if (mismatches++ == 0)
                    first = "at (" + std::to_string(x) + ", " + std::to_string(y) + ") got " + Text(got) +
                            " expected " + Text(want);
            }
        }
    }
    if (mismatches == 0) return ::testing::AssertionSuccess();
    std::filesystem::create_directories("gfx-failures");
    WritePpm("gfx-failures/" + name + ".actual.ppm", actual, width, height);
    WritePpm("gfx-failures/" + name + ".diff.ppm", diff, width, height);
    return ::testing::AssertionFailure() << name << ": " << mismatches << " pixels differ, first " << first
                                         << " (images in gfx-failures/)";
}

::testing::AssertionResult GfxTest_CompareReference(const std::string& name, const std::vector<Rgba>& actual,
                                                    uint32_t width, uint32_t height, int tolerance)
{
    std::string path = std::string(GFX_REFERENCE_DIR) + "/" + name + ".pam";
    if (std::getenv("GFX_UPDATE_REFERENCES")) {
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) return ::testing::AssertionFailure() << "cannot write " << path;
        std::fprintf(file, "P7\nWIDTH %u\nHEIGHT %u\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", width, height);
        std::fwrite(actual.data(), 4, actual.size(), file);
        std::fclose(file);
        return ::testing::AssertionFailure() << "wrote the reference " << path;
    }
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return ::testing::AssertionFailure() << "no reference image " << path;
    unsigned w = 0, h = 0;
    int read = std::fscanf(file, "P7 WIDTH %u HEIGHT %u DEPTH 4 MAXVAL 255 TUPLTYPE RGB_ALPHA ENDHDR", &w, &h);
    std::fgetc(file);
    std::vector<Rgba> reference(size_t(w) * h);
    size_t got = read == 2 ? std::fread(reference.data(), 4, reference.size(), file) : 0;
    std::fclose(file);
    if (read != 2 || got != reference.size() || w != width || h != height)
        return ::testing::AssertionFailure() << "reference " << path << " is unreadable or of another size";
    return GfxTest_ComparePixels(
        name, actual, width, height, [&](uint32_t x, uint32_t y) { return reference[size_t(y) * width + x]; },
        tolerance);
}

Rgba GfxTest_SurfacePixel(int32_t surface, int32_t x, int32_t y)
{
    uint8_t* pixels = Surface_GetPixels(surface, x, y, 1, 1);
    Rgba out{};
    if (pixels) std::memcpy(&out, pixels, 4);
    MemoryManager::Free(pixels);
    return out;
}

::testing::AssertionResult GfxTest_Near(Rgba actual, Rgba expected, int tolerance)
{
    if (Within(actual, expected, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << Text(actual) << " expected " << Text(expected);
}

void GpuDeviceFixture::SetUp()
{
    Gpu_TestHooks() = GpuTestHooks{};
    m_glErrorsAtStart = Gpu_GetGLErrorCount();
    GpuResult result = Gpu_CreateDevice("gl", &GfxTest_Window(), GpuDriverType::Hardware, nullptr, 0, &m_device,
                                        nullptr);
    ASSERT_EQ(result, kGpuOk);
    m_context = &m_device->GetImmediateContext();
}

void GpuDeviceFixture::TearDown()
{
    m_device.reset();
    Gpu_TestHooks() = GpuTestHooks{};
    EXPECT_EQ(Gpu_GetGLErrorCount(), m_glErrorsAtStart) << "GL errors were reported";
}

void GpuDeviceFixture::MakeTarget(uint32_t width, uint32_t height, bool withDepth)
{
    m_width = width;
    m_height = height;
    GpuTexture2DDesc desc;
    desc.width = width;
    desc.height = height;
    desc.bindFlags = kGpuBindRenderTarget | kGpuBindShaderResource;
    ASSERT_EQ(m_device->CreateTexture2D(desc, nullptr, &m_target), kGpuOk);
    ASSERT_EQ(m_device->CreateRenderTargetView(m_target, &m_targetView), kGpuOk);
    if (withDepth) {
        desc.format = GpuFormat::D24UnormS8Uint;
        desc.bindFlags = kGpuBindDepthStencil;
        ASSERT_EQ(m_device->CreateTexture2D(desc, nullptr, &m_depth), kGpuOk);
        ASSERT_EQ(m_device->CreateDepthStencilView(m_depth, &m_depthView), kGpuOk);
    }
    m_context->OMSetRenderTargets(1, &m_targetView, m_depthView);
    GpuViewport viewport{0, 0, float(width), float(height), 0, 1};
    m_context->RSSetViewports(1, &viewport);
}

void GpuDeviceFixture::UseColourShader()
{
    ASSERT_EQ(m_device->CreateVertexShader(kColourVertex, sizeof kColourVertex - 1, &m_vs), kGpuOk);
    ASSERT_EQ(m_device->CreatePixelShader(kColourPixel, sizeof kColourPixel - 1, &m_ps), kGpuOk);
    const GpuInputElementDesc elements[] = {
        {"POSITION", 0, GpuFormat::R32G32B32Float, 0, 0},
        {"COLOR", 0, GpuFormat::R8G8B8A8Unorm, 0, 12},
    };
    ASSERT_EQ(m_device->CreateInputLayout(elements, 2, kColourVertex, sizeof kColourVertex - 1, &m_layout), kGpuOk);
    GpuBufferDesc desc;
    desc.byteWidth = 4096;
    desc.usage = GpuUsage::Dynamic;
    desc.bindFlags = kGpuBindVertexBuffer;
    desc.cpuAccessFlags = kGpuCpuAccessWrite;
    ASSERT_EQ(m_device->CreateBuffer(desc, nullptr, &m_vertices), kGpuOk);
    m_context->VSSetShader(m_vs);
    m_context->PSSetShader(m_ps);
    m_context->IASetInputLayout(m_layout);
    uint32_t stride = 16, offset = 0;
    m_context->IASetVertexBuffers(0, 1, &m_vertices, &stride, &offset);
}

void GpuDeviceFixture::DrawColour(GpuTopology topology, const std::vector<float>& xyz,
                                  const std::vector<uint32_t>& colours)
{
    GpuMappedSubresource mapped;
    ASSERT_EQ(m_context->Map(m_vertices, GpuMap::WriteDiscard, &mapped), kGpuOk);
    auto* out = static_cast<uint8_t*>(mapped.data);
    for (size_t i = 0; i < colours.size(); ++i)
        GfxTest_Vertex16(out + i * 16, xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2], colours[i]);
    m_context->Unmap(m_vertices);
    m_context->IASetPrimitiveTopology(topology);
    m_context->Draw(uint32_t(colours.size()), 0);
}

void GraphicsDeviceFixture::SetUp()
{
    m_glErrorsAtStart = Gpu_GetGLErrorCount();
    IWindow& window = GfxTest_Window();
    window.SetSize(kWidth, kHeight);
    GfxTest_ResetGraphicsState(kWidth, kHeight);
    ASSERT_TRUE(GR_D3D_Init(&window, kWidth, kHeight, 0));
}

void GraphicsDeviceFixture::TearDown()
{
    GR_Shutdown();
    Gpu_TestHooks() = GpuTestHooks{};
    EXPECT_EQ(Gpu_GetGLErrorCount(), m_glErrorsAtStart) << "GL errors were reported";
}

std::vector<Rgba> GraphicsDeviceFixture::ReadScreen(uint32_t* width, uint32_t* height)
{
    GR_VB_Flush();
    Texture* screen = GR_D3D_GetScreenTarget();
    if (!screen || !GR_Texture_Prepare(screen)) return {};
    return GfxTest_ReadTexture(*GR_D3D_Device, screen->record->texture, width, height);
}

std::vector<Rgba> GraphicsDeviceFixture::ReadBackBuffer(uint32_t* width, uint32_t* height)
{
    return GfxTest_ReadTexture(*GR_D3D_Device, g_GraphicsDevice.backBuffer, width, height);
}
