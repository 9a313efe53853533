// The immediate context of the GL back end.
//
// Invariants kept between calls: the active texture unit is the scratch unit (so creating or
// updating a texture never disturbs a shader-resource slot), GL_FRAMEBUFFER is the context's
// draw framebuffer, and the blend, depth-stencil and rasterizer descriptors held here are the
// ones GL currently has applied, so clears and blits can put them back.
#include "platform/gl/GlInternal.h"

#include <algorithm>
#include <cstring>

namespace {

// Sends the full blend description without comparing it with the old one. RestoreMasks relies on
// that: reapplying m_blend also brings back the colour masks that a clear opened.
void ApplyBlend(const GpuBlendDesc& desc)
{
    const GpuRenderTargetBlendDesc& first = desc.renderTarget[0];
    if (first.blendEnable) {
        GL_CHECK(glEnable(GL_BLEND));
        GL_CHECK(glBlendFuncSeparate(Gl_BlendFactor(first.srcBlend, false), Gl_BlendFactor(first.destBlend, false),
                                     Gl_BlendFactor(first.srcBlendAlpha, true),
                                     Gl_BlendFactor(first.destBlendAlpha, true)));
        GL_CHECK(glBlendEquationSeparate(Gl_BlendOp(first.blendOp), Gl_BlendOp(first.blendOpAlpha)));
    } else {
        GL_CHECK(glDisable(GL_BLEND));
    }
    // GL 3.3 has per-target masks but not per-target blend functions; targets past the first
    // take the first one's blending.
    for (GLuint i = 0; i < kGpuRenderTargetSlots; ++i) {
        // Without independent blending, entry 0 supplies the mask for all targets. A mask of 7 has
        // bits 0 to 2 set, so red, green and blue are written and alpha is left alone.
        uint8_t mask = desc.renderTarget[desc.independentBlendEnable ? i : 0].renderTargetWriteMask;
        GL_CHECK(glColorMaski(i, (mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0));
    }
}

void ApplyDepthStencil(const GpuDepthStencilDesc& desc, uint32_t stencilRef)
{
    if (desc.depthEnable) {
        GL_CHECK(glEnable(GL_DEPTH_TEST));
    } else {
        GL_CHECK(glDisable(GL_DEPTH_TEST));
    }
    // GL writes depth only while the depth test is enabled, so with depthEnable off this mask
    // changes nothing for draws. It still limits clears, which is why ApplyMasksForClear opens it.
    GL_CHECK(glDepthMask(desc.depthWriteAll ? GL_TRUE : GL_FALSE));
    GL_CHECK(glDepthFunc(Gl_Comparison(desc.depthFunc)));
    if (desc.stencilEnable) {
        GL_CHECK(glEnable(GL_STENCIL_TEST));
    } else {
        GL_CHECK(glDisable(GL_STENCIL_TEST));
    }
    const GpuStencilOpDesc* faces[2] = {&desc.frontFace, &desc.backFace};
    const GLenum sides[2] = {GL_FRONT, GL_BACK};
    for (int i = 0; i < 2; ++i) {
        // Only the low 8 bits of the reference are passed, so 0x1FF becomes 0xFF. Both faces share
        // one reference and one read mask.
        GL_CHECK(glStencilFuncSeparate(sides[i], Gl_Comparison(faces[i]->stencilFunc), GLint(stencilRef & 0xFF),
                                       desc.stencilReadMask));
        GL_CHECK(glStencilOpSeparate(sides[i], Gl_StencilOp(faces[i]->stencilFailOp),
                                     Gl_StencilOp(faces[i]->stencilDepthFailOp),
                                     Gl_StencilOp(faces[i]->stencilPassOp)));
    }
    GL_CHECK(glStencilMask(desc.stencilWriteMask));
}

void ApplyRasterizer(const GpuRasterizerDesc& desc)
{
    GL_CHECK(glPolygonMode(GL_FRONT_AND_BACK, desc.fillMode == GpuFillMode::Wireframe ? GL_LINE : GL_FILL));
    if (desc.cullMode == GpuCullMode::Front || desc.cullMode == GpuCullMode::Back) {
        GL_CHECK(glEnable(GL_CULL_FACE));
        GL_CHECK(glCullFace(desc.cullMode == GpuCullMode::Front ? GL_FRONT : GL_BACK));
    } else {
        GL_CHECK(glDisable(GL_CULL_FACE));
    }
    // With the upper-left clip origin GL judges winding as Direct3D does on screen.
    GL_CHECK(glFrontFace(desc.frontCounterClockwise ? GL_CCW : GL_CW));
    // Either bias alone is enough to need the offset. glPolygonOffset takes the slope factor first
    // and the constant bias second.
    if (desc.depthBias != 0 || desc.slopeScaledDepthBias != 0.0f) {
        GL_CHECK(glEnable(GL_POLYGON_OFFSET_FILL));
        GL_CHECK(glPolygonOffset(desc.slopeScaledDepthBias, float(desc.depthBias)));
    } else {
        GL_CHECK(glDisable(GL_POLYGON_OFFSET_FILL));
    }
    // The switch is inverted: GL clips at the near and far planes unless depth clamping is on, so
    // turning clipping off means enabling the clamp.
    if (desc.depthClipEnable) {
        GL_CHECK(glDisable(GL_DEPTH_CLAMP));
    } else {
        GL_CHECK(glEnable(GL_DEPTH_CLAMP));
    }
    if (desc.scissorEnable) {
        GL_CHECK(glEnable(GL_SCISSOR_TEST));
    } else {
        GL_CHECK(glDisable(GL_SCISSOR_TEST));
    }
}

// Gives the access bits for glMapBufferRange. WriteDiscard lets GL drop the old contents, so the
// caller must rewrite what it still needs. WriteNoOverwrite skips GL's synchronisation, so the
// caller must keep away from bytes that pending draws still read.
GLenum MapFlags(GpuMap type)
{
    switch (type) {
    case GpuMap::Read:
        return GL_MAP_READ_BIT;
    case GpuMap::Write:
        return GL_MAP_WRITE_BIT;
    case GpuMap::ReadWrite:
        return GL_MAP_READ_BIT | GL_MAP_WRITE_BIT;
    case GpuMap::WriteDiscard:
        return GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT;
    case GpuMap::WriteNoOverwrite:
        return GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
    }
    return 0;
}

// GL_POINTS is 0, so an unknown topology is told apart by the result, not by the mode.
bool DrawMode(GpuTopology topology, GLenum* mode)
{
    switch (topology) {
    case GpuTopology::PointList:
        *mode = GL_POINTS;
        return true;
    case GpuTopology::LineList:
        *mode = GL_LINES;
        return true;
    case GpuTopology::LineStrip:
        *mode = GL_LINE_STRIP;
        return true;
    case GpuTopology::TriangleList:
        *mode = GL_TRIANGLES;
        return true;
    case GpuTopology::TriangleStrip:
        *mode = GL_TRIANGLE_STRIP;
        return true;
    case GpuTopology::Undefined:
        break;
    }
    return false;
}

GLbitfield BlitMask(const GlTexture& texture)
{
    return texture.desc.format == GpuFormat::D24UnormS8Uint ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT
                                                            : GL_COLOR_BUFFER_BIT;
}

// Colour uses attachment 0 because that is the default read and draw buffer of a new framebuffer
// object; the copy and resolve paths select neither themselves.
GLenum AttachmentFor(const GlTexture& texture)
{
    return Gl_IsDepthFormat(texture.desc.format) ? GL_DEPTH_STENCIL_ATTACHMENT : GL_COLOR_ATTACHMENT0;
}

} // namespace

void CGlImmediateContext::InitState()
{
    // With GL's default depth range of -1 to 1, a clip depth of 0 would land in the middle of the
    // viewport's depth range; with zero-to-one it lands at minDepth. The upper-left origin makes
    // row 0 of a render target its top row.
    GL_CHECK(glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE));
    // One vertex array serves all draws. Attribute pointers and the GL_ELEMENT_ARRAY_BUFFER
    // binding are stored in it, which lets PrepareDraw and DrawIndexed skip state they have
    // already set.
    GL_CHECK(glGenVertexArrays(1, &m_vertexArray));
    GL_CHECK(glBindVertexArray(m_vertexArray));
    GL_CHECK(glGenFramebuffers(1, &m_drawFramebuffer));
    GL_CHECK(glGenFramebuffers(2, m_scratchFramebuffers));
    GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, m_drawFramebuffer));
    GL_CHECK(glActiveTexture(kGlScratchUnit));
    GL_CHECK(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    GL_CHECK(glPixelStorei(GL_PACK_ALIGNMENT, 1));
    ApplyBlend(m_blend);
    ApplyDepthStencil(m_depthStencil, m_stencilRef);
    ApplyRasterizer(m_rasterizer);
}

GpuResult CGlImmediateContext::Map(GpuBufferHandle buffer, GpuMap type, GpuMappedSubresource* mapped)
{
    if (!mapped) return kGpuErrorInvalidArg;
    *mapped = {};
    GlBuffer* record = m_device.m_buffers.Get(buffer.id);
    if (!record || record->mapped || !GpuKit_MapAllowed(type, record->desc.cpuAccessFlags)) return kGpuErrorInvalidArg;
    if (GpuResult fault = GpuKit_TakeMapFault(); Gpu_Failed(fault)) return fault;
    // GL_COPY_WRITE_BUFFER is used as a neutral binding point. Binding to GL_ELEMENT_ARRAY_BUFFER
    // instead would change the vertex array and make m_boundIndexName wrong.
    GL_CHECK(glBindBuffer(GL_COPY_WRITE_BUFFER, record->name));
    void* data = GL_CHECK(glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, record->desc.byteWidth, MapFlags(type)));
    // The mapping belongs to the buffer object, not to the binding point, so it survives this
    // unbind until Unmap.
    GL_CHECK(glBindBuffer(GL_COPY_WRITE_BUFFER, 0));
    if (!data) return kGpuErrorOutOfMemory;
    record->mapped = true;
    mapped->data = data;
    mapped->rowPitch = record->desc.byteWidth;
    mapped->depthPitch = record->desc.byteWidth;
    return kGpuOk;
}

void CGlImmediateContext::Unmap(GpuBufferHandle buffer)
{
    GlBuffer* record = m_device.m_buffers.Get(buffer.id);
    if (!record || !record->mapped) return;
    GL_CHECK(glBindBuffer(GL_COPY_WRITE_BUFFER, record->name));
    GL_CHECK(glUnmapBuffer(GL_COPY_WRITE_BUFFER));
    GL_CHECK(glBindBuffer(GL_COPY_WRITE_BUFFER, 0));
    record->mapped = false;
}

// GL cannot map a texture directly, so this hands out a CPU copy of one mip level, and Unmap
// uploads it unless the map was for reading. One level per texture can be mapped at a time;
// mappedLevel -1 means none.
GpuResult CGlImmediateContext::Map(GpuTextureHandle texture, uint32_t subresource, GpuMap type,
                                   GpuMappedSubresource* mapped)
{
    if (!mapped) return kGpuErrorInvalidArg;
    *mapped = {};
    GlTexture* record = m_device.m_textures.Get(texture.id);
    if (!record || record->mappedLevel >= 0 || record->target != GL_TEXTURE_2D || subresource >= record->mipLevels ||
        !GpuKit_MapAllowed(type, record->desc.cpuAccessFlags) || GpuKit_FormatBytes(record->desc.format) == 0)
        return kGpuErrorInvalidArg;
    if (GpuResult fault = GpuKit_TakeMapFault(); Gpu_Failed(fault)) return fault;
    ReadyToRead(*record);
    const GlFormatInfo* info = Gl_FormatInfo(record->desc.format);
    // A level's size is halved per step, rounded down and at least 1: a 20 by 5 texture is 5 by 1
    // at level 2. At 4 bytes a texel the pitch is then 20.
    uint32_t width = std::max(1u, record->desc.width >> subresource);
    uint32_t height = std::max(1u, record->desc.height >> subresource);
    uint32_t pitch = width * info->bytesPerPixel;
    record->mapped.assign(size_t(pitch) * height, 0);
    // A plain Write reads the texels back too, because Unmap uploads the full level and texels the
    // caller left alone would otherwise turn to zero.
    if (type == GpuMap::Read || type == GpuMap::ReadWrite || type == GpuMap::Write) {
        GL_CHECK(glBindTexture(GL_TEXTURE_2D, record->name));
        // Rows of 2-byte texels are packed, not padded to four bytes.
        GL_CHECK(glPixelStorei(GL_PACK_ALIGNMENT, 1));
        GL_CHECK(glGetTexImage(GL_TEXTURE_2D, GLint(subresource), info->pixelFormat, info->pixelType,
                               record->mapped.data()));
        GL_CHECK(glBindTexture(GL_TEXTURE_2D, 0));
    }
    record->mappedLevel = int(subresource);
    record->mapType = type;
    mapped->data = record->mapped.data();
    mapped->rowPitch = pitch;
    mapped->depthPitch = pitch * height;
    return kGpuOk;
}

void CGlImmediateContext::Unmap(GpuTextureHandle texture, uint32_t subresource)
{
    GlTexture* record = m_device.m_textures.Get(texture.id);
    if (!record || record->mappedLevel != int(subresource)) return;
    if (record->mapType != GpuMap::Read) {
        GpuBox box;
        box.right = std::max(1u, record->desc.width >> subresource);
        box.bottom = std::max(1u, record->desc.height >> subresource);
        // A row pitch of 0 means tight rows, as Map laid them out. The upload reads
        // record->mapped, so it must come before the clear below.
        UpdateSubresource(texture, subresource, &box, record->mapped.data(), 0);
    }
    record->mappedLevel = -1;
    record->mapped.clear();
    record->mapped.shrink_to_fit();
}

// Of the box only left and right count, as byte positions; a null box means the whole buffer. data
// points at the byte for left, not at the buffer's start. A mapped buffer is refused.
void CGlImmediateContext::UpdateSubresource(GpuBufferHandle buffer, const GpuBox* box, const void* data)
{
    GlBuffer* record = m_device.m_buffers.Get(buffer.id);
    if (!record || !data || record->mapped) return;
    uint32_t left = box ? box->left : 0;
    uint32_t right = box ? box->right : record->desc.byteWidth;
    if (left >= right || right > record->desc.byteWidth) return;
    GL_CHECK(glBindBuffer(GL_COPY_WRITE_BUFFER, record->name));
    GL_CHECK(glBufferSubData(GL_COPY_WRITE_BUFFER, left, right - left, data));
    GL_CHECK(glBindBuffer(GL_COPY_WRITE_BUFFER, 0));
    // DrawIndexed checks its ranges against this CPU copy, so it must match what GL holds. The
    // running maxima came from the old indices; emptying them makes the next indexed draw rebuild
    // them.
    if (!record->indices.empty()) {
        std::memcpy(record->indices.data() + left, data, right - left);
        record->reach.clear();
    }
}

// data points at the first texel of the box, not of the level. Empty boxes and boxes that reach
// past the level are dropped without a log line.
void CGlImmediateContext::UpdateSubresource(GpuTextureHandle texture, uint32_t subresource, const GpuBox* box,
                                            const void* data, uint32_t rowPitch)
{
    GlTexture* record = m_device.m_textures.Get(texture.id);
    if (!record || !data || record->target != GL_TEXTURE_2D || subresource >= record->mipLevels) return;
    const GlFormatInfo* info = Gl_FormatInfo(record->desc.format);
    uint32_t width = std::max(1u, record->desc.width >> subresource);
    uint32_t height = std::max(1u, record->desc.height >> subresource);
    GpuBox whole;
    whole.right = width;
    whole.bottom = height;
    const GpuBox& b = box ? *box : whole;
    if (b.left >= b.right || b.top >= b.bottom || b.right > width || b.bottom > height) return;
    // True only if the box covers the full level and there is no other level: replacing level 0 of
    // a three-level texture must still keep levels 1 and 2.
    const bool everyTexel = record->mipLevels == 1 && b.left == 0 && b.top == 0 && b.right == width &&
                            b.bottom == height;
    ReadyToWrite(*record, !everyTexel);
    if (GpuKit_BlockBytes(record->desc.format) != 0) {
        // Whole blocks only, packed rows of blocks (a partial block only at the level's edge).
        bool aligned = b.left % 4 == 0 && b.top % 4 == 0 && (b.right % 4 == 0 || b.right == width) &&
                       (b.bottom % 4 == 0 || b.bottom == height);
        uint32_t rowBytes = GpuKit_RowBytes(record->desc.format, b.right - b.left);
        // On a level 10 texels wide, left 4 with right 10 passes because 10 is the edge, while
        // right 6 is refused. No row length is set on this path, so a pitch must be 0 or exactly
        // one packed row.
        if (!aligned || (rowPitch != 0 && rowPitch != rowBytes)) return;
        GLsizei size = GLsizei(rowBytes * GpuKit_RowCount(record->desc.format, b.bottom - b.top));
        GL_CHECK(glBindTexture(GL_TEXTURE_2D, record->name));
        GL_CHECK(glCompressedTexSubImage2D(GL_TEXTURE_2D, GLint(subresource), GLint(b.left), GLint(b.top),
                                           GLsizei(b.right - b.left), GLsizei(b.bottom - b.top), info->internalFormat,
                                           size, data));
        GL_CHECK(glBindTexture(GL_TEXTURE_2D, 0));
        return;
    }
    // GL_UNPACK_ROW_LENGTH counts texels, so the pitch must divide evenly: 256 bytes at 4 bytes a
    // texel become 64. It goes back to 0 afterwards, or later uploads with tight rows would be
    // read with this stride.
    if (rowPitch % info->bytesPerPixel != 0) return;
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, record->name));
    GL_CHECK(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    GL_CHECK(glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(rowPitch / info->bytesPerPixel)));
    GL_CHECK(glTexSubImage2D(GL_TEXTURE_2D, GLint(subresource), GLint(b.left), GLint(b.top), GLsizei(b.right - b.left),
                             GLsizei(b.bottom - b.top), info->pixelFormat, info->pixelType, data));
    GL_CHECK(glPixelStorei(GL_UNPACK_ROW_LENGTH, 0));
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, 0));
}

// Attaches level 0 of the texture, or detaches when the id finds none, and leaves fbo bound. After
// using a scratch framebuffer the caller must bind m_drawFramebuffer again; the clears do so
// through RestoreMasks.
GLuint CGlImmediateContext::BindAttachment(GLuint fbo, GLenum attachment, uint32_t textureId)
{
    GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, fbo));
    GlTexture* texture = m_device.m_textures.Get(textureId);
    const GLuint name = texture ? texture->name : 0;
    GL_CHECK(glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, texture ? texture->target : GL_TEXTURE_2D, name, 0));
    return name;
}

// Copies by framebuffer blit, without scaling or format conversion. A box that does not fit is
// dropped, not clipped, and copying within one texture is refused.
void CGlImmediateContext::CopySubresourceRegion(GpuTextureHandle dest, uint32_t destSubresource, uint32_t destX,
                                                uint32_t destY, GpuTextureHandle source, uint32_t sourceSubresource,
                                                const GpuBox* sourceBox)
{
    GlTexture* to = m_device.m_textures.Get(dest.id);
    GlTexture* from = m_device.m_textures.Get(source.id);
    if (!to || !from || to == from || to->desc.format != from->desc.format || destSubresource >= to->mipLevels ||
        sourceSubresource >= from->mipLevels || to->target != from->target)
        return;
    uint32_t fromWidth = std::max(1u, from->desc.width >> sourceSubresource);
    uint32_t fromHeight = std::max(1u, from->desc.height >> sourceSubresource);
    GpuBox box;
    box.right = fromWidth;
    box.bottom = fromHeight;
    if (sourceBox) box = *sourceBox;
    if (box.left >= box.right || box.top >= box.bottom || box.right > fromWidth || box.bottom > fromHeight) return;
    uint32_t w = box.right - box.left;
    uint32_t h = box.bottom - box.top;
    uint32_t toWidth = std::max(1u, to->desc.width >> destSubresource);
    uint32_t toHeight = std::max(1u, to->desc.height >> destSubresource);
    if (destX + w > toWidth || destY + h > toHeight) return;
    // A full copy from level 0 to level 0 may be settled by ShareWhole. If it returns true, no
    // blit is made and texelCopies does not rise.
    const bool whole = destX == 0 && destY == 0 && box.left == 0 && box.top == 0 && w == toWidth && h == toHeight &&
                       w == fromWidth && h == fromHeight;
    if (whole && destSubresource == 0 && sourceSubresource == 0 && ShareWhole(*to, *from)) return;
    // Both calls must precede the blit: a clear may exist only as a note on a texture's record,
    // and the blit sees nothing but what GL holds.
    ReadyToRead(*from);
    ReadyToWrite(*to, true);
    ++Gpu_DriverWork().texelCopies;

    GLenum attachment = AttachmentFor(*from);
    GL_CHECK(glBindFramebuffer(GL_READ_FRAMEBUFFER, m_scratchFramebuffers[0]));
    GL_CHECK(
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, attachment, from->target, from->name, GLint(sourceSubresource)));
    GL_CHECK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_scratchFramebuffers[1]));
    GL_CHECK(glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, to->target, to->name, GLint(destSubresource)));
    // The scissor test applies to blits while the write masks do not, so the scissor alone is
    // turned off.
    GL_CHECK(glDisable(GL_SCISSOR_TEST));
    GL_CHECK(glBlitFramebuffer(GLint(box.left), GLint(box.top), GLint(box.right), GLint(box.bottom), GLint(destX),
                               GLint(destY), GLint(destX + w), GLint(destY + h), BlitMask(*from), GL_NEAREST));
    // A texture still attached to an unbound framebuffer would keep its storage after being
    // deleted, so both scratch framebuffers let go of it here.
    GL_CHECK(glFramebufferTexture2D(GL_READ_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0));
    GL_CHECK(glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0));
    if (m_rasterizer.scissorEnable) GL_CHECK(glEnable(GL_SCISSOR_TEST));
    GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, m_drawFramebuffer));
}

void CGlImmediateContext::ResolveSubresource(GpuTextureHandle dest, uint32_t destSubresource, GpuTextureHandle source,
                                             uint32_t sourceSubresource, GpuFormat format)
{
    GlTexture* to = m_device.m_textures.Get(dest.id);
    GlTexture* from = m_device.m_textures.Get(source.id);
    if (!to || !from || from->target != GL_TEXTURE_2D_MULTISAMPLE || to->target != GL_TEXTURE_2D ||
        from->desc.format != format || to->desc.format != format || sourceSubresource != 0 ||
        destSubresource >= to->mipLevels)
        return;
    // The source must have exactly the size of the destination level: a 512 by 512 source fits
    // level 1 of a 1024 by 1024 texture.
    if (from->desc.width != std::max(1u, to->desc.width >> destSubresource) ||
        from->desc.height != std::max(1u, to->desc.height >> destSubresource))
        return;
    ReadyToRead(*from);
    ReadyToWrite(*to, true);
    ++Gpu_DriverWork().texelCopies;
    GLenum attachment = AttachmentFor(*from);
    GL_CHECK(glBindFramebuffer(GL_READ_FRAMEBUFFER, m_scratchFramebuffers[0]));
    GL_CHECK(glFramebufferTexture2D(GL_READ_FRAMEBUFFER, attachment, from->target, from->name, 0));
    GL_CHECK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_scratchFramebuffers[1]));
    GL_CHECK(glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, to->name, GLint(destSubresource)));
    GL_CHECK(glDisable(GL_SCISSOR_TEST));
    GLint w = GLint(from->desc.width);
    GLint h = GLint(from->desc.height);
    // Blitting from a multisample to a single-sample framebuffer is what resolves the samples; GL
    // does not allow scaling while doing so.
    GL_CHECK(glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, BlitMask(*from), GL_NEAREST));
    GL_CHECK(glFramebufferTexture2D(GL_READ_FRAMEBUFFER, attachment, from->target, 0, 0));
    GL_CHECK(glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0));
    if (m_rasterizer.scissorEnable) GL_CHECK(glEnable(GL_SCISSOR_TEST));
    GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, m_drawFramebuffer));
}

// Attribute pointers depend on the layout, buffers, strides and offsets together, so the setters
// only mark them stale and PrepareDraw works them out at the next draw.
void CGlImmediateContext::IASetInputLayout(GpuInputLayoutHandle layout)
{
    m_layout = layout;
    m_attributesDirty = true;
}

void CGlImmediateContext::IASetVertexBuffers(uint32_t startSlot, uint32_t count, const GpuBufferHandle* buffers,
                                             const uint32_t* strides, const uint32_t* offsets)
{
    for (uint32_t i = 0; i < count && startSlot + i < kVertexSlots; ++i) {
        m_vertexBuffers[startSlot + i] = buffers ? buffers[i] : GpuBufferHandle{};
        m_strides[startSlot + i] = strides ? strides[i] : 0;
        m_offsets[startSlot + i] = offsets ? offsets[i] : 0;
    }
    m_attributesDirty = true;
}

// An unusable format or a misaligned offset unbinds the index buffer, and DrawIndexed then refuses
// to draw. Offset 6 is accepted for 2-byte indices but not for 4-byte ones.
void CGlImmediateContext::IASetIndexBuffer(GpuBufferHandle buffer, GpuFormat format, uint32_t offset)
{
    const uint32_t size = GpuKit_IndexBytes(format);
    const bool usable = size != 0 && offset % size == 0;
    m_indexBuffer = usable ? buffer : GpuBufferHandle{};
    m_indexFormat = usable ? format : GpuFormat::Unknown;
    m_indexOffset = usable ? offset : 0;
}

void CGlImmediateContext::IASetPrimitiveTopology(GpuTopology topology)
{
    m_topology = topology;
}

void CGlImmediateContext::VSSetShader(GpuVertexShaderHandle shader)
{
    m_vertexShader = shader;
}

void CGlImmediateContext::PSSetShader(GpuPixelShaderHandle shader)
{
    m_pixelShader = shader;
}

void CGlImmediateContext::VSSetConstantBuffers(uint32_t startSlot, uint32_t count, const GpuBufferHandle* buffers)
{
    for (uint32_t i = 0; i < count && startSlot + i < kGpuConstantSlots; ++i) {
        GlBuffer* record = buffers ? m_device.m_buffers.Get(buffers[i].id) : nullptr;
        GL_CHECK(glBindBufferBase(GL_UNIFORM_BUFFER, startSlot + i, record ? record->name : 0));
    }
}

// Uniform binding points are shared by all stages in GL, so pixel slots are shifted: pixel slot 2
// is bound at kGpuPixelConstantBase + 2.
void CGlImmediateContext::PSSetConstantBuffers(uint32_t startSlot, uint32_t count, const GpuBufferHandle* buffers)
{
    for (uint32_t i = 0; i < count && startSlot + i < kGpuConstantSlots; ++i) {
        GlBuffer* record = buffers ? m_device.m_buffers.Get(buffers[i].id) : nullptr;
        GL_CHECK(glBindBufferBase(GL_UNIFORM_BUFFER, kGpuPixelConstantBase + startSlot + i, record ? record->name : 0));
    }
}

// A texture unit has a separate binding for each target. Both are set for each slot, so switching
// between plain and multisample textures leaves no old texture behind.
void CGlImmediateContext::PSSetShaderResources(uint32_t startSlot, uint32_t count,
                                               const GpuShaderResourceViewHandle* views)
{
    for (uint32_t i = 0; i < count && startSlot + i < kGpuTextureSlots; ++i) {
        GlView* view = views ? m_device.m_shaderViews.Get(views[i].id) : nullptr;
        GlTexture* texture = view ? m_device.m_textures.Get(view->texture) : nullptr;
        m_unitTextures[startSlot + i] = texture ? view->texture : 0;
        m_unitNames[startSlot + i] = texture ? texture->name : 0;
        m_texturesChecked = false;
        GL_CHECK(glActiveTexture(GL_TEXTURE0 + startSlot + i));
        GL_CHECK(glBindTexture(GL_TEXTURE_2D, texture && texture->target == GL_TEXTURE_2D ? texture->name : 0));
        GL_CHECK(glBindTexture(GL_TEXTURE_2D_MULTISAMPLE,
                               texture && texture->target == GL_TEXTURE_2D_MULTISAMPLE ? texture->name : 0));
    }
    GL_CHECK(glActiveTexture(kGlScratchUnit));
}

void CGlImmediateContext::PSSetSamplers(uint32_t startSlot, uint32_t count, const GpuSamplerStateHandle* samplers)
{
    for (uint32_t i = 0; i < count && startSlot + i < kGpuTextureSlots; ++i) {
        GlSampler* sampler = samplers ? m_device.m_samplers.Get(samplers[i].id) : nullptr;
        const GLuint name = sampler ? sampler->name : 0;
        if (m_boundSamplers[startSlot + i] == name) continue;
        GL_CHECK(glBindSampler(startSlot + i, name));
        m_boundSamplers[startSlot + i] = name;
    }
}

// GL unbinds a sampler when it is deleted and may give its name to a new one. Without this reset
// PSSetSamplers would take the reused name for already bound and skip the bind.
void CGlImmediateContext::ForgetSampler(GLuint sampler)
{
    for (GLuint& bound : m_boundSamplers)
        if (bound == sampler) bound = 0;
}

void CGlImmediateContext::OMSetRenderTargets(uint32_t count, const GpuRenderTargetViewHandle* views,
                                             GpuDepthStencilViewHandle depth)
{
    for (uint32_t i = 0; i < kGpuRenderTargetSlots; ++i)
        m_targets[i] = (views && i < count) ? views[i] : GpuRenderTargetViewHandle{};
    m_depthTarget = depth;
    ApplyTargets();
}

// Rebuilds the attachments from m_targets and m_depthTarget. m_hasTarget ends up true only if
// something is bound and GL finds the set complete. PrepareDraw tests it, so a bad combination is
// logged here and its draws are skipped.
void CGlImmediateContext::ApplyTargets()
{
    GLenum drawBuffers[kGpuRenderTargetSlots];
    bool any = false;
    for (uint32_t i = 0; i < kGpuRenderTargetSlots; ++i) {
        GlView* view = m_device.m_targetViews.Get(m_targets[i].id);
        m_attached[i] = BindAttachment(m_drawFramebuffer, GL_COLOR_ATTACHMENT0 + i, view ? view->texture : 0);
        // Output i of the shader goes to attachment i, and an empty slot discards its output. With
        // only slot 1 set, the list starts with GL_NONE, then attachment 1.
        drawBuffers[i] = view ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
        any = any || view;
    }
    GlView* depthView = m_device.m_depthViews.Get(m_depthTarget.id);
    m_attached[kGpuRenderTargetSlots] = BindAttachment(m_drawFramebuffer, GL_DEPTH_STENCIL_ATTACHMENT,
                                                       depthView ? depthView->texture : 0);
    any = any || depthView;
    m_targetsStale = false;
    m_texturesChecked = false;
    GL_CHECK(glDrawBuffers(kGpuRenderTargetSlots, drawBuffers));
    m_hasTarget = any;
    if (any) {
        GLenum status = GL_CHECK(glCheckFramebufferStatus(GL_FRAMEBUFFER));
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            Gpu_Log("Render targets cannot be drawn together (framebuffer status 0x%04X)\n", unsigned(status));
            m_hasTarget = false;
        }
    }
}

// A handle that finds no state selects a default-built descriptor. The descriptor is copied into
// m_blend, so clears can reapply it without the state object.
void CGlImmediateContext::OMSetBlendState(GpuBlendStateHandle state, const float blendFactor[4], uint32_t sampleMask)
{
    const GpuBlendDesc* desc = m_device.m_blendStates.Get(state.id);
    m_blend = desc ? *desc : GpuBlendDesc{};
    ApplyBlend(m_blend);
    static const float kOnes[4] = {1, 1, 1, 1};
    const float* factor = blendFactor ? blendFactor : kOnes;
    GL_CHECK(glBlendColor(factor[0], factor[1], factor[2], factor[3]));
    GL_CHECK(glSampleMaski(0, sampleMask));
}

void CGlImmediateContext::OMSetDepthStencilState(GpuDepthStencilStateHandle state, uint32_t stencilRef)
{
    const GpuDepthStencilDesc* desc = m_device.m_depthStates.Get(state.id);
    m_depthStencil = desc ? *desc : GpuDepthStencilDesc{};
    m_stencilRef = stencilRef;
    ApplyDepthStencil(m_depthStencil, m_stencilRef);
}

void CGlImmediateContext::RSSetState(GpuRasterizerStateHandle state)
{
    const GpuRasterizerDesc* desc = m_device.m_rasterStates.Get(state.id);
    m_rasterizer = desc ? *desc : GpuRasterizerDesc{};
    ApplyRasterizer(m_rasterizer);
}

void CGlImmediateContext::RSSetViewports(uint32_t count, const GpuViewport* viewports)
{
    // GL 3.3 has one viewport; the runner never sets more.
    if (count == 0 || !viewports) return;
    // Fractions are cut off, so a width of 99.7 gives 99. Negative sizes become 0 because
    // glViewport raises an error for them.
    const GpuViewport& v = viewports[0];
    GL_CHECK(glViewport(GLint(v.topLeftX), GLint(v.topLeftY), GLsizei(std::max(0.0f, v.width)),
                        GLsizei(std::max(0.0f, v.height))));
    GL_CHECK(glDepthRange(v.minDepth, v.maxDepth));
}

// GL keeps the rectangle even while the scissor test is off; RSSetState decides whether it is
// used. Left 30 with right 10 gives width 0, which lets no pixel through.
void CGlImmediateContext::RSSetScissorRects(uint32_t count, const GpuRect* rects)
{
    if (count == 0 || !rects) return;
    const GpuRect& r = rects[0];
    GL_CHECK(glScissor(r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top)));
}

// glClearBuffer obeys the scissor test and the write masks. If the last draw state had depth
// writes off, a depth clear would do nothing. RestoreMasks must follow before the next draw.
void CGlImmediateContext::ApplyMasksForClear()
{
    GL_CHECK(glDisable(GL_SCISSOR_TEST));
    GL_CHECK(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
    GL_CHECK(glDepthMask(GL_TRUE));
    GL_CHECK(glStencilMask(0xFF));
}

// This also binds the draw framebuffer again, so work on a scratch framebuffer, detaching
// included, must be finished before the call.
void CGlImmediateContext::RestoreMasks()
{
    ApplyBlend(m_blend);
    ApplyDepthStencil(m_depthStencil, m_stencilRef);
    if (m_rasterizer.scissorEnable) GL_CHECK(glEnable(GL_SCISSOR_TEST));
    GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, m_drawFramebuffer));
}

void CGlImmediateContext::ClearRenderTargetView(GpuRenderTargetViewHandle view, const float colour[4])
{
    GlView* record = m_device.m_targetViews.Get(view.id);
    if (!record || !colour) return;
    // Such a texture only gets the colour noted on its record, and a later clear replaces the
    // note. The new epoch makes the next PrepareDraw call CheckBoundTextures, even if no binding
    // has changed.
    if (GlTexture* texture = m_device.m_textures.Get(record->texture); texture && Gl_SingleLevel2D(*texture)) {
        ReadyToWrite(*texture, false);
        texture->colourClearWaits = true;
        std::copy(colour, colour + 4, texture->clearColour);
        ++m_device.m_textureEpoch;
        return;
    }
    ++Gpu_DriverWork().clears;
    // A bound target is cleared where it is bound: binding another framebuffer would make a
    // software driver run a whole pass of its own for the clear.
    for (uint32_t i = 0; m_hasTarget && i < kGpuRenderTargetSlots; ++i) {
        if (!(m_targets[i] == view)) continue;
        ApplyMasksForClear();
        // The index names a draw buffer, not an attachment. ApplyTargets puts attachment i into
        // draw buffer i, so the slot number fits both.
        GL_CHECK(glClearBufferfv(GL_COLOR, GLint(i), colour));
        RestoreMasks();
        return;
    }
    BindAttachment(m_scratchFramebuffers[0], GL_COLOR_ATTACHMENT0, record->texture);
    // The draw buffer choice is stored in the framebuffer, and ClearDepthStencilView sets it to
    // GL_NONE on this same one. Without this line a following colour clear would write nothing.
    GL_CHECK(glDrawBuffer(GL_COLOR_ATTACHMENT0));
    ApplyMasksForClear();
    GL_CHECK(glClearBufferfv(GL_COLOR, 0, colour));
    BindAttachment(m_scratchFramebuffers[0], GL_COLOR_ATTACHMENT0, 0);
    RestoreMasks();
}

void CGlImmediateContext::ClearDepthStencilView(GpuDepthStencilViewHandle view, uint32_t clearFlags, float depth,
                                                uint8_t stencil)
{
    GlView* record = m_device.m_depthViews.Get(view.id);
    if (!record || (clearFlags & (kGpuClearDepth | kGpuClearStencil)) == 0) return;
    if (GlTexture* texture = m_device.m_textures.Get(record->texture); texture && Gl_SingleLevel2D(*texture)) {
        // Waiting clears add up, and each value changes only with its own flag: clearing depth to
        // 1 and then stencil to 0 leaves both waiting with those values.
        texture->depthStencilClearWaits |= clearFlags & (kGpuClearDepth | kGpuClearStencil);
        if (clearFlags & kGpuClearDepth) texture->clearDepth = depth;
        if (clearFlags & kGpuClearStencil) texture->clearStencil = stencil;
        ++m_device.m_textureEpoch;
        return;
    }
    ++Gpu_DriverWork().clears;
    const bool bound = m_hasTarget && m_depthTarget == view;
    if (!bound) {
        BindAttachment(m_scratchFramebuffers[0], GL_DEPTH_STENCIL_ATTACHMENT, record->texture);
        // Only depth and stencil are attached here. In GL 3.3 a framebuffer whose draw buffer
        // names a missing attachment counts as incomplete.
        GL_CHECK(glDrawBuffer(GL_NONE));
    }
    ApplyMasksForClear();
    GLint stencilValue = stencil;
    if ((clearFlags & kGpuClearDepth) && (clearFlags & kGpuClearStencil)) {
        GL_CHECK(glClearBufferfi(GL_DEPTH_STENCIL, 0, depth, stencilValue));
    } else if (clearFlags & kGpuClearDepth) {
        GL_CHECK(glClearBufferfv(GL_DEPTH, 0, &depth));
    } else {
        GL_CHECK(glClearBufferiv(GL_STENCIL, 0, &stencilValue));
    }
    if (!bound) BindAttachment(m_scratchFramebuffers[0], GL_DEPTH_STENCIL_ATTACHMENT, 0);
    RestoreMasks();
}

// Links a pair on first use and caches the result under both ids. A missing shader gives 0 without
// a cache entry, so the pair can still be linked once both shaders exist.
GLuint CGlImmediateContext::ProgramFor(uint32_t vs, uint32_t ps, std::string* log)
{
    auto key = std::make_pair(vs, ps);
    auto found = m_device.m_programs.find(key);
    if (found != m_device.m_programs.end()) {
        if (!found->second && log) *log = "the pair failed to link before";
        return found->second;
    }
    GlShader* vertex = m_device.m_vertexShaders.Get(vs);
    GlShader* pixel = m_device.m_pixelShaders.Get(ps);
    if (!vertex || !pixel) return 0;
    GLuint program = GL_CHECK(glCreateProgram());
    GL_CHECK(glAttachShader(program, vertex->name));
    GL_CHECK(glAttachShader(program, pixel->name));
    GL_CHECK(glLinkProgram(program));
    GLint linked = 0;
    GL_CHECK(glGetProgramiv(program, GL_LINK_STATUS, &linked));
    if (!linked) {
        char text[1024] = {};
        GL_CHECK(glGetProgramInfoLog(program, sizeof text, nullptr, text));
        Gpu_Log("Shader pair failed to link:\n%s\n", text);
        Gpu_SetShaderLog(text);
        if (log) *log = text;
        GL_CHECK(glDeleteProgram(program));
        program = 0;
    }
    // A failed pair is remembered too, so it is reported once rather than on every draw.
    m_device.m_programs[key] = program;
    return program;
}

// For a program about to be deleted. GL keeps a program alive while it is in use, and a new one
// with the same name would match m_program, so PrepareDraw would skip glUseProgram.
void CGlImmediateContext::ForgetProgram(GLuint program)
{
    if (m_program == program) {
        GL_CHECK(glUseProgram(0));
        m_program = 0;
    }
}

// Brings GL up to date with what the setters recorded and returns false if nothing may be drawn.
// m_vertexLimit matches the current buffers only after this returns true, so both draw calls check
// their ranges afterwards.
bool CGlImmediateContext::PrepareDraw()
{
    // The flag catches changed bindings; the epoch catches changes to textures that stay bound,
    // such as a clear noted on one of them.
    if (!m_texturesChecked || m_checkedEpoch != m_device.m_textureEpoch) CheckBoundTextures();
    if (!m_hasTarget) return false;
    GLuint program = ProgramFor(m_vertexShader.id, m_pixelShader.id);
    if (!program) return false;
    if (program != m_program) {
        GL_CHECK(glUseProgram(program));
        m_program = program;
    }
    if (m_attributesDirty) {
        GlInputLayout* layout = m_device.m_layouts.Get(m_layout.id);
        uint32_t enabled = 0;
        m_vertexLimit = UINT64_MAX;
        if (layout) {
            for (const GlAttribute& attribute : layout->attributes) {
                GlBuffer* buffer = m_device.m_buffers.Get(m_vertexBuffers[attribute.slot].id);
                // Without a buffer the attribute stays disabled, so GL feeds the shader one
                // constant value for all vertices, and the limit is not lowered.
                if (!buffer) continue;
                // GL would read past the buffer's end where Direct3D reads zeros; such draws are refused.
                uint64_t start = uint64_t(m_offsets[attribute.slot]) + attribute.offset;
                uint64_t size = attribute.format->bytesPerPixel;
                GLsizei stride = GLsizei(m_strides[attribute.slot]);
                uint64_t limit = 0;
                // limit is the number of vertices that fit. With 100 bytes, start 12, size 8 and
                // stride 20 it is (100 - 12 - 8) / 20 + 1 = 5, as vertex 4 covers bytes 92 to 99.
                // If not even one element fits it stays 0 and draws are refused.
                if (start + size <= buffer->desc.byteWidth)
                    limit = stride == 0 ? UINT64_MAX : (buffer->desc.byteWidth - start - size) / uint64_t(stride) + 1;
                m_vertexLimit = std::min(m_vertexLimit, limit);
                // The pointer calls below record the buffer bound at that moment, so this bind
                // must come first; pointer is a byte offset into it.
                GL_CHECK(glBindBuffer(GL_ARRAY_BUFFER, buffer->name));
                auto pointer = reinterpret_cast<const void*>(uintptr_t(start));
                if (attribute.format->integer) {
                    GL_CHECK(glVertexAttribIPointer(attribute.location, attribute.format->components,
                                                    attribute.format->pixelType, stride, pointer));
                } else {
                    GL_CHECK(glVertexAttribPointer(attribute.location, attribute.format->components,
                                                   attribute.format->pixelType,
                                                   attribute.format->normalised ? GL_TRUE : GL_FALSE, stride, pointer));
                }
                enabled |= 1u << attribute.location;
            }
        }
        // Each bit stands for one location, and only differences reach GL: going from binary 0111
        // to 0101 disables location 1 and nothing else.
        for (GLuint location = 0; location < 16; ++location) {
            bool want = (enabled >> location) & 1;
            if (want != bool((m_enabledAttributes >> location) & 1)) {
                if (want) {
                    GL_CHECK(glEnableVertexAttribArray(location));
                } else {
                    GL_CHECK(glDisableVertexAttribArray(location));
                }
            }
        }
        m_enabledAttributes = enabled;
        m_attributesDirty = false;
    }
    return true;
}

void CGlImmediateContext::Draw(uint32_t vertexCount, uint32_t startVertex)
{
    GLenum mode = GL_POINTS;
    if (vertexCount == 0 || !DrawMode(m_topology, &mode) || !PrepareDraw()) return;
    // The sum is taken in 64 bits so it cannot wrap. With a limit of 5, start 3 and count 2 pass,
    // while count 3 is refused.
    if (uint64_t(startVertex) + vertexCount > m_vertexLimit) {
        Gpu_Log("Draw of vertices %u..%u refused: the vertex buffers hold %llu\n", startVertex,
                startVertex + vertexCount - 1, static_cast<unsigned long long>(m_vertexLimit));
        return;
    }
    GL_CHECK(glDrawArrays(mode, GLint(startVertex), GLsizei(vertexCount)));
    ++Gpu_DriverWork().draws;
}

// Checks go from cheap to costly: the range within the index buffer, then PrepareDraw, which
// refreshes m_vertexLimit, then the running maximum, and last a scan of the drawn indices. A
// negative baseVertex is refused outright.
void CGlImmediateContext::DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex)
{
    GLenum mode = GL_POINTS;
    if (indexCount == 0 || !DrawMode(m_topology, &mode)) return;
    GlBuffer* indices = m_device.m_buffers.Get(m_indexBuffer.id);
    const uint32_t size = GpuKit_IndexBytes(m_indexFormat);
    if (!indices || indices->indices.empty() || size == 0) {
        Gpu_Log("Indexed draw refused: no index buffer is bound\n");
        return;
    }
    // Counted in indices from the start of the buffer: offset 12 with 2-byte indices and
    // startIndex 3 gives 6 + 3 = 9, so GL gets byte offset 18.
    const uint64_t first = m_indexOffset / size + uint64_t(startIndex);
    const uint64_t held = indices->indices.size() / size;
    if (first + indexCount > held || baseVertex < 0) {
        Gpu_Log("Indexed draw of indices %llu..%llu from vertex %d refused: the index buffer holds %llu\n",
                static_cast<unsigned long long>(first), static_cast<unsigned long long>(first + indexCount - 1),
                baseVertex, static_cast<unsigned long long>(held));
        return;
    }
    if (!PrepareDraw()) return;
    // The running maximum up to the last index bounds the drawn ones from above; only a draw it
    // cannot clear looks at its own indices.
    if (indices->reachFormat != m_indexFormat || indices->reach.empty()) {
        // reach[i] is the highest index among entries 0 to i: indices 0, 1, 2, 10, 3, 4 give 0, 1,
        // 2, 10, 10, 10. Another index format reads other values, so it forces a rebuild.
        indices->reach.resize(held);
        uint32_t highest = 0;
        for (uint64_t i = 0; i < held; ++i) {
            uint32_t index = 0;
            // Two bytes copied into a zeroed 32-bit value give the index only on a little-endian
            // machine.
            std::memcpy(&index, indices->indices.data() + i * size, size);
            highest = std::max(highest, index);
            indices->reach[i] = highest;
        }
        indices->reachFormat = m_indexFormat;
    }
    uint64_t highest = indices->reach[first + indexCount - 1];
    // Drawing the last two of those six with a limit of 6 finds 10 here, so the drawn indices are
    // read: their maximum is 4, and the draw goes ahead.
    if (uint64_t(baseVertex) + highest >= m_vertexLimit) {
        highest = 0;
        for (uint64_t i = first; i < first + indexCount; ++i) {
            uint32_t index = 0;
            std::memcpy(&index, indices->indices.data() + i * size, size);
            highest = std::max<uint64_t>(highest, index);
        }
    }
    if (uint64_t(baseVertex) + highest >= m_vertexLimit) {
        Gpu_Log("Indexed draw reaching vertex %llu refused: the vertex buffers hold %llu\n",
                static_cast<unsigned long long>(uint64_t(baseVertex) + highest),
                static_cast<unsigned long long>(m_vertexLimit));
        return;
    }
    // This record holds only while the same vertex array stays bound and no other code binds
    // GL_ELEMENT_ARRAY_BUFFER behind its back.
    if (indices->name != m_boundIndexName) {
        GL_CHECK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices->name));
        m_boundIndexName = indices->name;
    }
    GL_CHECK(glDrawElementsBaseVertex(mode, GLsizei(indexCount),
                                      m_indexFormat == GpuFormat::R16Uint ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                      reinterpret_cast<const void*>(uintptr_t(first * size)), GLint(baseVertex)));
    ++Gpu_DriverWork().draws;
}

void CGlImmediateContext::Flush()
{
    GL_CHECK(glFlush());
}

// Copies the texture to framebuffer 0, the window, stretched to the given size. Presenting the
// window's frame is left to the caller.
void CGlImmediateContext::BlitToWindow(GpuTextureHandle texture, int windowWidth, int windowHeight)
{
    GlTexture* record = m_device.m_textures.Get(texture.id);
    if (!record || record->target != GL_TEXTURE_2D) return;
    ReadyToRead(*record);
    GL_CHECK(glBindFramebuffer(GL_READ_FRAMEBUFFER, m_scratchFramebuffers[0]));
    GL_CHECK(glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, record->name, 0));
    GL_CHECK(glReadBuffer(GL_COLOR_ATTACHMENT0));
    GL_CHECK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0));
    GL_CHECK(glDisable(GL_SCISSOR_TEST));
    GLint w = GLint(record->desc.width);
    GLint h = GLint(record->desc.height);
    // The window's row 0 is at the bottom of the screen; the back buffer's is at the top.
    GLenum filter = (w == windowWidth && h == windowHeight) ? GL_NEAREST : GL_LINEAR;
    // The destination's y runs from windowHeight down to 0, which flips the picture: in a window
    // 720 high, an unscaled source row 0 lands in row 719.
    GL_CHECK(glBlitFramebuffer(0, 0, w, h, 0, windowHeight, windowWidth, 0, GL_COLOR_BUFFER_BIT, filter));
    GL_CHECK(glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0));
    if (m_rasterizer.scissorEnable) GL_CHECK(glEnable(GL_SCISSOR_TEST));
    GL_CHECK(glBindFramebuffer(GL_FRAMEBUFFER, m_drawFramebuffer));
}
