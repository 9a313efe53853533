// Waiting clears and shared texels of the GL back end's textures.
//
// A software driver runs a whole pass over a target for a clear nothing is drawn after, and a
// copy of a whole texture costs it a pass (a blit) or a copy on the calling thread. A frame that
// clears the screen target and then covers it with a copy of the application surface needs
// neither: the clear waits until something draws into or reads the texture, and the whole copy
// hands the destination the source's GL name, so both hold one picture until either is written.
// The first write into a shared texture gives it a name of its own (from a few kept spare names
// of its size) and copies the texels only when the write keeps some of them.
#include "platform/gl/GlInternal.h"

#include <algorithm>

namespace {

// What one spare name of a texture costs; spares are kept up to this many bytes in all.
constexpr uint64_t kKeptSpareBytes = 32ull << 20;

bool ColourTexels(const GlTexture& texture)
{
    return Gl_SingleLevel2D(texture) && !Gl_IsDepthFormat(texture.desc.format) &&
           GpuKit_BlockBytes(texture.desc.format) == 0 && Gl_FormatInfo(texture.desc.format) != nullptr;
}

} // namespace

bool CGlImmediateContext::ShareWhole(GlTexture& dest, GlTexture& source)
{
    if (&dest == &source || !ColourTexels(dest) || !ColourTexels(source) || dest.mappedLevel >= 0 ||
        source.mappedLevel >= 0 || dest.desc.width != source.desc.width || dest.desc.height != source.desc.height ||
        Gl_FormatInfo(dest.desc.format)->internalFormat != Gl_FormatInfo(source.desc.format)->internalFormat)
        return false;
    ReadyToRead(source);
    dest.colourClearWaits = false;
    dest.depthStencilClearWaits = 0;
    if (dest.name == source.name) return true;
    DropName(dest);
    dest.name = source.name;
    auto [entry, made] = m_device.m_sharedNames.try_emplace(source.name, 1u);
    ++entry->second;
    ++m_device.m_textureEpoch;
    return true;
}

void CGlImmediateContext::ReadyToRead(GlTexture& texture)
{
    if (texture.colourClearWaits || texture.depthStencilClearWaits) GiveClears(texture);
}

void CGlImmediateContext::ReadyToWrite(GlTexture& texture, bool keepTexels)
{
    if (keepTexels) {
        ReadyToRead(texture);
    } else {
        texture.colourClearWaits = false;
        texture.depthStencilClearWaits = 0;
    }
    OwnName(texture, keepTexels);
}

void CGlImmediateContext::OwnName(GlTexture& texture, bool keepTexels)
{
    if (!m_device.m_sharedNames.contains(texture.name)) return;
    const GLuint fresh = FreshName(texture);
    if (keepTexels) {
        const GLsizei w = GLsizei(texture.desc.width), h = GLsizei(texture.desc.height);
        if (m_device.HasCopyImage()) {
            GL_CHECK(
                glCopyImageSubData(texture.name, GL_TEXTURE_2D, 0, 0, 0, 0, fresh, GL_TEXTURE_2D, 0, 0, 0, 0, w, h, 1));
        } else {
            GL_CHECK(glBindFramebuffer(GL_READ_FRAMEBUFFER, m_scratchFramebuffers[0]));
            GL_CHECK(glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.name, 0));
            GL_CHECK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_scratchFramebuffers[1]));
            GL_CHECK(glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fresh, 0));
            GL_CHECK(glDisable(GL_SCISSOR_TEST));
            GL_CHECK(glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST));
            GL_CHECK(glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0));
            GL_CHECK(glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0));
            if (m_rasterizer.scissorEnable) GL_CHECK(glEnable(GL_SCISSOR_TEST));
            GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, m_drawFramebuffer));
        }
        ++Gpu_DriverWork().texelCopies;
    }
    DropName(texture);
    texture.name = fresh;
}

void CGlImmediateContext::DropName(const GlTexture& texture)
{
    const GLuint name = texture.name;
    if (name == 0) return;
    ++m_device.m_textureEpoch;
    for (GLuint attached : m_attached)
        if (attached == name) m_targetsStale = true;
    if (auto shared = m_device.m_sharedNames.find(name); shared != m_device.m_sharedNames.end()) {
        if (--shared->second < 2) m_device.m_sharedNames.erase(shared);
        return;
    }
    std::vector<CGlDevice::SpareName>& spares = m_device.m_spareNames;
    if (ColourTexels(texture) && spares.size() < CGlDevice::kKeptSpareNames) {
        const GlFormatInfo* info = Gl_FormatInfo(texture.desc.format);
        const CGlDevice::SpareName spare{name, info->internalFormat, texture.desc.width, texture.desc.height,
                                         uint64_t(texture.desc.width) * texture.desc.height * info->bytesPerPixel};
        uint64_t kept = spare.bytes;
        for (const CGlDevice::SpareName& other : spares) kept += other.bytes;
        if (kept <= kKeptSpareBytes) {
            spares.push_back(spare);
            return;
        }
    }
    GL_CHECK(glDeleteTextures(1, &name));
}

GLuint CGlImmediateContext::FreshName(const GlTexture& like)
{
    const GlFormatInfo* info = Gl_FormatInfo(like.desc.format);
    std::vector<CGlDevice::SpareName>& spares = m_device.m_spareNames;
    auto spare = std::find_if(spares.begin(), spares.end(), [&](const CGlDevice::SpareName& s) {
        return s.internalFormat == info->internalFormat && s.width == like.desc.width && s.height == like.desc.height;
    });
    if (spare != spares.end()) {
        const GLuint name = spare->name;
        spares.erase(spare);
        return name;
    }
    GLuint name = 0;
    GL_CHECK(glGenTextures(1, &name));
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, name));
    GL_CHECK(glTexImage2D(GL_TEXTURE_2D, 0, GLint(info->internalFormat), GLsizei(like.desc.width),
                          GLsizei(like.desc.height), 0, info->pixelFormat, info->pixelType, nullptr));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0));
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, 0));
    return name;
}

void CGlImmediateContext::GiveClears(GlTexture& texture)
{
    const bool depth = Gl_IsDepthFormat(texture.desc.format);
    // A bound target is cleared where it is bound: another framebuffer would cost a pass of its own.
    int slot = -1;
    if (m_hasTarget && !m_targetsStale) {
        if (depth) {
            if (m_attached[kGpuRenderTargetSlots] == texture.name) slot = 0;
        } else {
            for (uint32_t i = 0; i < kGpuRenderTargetSlots && slot < 0; ++i)
                if (m_attached[i] == texture.name) slot = int(i);
        }
    }
    const GLenum attachment = depth ? GL_DEPTH_STENCIL_ATTACHMENT : GL_COLOR_ATTACHMENT0;
    if (slot < 0) {
        GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, m_scratchFramebuffers[0]));
        GL_CHECK(glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture.name, 0));
        GL_CHECK(glDrawBuffer(depth ? GL_NONE : GL_COLOR_ATTACHMENT0));
    }
    ApplyMasksForClear();
    if (texture.colourClearWaits) GL_CHECK(glClearBufferfv(GL_COLOR, slot < 0 ? 0 : slot, texture.clearColour));
    const uint32_t flags = texture.depthStencilClearWaits;
    GLint stencil = texture.clearStencil;
    if ((flags & kGpuClearDepth) && (flags & kGpuClearStencil)) {
        GL_CHECK(glClearBufferfi(GL_DEPTH_STENCIL, 0, texture.clearDepth, stencil));
    } else if (flags & kGpuClearDepth) {
        GL_CHECK(glClearBufferfv(GL_DEPTH, 0, &texture.clearDepth));
    } else if (flags & kGpuClearStencil) {
        GL_CHECK(glClearBufferiv(GL_STENCIL, 0, &stencil));
    }
    if (slot < 0) GL_CHECK(glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0));
    RestoreMasks();
    texture.colourClearWaits = false;
    texture.depthStencilClearWaits = 0;
    ++Gpu_DriverWork().clears;
}

GlTexture* CGlImmediateContext::TargetTexture(uint32_t slot)
{
    const GlView* view = slot < kGpuRenderTargetSlots ? m_device.m_targetViews.Get(m_targets[slot].id)
                                                      : m_device.m_depthViews.Get(m_depthTarget.id);
    return view ? m_device.m_textures.Get(view->texture) : nullptr;
}

void CGlImmediateContext::CheckBoundTextures()
{
    // Names first (a shared target takes its own, texels kept), then attached under them, then
    // the waiting clears given in place.
    for (uint32_t slot = 0; slot <= kGpuRenderTargetSlots; ++slot)
        if (GlTexture* target = TargetTexture(slot)) OwnName(*target, true);
    if (m_targetsStale) ApplyTargets();
    for (uint32_t slot = 0; slot <= kGpuRenderTargetSlots; ++slot)
        if (GlTexture* target = TargetTexture(slot)) ReadyToRead(*target);
    for (uint32_t unit = 0; unit < kGpuTextureSlots; ++unit) {
        if (m_unitTextures[unit] == 0 && m_unitNames[unit] == 0) continue;
        GlTexture* texture = m_device.m_textures.Get(m_unitTextures[unit]);
        if (texture) ReadyToRead(*texture);
        const GLuint name = texture ? texture->name : 0;
        if (name == m_unitNames[unit]) continue;
        // A released texture's name may live on as a spare or in another texture: not sampled.
        GL_CHECK(glActiveTexture(GL_TEXTURE0 + unit));
        GL_CHECK(glBindTexture(texture ? texture->target : GL_TEXTURE_2D, name));
        GL_CHECK(glActiveTexture(kGlScratchUnit));
        m_unitNames[unit] = name;
        if (!texture) m_unitTextures[unit] = 0;
    }
    m_texturesChecked = true;
    m_checkedEpoch = m_device.m_textureEpoch;
}
