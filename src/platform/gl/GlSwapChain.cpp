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

class CGlSwapChain final : public CGpuSwapChainBase {
public:
    CGlSwapChain(CGlDevice& device, const GpuSwapChainDesc& desc) : CGpuSwapChainBase(device, desc), m_gl(device) {}

    GpuResult ResizeBuffers(uint32_t, uint32_t width, uint32_t height, GpuFormat format, uint32_t) override
    {
        GlTexture* record = m_gl.m_textures.Get(m_backBuffer.id);
        m_shown = {};
        return RemakeBackBuffer(record && record->views > 0, width, height, format);
    }

    GpuResult SetFullscreenState(bool fullscreen) override
    {
        if (!m_desc.window->SetFullscreen(fullscreen)) return kGpuErrorNotCurrentlyAvailable;
        m_fullscreen = fullscreen;
        return kGpuOk;
    }

    GpuResult Present(uint32_t syncInterval, uint32_t flags) override
    {
        (void)flags;
        if (GpuResult fault = GpuKit_TakePresentFault(); fault != kGpuOk) {
            if (fault == kGpuErrorDeviceRemoved || fault == kGpuErrorDeviceReset) m_gl.MarkRemoved(fault);
            return fault;
        }
        if (GpuResult lost = m_gl.GetDeviceRemovedReason(); lost != kGpuOk) return lost;
        int interval = int(std::min(syncInterval, 4u));
        if (interval != m_interval) {
            m_gl.GLContext().SetSwapInterval(interval);
            m_interval = interval;
        }
        int w = 0, h = 0;
        m_gl.GLContext().GetDrawableSize(&w, &h);
        // A shown texture released since is not shown; one that is shown reaches the back buffer
        // once the swap has waited for the window, when nothing is left to finish before the copy.
        const GpuTextureHandle shown = Fits(m_shown) ? m_shown : m_backBuffer;
        m_shown = {};
        m_gl.Context().BlitToWindow(shown, w, h);
        m_gl.GLContext().SwapBuffers();
        if (!(shown == m_backBuffer)) CopyIntoBackBuffer(shown);
        return kGpuOk;
    }

    bool CopyIntoBackBuffer(GpuTextureHandle texture) override
    {
        if (!Fits(texture)) return false;
        GlTexture* source = m_gl.m_textures.Get(texture.id);
        GlTexture* back = m_gl.m_textures.Get(m_backBuffer.id);
        // The back buffer is read only by a present that shows nothing else: sharing the
        // texture's picture copies nothing.
        if (m_gl.Context().ShareWhole(*back, *source)) return true;
        if (!m_gl.HasCopyImage()) return false;
        m_gl.Context().ReadyToRead(*source);
        m_gl.Context().ReadyToWrite(*back, false);
        ++Gpu_DriverWork().texelCopies;
        GL_CHECK(glCopyImageSubData(source->name, GL_TEXTURE_2D, 0, 0, 0, 0, back->name, GL_TEXTURE_2D, 0, 0, 0, 0,
                                    GLsizei(back->desc.width), GLsizei(back->desc.height), 1));
        return true;
    }

    bool ShowAtNextPresent(GpuTextureHandle texture) override
    {
        if (!m_gl.HasCopyImage() || !Fits(texture)) return false;
        m_shown = texture;
        return true;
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
    // A single-sample 2D texture of the back buffer's size and GL format, and not the back buffer.
    bool Fits(GpuTextureHandle texture)
    {
        const GlTexture* source = m_gl.m_textures.Get(texture.id);
        const GlTexture* back = m_gl.m_textures.Get(m_backBuffer.id);
        if (!source || !back || source == back || source->target != GL_TEXTURE_2D ||
            source->desc.width != back->desc.width || source->desc.height != back->desc.height)
            return false;
        // The same GL format holds the same texels, whichever order the pixels are given in.
        const GlFormatInfo* from = Gl_FormatInfo(source->desc.format);
        const GlFormatInfo* to = Gl_FormatInfo(back->desc.format);
        return from && to && from->internalFormat == to->internalFormat;
    }

    CGlDevice& m_gl;
    int m_interval = -1;
    GpuTextureHandle m_shown;
};

} // namespace

GpuResult CGlAdapter::GetDesc(GpuAdapterDesc* desc)
{
    if (!desc) return kGpuErrorInvalidArg;
    *desc = {};
    const GLubyte* renderer = GL_CHECK(glGetString(GL_RENDERER));
    std::snprintf(desc->description, sizeof desc->description, "%s",
                  renderer ? reinterpret_cast<const char*>(renderer) : "");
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
    if (desc.window != m_window || desc.width == 0 || desc.height == 0 || !Gl_FormatInfo(desc.format))
        return kGpuErrorInvalidArg;
    auto made = std::make_unique<CGlSwapChain>(*this, desc);
    if (GpuResult result = made->MakeBackBuffer(); Gpu_Failed(result)) return result;
    if (!desc.windowed && Gpu_Failed(made->SetFullscreenState(true))) {
        *swapChain = std::move(made);
        return kGpuStatusOccluded;
    }
    *swapChain = std::move(made);
    return kGpuOk;
}
