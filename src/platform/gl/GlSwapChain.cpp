// The DXGI half of the GL back end: adapter, outputs and the swap chain.
//
// The swap chain's back buffer is an ordinary texture, so the runner draws into it with the
// same top-row-first orientation as into any target; Present turns it the right way up into
// the window's framebuffer and swaps. GL gives no vertical-blank wait apart from the swap
// itself, so an output waits on the runner clock to the next multiple of the refresh period.
#include "platform/gl/GlInternal.h"

#include "platform/Clock.h"
#include "platform/Window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

class CGlOutput final : public IGpuOutput {
public:
    explicit CGlOutput(IWindow* window) : m_window(window) {}

    GpuResult GetDesc(GpuOutputDesc* desc) override
    {
        if (!desc) return kGpuErrorInvalidArg;
        *desc = {};
        WindowRect bounds;
        if (!m_window->GetDisplayBounds(&bounds)) return kGpuErrorNotFound;
        std::snprintf(desc->deviceName, sizeof desc->deviceName, "DISPLAY%d", m_window->GetDisplayIndex() + 1);
        desc->desktopCoordinates = GpuRect{bounds.x, bounds.y, bounds.x + bounds.width, bounds.y + bounds.height};
        return kGpuOk;
    }

    GpuResult WaitForVBlank() override
    {
        int rate = m_window->GetDisplayRefreshRate();
        int64_t period = 1'000'000 / (rate > 0 ? rate : 60);
        int64_t now = Clock_Microseconds();
        int64_t next = (now / period + 1) * period;
        Clock_SleepMicroseconds(next - now + Gpu_TestHooks().extraVBlankWait, false);
        return kGpuOk;
    }

private:
    IWindow* m_window;
};

class CGlSwapChain final : public IGpuSwapChain {
public:
    CGlSwapChain(CGlDevice& device, const GpuSwapChainDesc& desc) : m_device(device), m_desc(desc) {}
    ~CGlSwapChain() override { m_device.Release(m_backBuffer); }

    GpuResult MakeBackBuffer()
    {
        GpuTexture2DDesc desc;
        desc.width = m_desc.width;
        desc.height = m_desc.height;
        desc.format = m_desc.format;
        desc.bindFlags = kGpuBindRenderTarget | kGpuBindShaderResource;
        return m_device.CreateTexture2D(desc, nullptr, &m_backBuffer);
    }

    GpuResult GetBuffer(uint32_t index, GpuTextureHandle* texture) override
    {
        if (!texture || index != 0) return kGpuErrorInvalidArg;
        *texture = m_backBuffer;
        return kGpuOk;
    }

    GpuResult ResizeBuffers(uint32_t count, uint32_t width, uint32_t height, GpuFormat format, uint32_t flags) override
    {
        (void)count;
        (void)flags;
        GlTexture* record = m_device.m_textures.Get(m_backBuffer.id);
        if (record && record->views > 0) return kGpuErrorInvalidCall;
        if (width == 0 || height == 0) {
            int w = 0, h = 0;
            m_desc.window->GetSize(&w, &h);
            width = uint32_t(std::max(1, w));
            height = uint32_t(std::max(1, h));
        }
        GpuSwapChainDesc next = m_desc;
        next.width = width;
        next.height = height;
        if (format != GpuFormat::Unknown) next.format = format;
        m_device.Release(m_backBuffer);
        m_backBuffer = {};
        m_desc = next;
        return MakeBackBuffer();
    }

    GpuResult SetFullscreenState(bool fullscreen) override
    {
        if (!m_desc.window->SetFullscreen(fullscreen)) return kGpuErrorNotCurrentlyAvailable;
        m_fullscreen = fullscreen;
        return kGpuOk;
    }

    GpuResult GetFullscreenState(bool* fullscreen) override
    {
        if (!fullscreen) return kGpuErrorInvalidArg;
        *fullscreen = m_fullscreen;
        return kGpuOk;
    }

    GpuResult Present(uint32_t syncInterval, uint32_t flags) override
    {
        (void)flags;
        if (GpuResult fault = GpuKit_TakePresentFault(); fault != kGpuOk) {
            if (fault == kGpuErrorDeviceRemoved || fault == kGpuErrorDeviceReset) m_device.MarkRemoved(fault);
            return fault;
        }
        if (GpuResult lost = m_device.GetDeviceRemovedReason(); lost != kGpuOk) return lost;
        int interval = int(std::min(syncInterval, 4u));
        if (interval != m_interval) {
            m_device.GLContext().SetSwapInterval(interval);
            m_interval = interval;
        }
        int w = 0, h = 0;
        m_device.GLContext().GetDrawableSize(&w, &h);
        m_device.Context().BlitToWindow(m_backBuffer, w, h);
        m_device.GLContext().SwapBuffers();
        return kGpuOk;
    }

    GpuResult GetContainingOutput(std::unique_ptr<IGpuOutput>* output) override
    {
        if (!output) return kGpuErrorInvalidArg;
        output->reset();
        WindowRect bounds;
        if (Gpu_TestHooks().noContainingOutput || !m_desc.window->GetDisplayBounds(&bounds)) return kGpuErrorNotFound;
        *output = std::make_unique<CGlOutput>(m_desc.window);
        return kGpuOk;
    }

private:
    CGlDevice& m_device;
    GpuSwapChainDesc m_desc;
    GpuTextureHandle m_backBuffer;
    bool m_fullscreen = false;
    int m_interval = -1;
};

} // namespace

GpuResult CGlAdapter::GetDesc(GpuAdapterDesc* desc)
{
    if (!desc) return kGpuErrorInvalidArg;
    *desc = {};
    const GLubyte* renderer = GL_CHECK(glGetString(GL_RENDERER));
    std::snprintf(desc->description, sizeof desc->description, "%s", renderer ? reinterpret_cast<const char*>(renderer) : "");
    return kGpuOk;
}

GpuResult CGlAdapter::EnumOutputs(uint32_t index, std::unique_ptr<IGpuOutput>* output)
{
    if (!output) return kGpuErrorInvalidArg;
    output->reset();
    // Only the output that shows the device's window is known to the layer.
    WindowRect bounds;
    if (index != 0 || !m_device.Window()->GetDisplayBounds(&bounds)) return kGpuErrorNotFound;
    *output = std::make_unique<CGlOutput>(m_device.Window());
    return kGpuOk;
}

GpuResult CGlDevice::CreateSwapChain(const GpuSwapChainDesc& desc, std::unique_ptr<IGpuSwapChain>* swapChain)
{
    if (!swapChain) return kGpuErrorInvalidArg;
    swapChain->reset();
    if (desc.window != m_window || desc.width == 0 || desc.height == 0 || !Gl_FormatInfo(desc.format)) return kGpuErrorInvalidArg;
    auto made = std::make_unique<CGlSwapChain>(*this, desc);
    if (GpuResult result = made->MakeBackBuffer(); Gpu_Failed(result)) return result;
    if (!desc.windowed && Gpu_Failed(made->SetFullscreenState(true))) {
        *swapChain = std::move(made);
        return kGpuStatusOccluded;
    }
    *swapChain = std::move(made);
    return kGpuOk;
}
