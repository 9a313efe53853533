// The immediate context of the recording back end: each call logged with its arguments, then
// passed on. The vertex streams bound are followed, so that each Draw carries the vertices it
// reads.
#include "platform/GpuBackEndKit.h"
#include "platform/record/RecordInternal.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Adds one entry to the shared recording; data holds the bytes the call carried and stays empty
// for calls without any.
void Log(std::string text, std::vector<uint8_t> data = {})
{
    Gpu_Recording().Add(std::move(text), std::move(data));
}

// "<call>(<start>, <count>, <handles>)" of the calls that bind a run of slots.
template <class Handle>
std::string Bind(const char* call, uint32_t startSlot, uint32_t count, const Handle* handles)
{
    return Record_Format("%s(%u, %u, ", call, startSlot, count) + Record_Names(count, handles) + ")";
}

// Lists the values with commas, so {0, 0.5, 1, 1} gives "0,0.5,1,1". A null array is logged as
// "none".
std::string Floats(const float* values, int count)
{
    if (!values) return "none";
    std::string text;
    for (int i = 0; i < count; ++i) text += Record_Format("%s%g", i ? "," : "", double(values[i]));
    return text;
}

} // namespace

GpuResult CRecordContext::Map(GpuBufferHandle buffer, GpuMap type, GpuMappedSubresource* mapped)
{
    // The inner call comes first here, because its result is part of the logged line.
    GpuResult result = m_inner.Map(buffer, type, mapped);
    Log(Record_Format("Map(%s, %u) -> ", Record_Name(buffer).c_str(), unsigned(type)) + Record_Result(result));
    // The pointer is kept until Unmap, when the caller's writes can be read through it. A read
    // mapping is left out, as it changes nothing, and so is a failed one, which has no memory to
    // read.
    if (!Gpu_Failed(result) && mapped && type != GpuMap::Read) m_mappedForWrite[buffer.id] = mapped->data;
    return result;
}

void CRecordContext::Unmap(GpuBufferHandle buffer)
{
    // What the caller wrote is read before the unmap takes the memory away.
    std::vector<uint8_t> written;
    auto mapping = m_mappedForWrite.find(buffer.id);
    auto contents = m_device.m_bufferContents.find(buffer.id);
    // Bytes are logged only for a buffer that was mapped for writing and has a copy in
    // m_bufferContents; otherwise the entry is text alone.
    if (mapping != m_mappedForWrite.end() && contents != m_device.m_bufferContents.end()) {
        // The whole buffer is taken, not just the part the caller changed, so the mapping must
        // span at least the size of the copy.
        std::memcpy(contents->second.data(), mapping->second, contents->second.size());
        written = contents->second;
    }
    // Dropped even when no copy exists, since the pointer is no longer usable after the unmap.
    if (mapping != m_mappedForWrite.end()) m_mappedForWrite.erase(mapping);
    Log("Unmap(" + Record_Name(buffer) + ")", std::move(written));
    m_inner.Unmap(buffer);
}

// Only the arguments and result are logged; unlike with buffers, pixels written through the
// mapping are not followed.
GpuResult CRecordContext::Map(GpuTextureHandle texture, uint32_t subresource, GpuMap type, GpuMappedSubresource* mapped)
{
    GpuResult result = m_inner.Map(texture, subresource, type, mapped);
    Log(Record_Format("Map(%s, %u, %u) -> ", Record_Name(texture).c_str(), subresource, unsigned(type)) +
        Record_Result(result));
    return result;
}

void CRecordContext::Unmap(GpuTextureHandle texture, uint32_t subresource)
{
    Log(Record_Format("Unmap(%s, %u)", Record_Name(texture).c_str(), subresource));
    m_inner.Unmap(texture, subresource);
}

// Keeps the buffer's copy in step with the update, so that later draws pick up the new vertices or
// indices. The call is passed on unchanged whether or not the copy could be updated.
void CRecordContext::UpdateSubresource(GpuBufferHandle buffer, const GpuBox* box, const void* data)
{
    std::vector<uint8_t> bytes;
    auto contents = m_device.m_bufferContents.find(buffer.id);
    if (contents != m_device.m_bufferContents.end() && data) {
        std::vector<uint8_t>& shadow = contents->second;
        // For a buffer the box counts bytes, and data points at the first byte of the box, not of
        // the buffer. A box from 16 to 32 takes 16 bytes from the start of data and puts them at
        // offset 16.
        size_t left = box ? box->left : 0;
        size_t right = box ? box->right : shadow.size();
        // An empty or reversed box, or one that ends past the copy, leaves the copy alone and logs
        // no bytes.
        if (left < right && right <= shadow.size()) {
            const auto* from = static_cast<const uint8_t*>(data);
            bytes.assign(from, from + (right - left));
            std::memcpy(shadow.data() + left, from, right - left);
        }
    }
    Log("UpdateSubresource(" + Record_Name(buffer) + ", " + Record_Box(box) + ")", std::move(bytes));
    m_inner.UpdateSubresource(buffer, box, data);
}

void CRecordContext::UpdateSubresource(GpuTextureHandle texture, uint32_t subresource, const GpuBox* box,
                                       const void* data, uint32_t rowPitch)
{
    // The rows of the box (or of the level), laid out with the caller's pitch.
    std::vector<uint8_t> bytes;
    GpuTexture2DDesc desc;
    // The sizes below are unsigned differences, which would wrap to huge values for a reversed
    // box.
    bool emptyBox = box && (box->right <= box->left || box->bottom <= box->top);
    if (data && !emptyBox && !Gpu_Failed(m_device.Inner().GetTextureDesc(texture, &desc))) {
        // Without a box the size is that of the level, with the subresource number used as the mip
        // level: a width of 256 at subresource 3 gives 32. The shift can reach 0 on small levels,
        // hence the minimum of 1.
        uint32_t width = box ? box->right - box->left : std::max(1u, desc.width >> subresource);
        uint32_t height = box ? box->bottom - box->top : std::max(1u, desc.height >> subresource);
        uint32_t rowBytes = GpuKit_RowBytes(desc.format, width);
        uint32_t rows = GpuKit_RowCount(desc.format, height);
        // A pitch of 0 is read as tightly packed rows for the log; the inner context still
        // receives the caller's 0.
        uint32_t pitch = rowPitch ? rowPitch : rowBytes;
        const auto* from = static_cast<const uint8_t*>(data);
        // The last row counts without its padding, as the caller's memory may end right after it.
        // With 16-byte rows, a pitch of 64 and 4 rows this takes 64 * 3 + 16 = 208 bytes, not 256.
        if (rowBytes > 0 && rows > 0) bytes.assign(from, from + size_t(pitch) * (rows - 1) + rowBytes);
    }
    Log(Record_Format("UpdateSubresource(%s, %u, %s, %u)", Record_Name(texture).c_str(), subresource,
                      Record_Box(box).c_str(), rowPitch),
        std::move(bytes));
    m_inner.UpdateSubresource(texture, subresource, box, data, rowPitch);
}

void CRecordContext::CopySubresourceRegion(GpuTextureHandle dest, uint32_t destSubresource, uint32_t destX,
                                           uint32_t destY, GpuTextureHandle source, uint32_t sourceSubresource,
                                           const GpuBox* sourceBox)
{
    // The strings behind these c_str() pointers live until the end of the full statement, so they
    // outlast the formatting.
    Log(Record_Format("CopySubresourceRegion(%s, %u, %u, %u, %s, %u, %s)", Record_Name(dest).c_str(), destSubresource,
                      destX, destY, Record_Name(source).c_str(), sourceSubresource, Record_Box(sourceBox).c_str()));
    m_inner.CopySubresourceRegion(dest, destSubresource, destX, destY, source, sourceSubresource, sourceBox);
}

void CRecordContext::ResolveSubresource(GpuTextureHandle dest, uint32_t destSubresource, GpuTextureHandle source,
                                        uint32_t sourceSubresource, GpuFormat format)
{
    Log(Record_Format("ResolveSubresource(%s, %u, %s, %u, %u)", Record_Name(dest).c_str(), destSubresource,
                      Record_Name(source).c_str(), sourceSubresource, unsigned(format)));
    m_inner.ResolveSubresource(dest, destSubresource, source, sourceSubresource, format);
}

void CRecordContext::IASetInputLayout(GpuInputLayoutHandle layout)
{
    Log("IASetInputLayout(" + Record_Name(layout) + ")");
    m_inner.IASetInputLayout(layout);
}

// Besides logging, remembers what each slot reads from, which is what AppendVertices later walks
// through.
void CRecordContext::IASetVertexBuffers(uint32_t startSlot, uint32_t count, const GpuBufferHandle* buffers,
                                        const uint32_t* strides, const uint32_t* offsets)
{
    std::string text = Record_Format("IASetVertexBuffers(%u, %u", startSlot, count);
    for (uint32_t i = 0; i < count; ++i) {
        // Any of the three arrays may be null; its values are then logged and remembered as an
        // empty handle or 0.
        GpuBufferHandle buffer = buffers ? buffers[i] : GpuBufferHandle{};
        uint32_t stride = strides ? strides[i] : 0;
        uint32_t offset = offsets ? offsets[i] : 0;
        text += Record_Format(", %s stride=%u offset=%u", Record_Name(buffer).c_str(), stride, offset);
        // Slots beyond m_streams are logged and passed on, but their vertices will be absent from
        // the draw entries.
        if (startSlot + i < std::size(m_streams)) m_streams[startSlot + i] = Stream{buffer.id, stride, offset};
    }
    Log(text + ")");
    m_inner.IASetVertexBuffers(startSlot, count, buffers, strides, offsets);
}

void CRecordContext::IASetPrimitiveTopology(GpuTopology topology)
{
    Log(Record_Format("IASetPrimitiveTopology(%u)", unsigned(topology)));
    m_inner.IASetPrimitiveTopology(topology);
}

void CRecordContext::VSSetShader(GpuVertexShaderHandle shader)
{
    Log("VSSetShader(" + Record_Name(shader) + ")");
    m_inner.VSSetShader(shader);
}

void CRecordContext::PSSetShader(GpuPixelShaderHandle shader)
{
    Log("PSSetShader(" + Record_Name(shader) + ")");
    m_inner.PSSetShader(shader);
}

void CRecordContext::VSSetConstantBuffers(uint32_t startSlot, uint32_t count, const GpuBufferHandle* buffers)
{
    // Only the buffer names appear here; bytes put into a followed buffer are in its Unmap and
    // UpdateSubresource entries.
    Log(Bind("VSSetConstantBuffers", startSlot, count, buffers));
    m_inner.VSSetConstantBuffers(startSlot, count, buffers);
}

void CRecordContext::PSSetConstantBuffers(uint32_t startSlot, uint32_t count, const GpuBufferHandle* buffers)
{
    Log(Bind("PSSetConstantBuffers", startSlot, count, buffers));
    m_inner.PSSetConstantBuffers(startSlot, count, buffers);
}

void CRecordContext::PSSetShaderResources(uint32_t startSlot, uint32_t count, const GpuShaderResourceViewHandle* views)
{
    Log(Bind("PSSetShaderResources", startSlot, count, views));
    m_inner.PSSetShaderResources(startSlot, count, views);
}

void CRecordContext::PSSetSamplers(uint32_t startSlot, uint32_t count, const GpuSamplerStateHandle* samplers)
{
    Log(Bind("PSSetSamplers", startSlot, count, samplers));
    m_inner.PSSetSamplers(startSlot, count, samplers);
}

void CRecordContext::OMSetRenderTargets(uint32_t count, const GpuRenderTargetViewHandle* views,
                                        GpuDepthStencilViewHandle depth)
{
    Log(Record_Format("OMSetRenderTargets(%u, ", count) + Record_Names(count, views) + ", " + Record_Name(depth) + ")");
    m_inner.OMSetRenderTargets(count, views, depth);
}

void CRecordContext::OMSetBlendState(GpuBlendStateHandle state, const float blendFactor[4], uint32_t sampleMask)
{
    Log("OMSetBlendState(" + Record_Name(state) + ", " + Floats(blendFactor, 4) +
        Record_Format(", 0x%08X)", sampleMask));
    m_inner.OMSetBlendState(state, blendFactor, sampleMask);
}

void CRecordContext::OMSetDepthStencilState(GpuDepthStencilStateHandle state, uint32_t stencilRef)
{
    Log("OMSetDepthStencilState(" + Record_Name(state) + Record_Format(", %u)", stencilRef));
    m_inner.OMSetDepthStencilState(state, stencilRef);
}

void CRecordContext::RSSetState(GpuRasterizerStateHandle state)
{
    Log("RSSetState(" + Record_Name(state) + ")");
    m_inner.RSSetState(state);
}

void CRecordContext::RSSetViewports(uint32_t count, const GpuViewport* viewports)
{
    std::string text = Record_Format("RSSetViewports(%u", count);
    // A null array logs the count alone.
    for (uint32_t i = 0; viewports && i < count; ++i) {
        const GpuViewport& v = viewports[i];
        text += Record_Format(", %g,%g %gx%g depth %g..%g", double(v.topLeftX), double(v.topLeftY), double(v.width),
                              double(v.height), double(v.minDepth), double(v.maxDepth));
    }
    Log(text + ")");
    m_inner.RSSetViewports(count, viewports);
}

void CRecordContext::RSSetScissorRects(uint32_t count, const GpuRect* rects)
{
    std::string text = Record_Format("RSSetScissorRects(%u", count);
    for (uint32_t i = 0; rects && i < count; ++i)
        text += Record_Format(", %d,%d..%d,%d", rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
    Log(text + ")");
    m_inner.RSSetScissorRects(count, rects);
}

void CRecordContext::ClearRenderTargetView(GpuRenderTargetViewHandle view, const float colour[4])
{
    Log("ClearRenderTargetView(" + Record_Name(view) + ", " + Floats(colour, 4) + ")");
    m_inner.ClearRenderTargetView(view, colour);
}

void CRecordContext::ClearDepthStencilView(GpuDepthStencilViewHandle view, uint32_t clearFlags, float depth,
                                           uint8_t stencil)
{
    Log("ClearDepthStencilView(" + Record_Name(view) +
        Record_Format(", 0x%x, %g, %u)", clearFlags, double(depth), unsigned(stencil)));
    m_inner.ClearDepthStencilView(view, clearFlags, depth, stencil);
}

// Appends the bytes of vertices first to first + count - 1, one bound stream after another in slot
// order. With 3 vertices and strides of 12 and 8, that is 36 bytes of the first stream and then 24
// of the second. The bytes come from the buffer copies, so writes to a mapping that is still open
// do not show until Unmap.
void CRecordContext::AppendVertices(uint64_t first, uint64_t count, std::vector<uint8_t>* out) const
{
    for (const Stream& stream : m_streams) {
        auto contents = m_device.m_bufferContents.find(stream.buffer);
        if (!stream.buffer || contents == m_device.m_bufferContents.end()) continue;
        const std::vector<uint8_t>& bytes = contents->second;
        // Both ends are clamped to the copy, so a draw that runs past the buffer logs just the
        // part that exists. With offset 64, stride 32, first 2 and count 3 the range is 128 to
        // 224; a 200-byte buffer cuts it to 72 bytes. The 64-bit arguments keep the products from
        // wrapping at 32 bits, and a stride of 0 adds nothing.
        size_t begin = size_t(std::min<uint64_t>(bytes.size(), stream.offset + first * stream.stride));
        size_t end = size_t(std::min<uint64_t>(bytes.size(), begin + count * stream.stride));
        out->insert(out->end(), bytes.begin() + ptrdiff_t(begin), bytes.begin() + ptrdiff_t(end));
    }
}

void CRecordContext::Draw(uint32_t vertexCount, uint32_t startVertex)
{
    std::vector<uint8_t> vertices;
    // The bytes are copied now, so later updates to the buffers do not alter this entry.
    AppendVertices(startVertex, vertexCount, &vertices);
    Log(Record_Format("Draw(%u, %u)", vertexCount, startVertex), std::move(vertices));
    m_inner.Draw(vertexCount, startVertex);
}

void CRecordContext::IASetIndexBuffer(GpuBufferHandle buffer, GpuFormat format, uint32_t offset)
{
    Log(Record_Format("IASetIndexBuffer(%s, %u, %u)", Record_Name(buffer).c_str(), unsigned(format), offset));
    // DrawIndexed needs all three values to find and decode the indices in the buffer's copy.
    m_indexBuffer = buffer.id;
    m_indexFormat = format;
    m_indexOffset = offset;
    m_inner.IASetIndexBuffer(buffer, format, offset);
}

// The vertices the indices name, one after another (each vertex's streams in stream order), so
// an indexed draw carries what a draw of the same triangles without indices would.
void CRecordContext::DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex)
{
    std::vector<uint8_t> vertices;
    const uint32_t size = GpuKit_IndexBytes(m_indexFormat);
    auto contents = m_device.m_bufferContents.find(m_indexBuffer);
    // Without a usable index size or a copy of the buffer, the draw is still logged and passed on,
    // only without vertices.
    if (size != 0 && contents != m_device.m_bufferContents.end()) {
        const std::vector<uint8_t>& bytes = contents->second;
        for (uint64_t i = 0; i < indexCount; ++i) {
            // The buffer offset is in bytes but startIndex counts indices: with offset 6,
            // startIndex 3 and 2-byte indices, the first one is read at 6 + 3 * 2 = 12. The sum is
            // done in 64 bits so a large startIndex cannot wrap.
            const uint64_t at = m_indexOffset + (uint64_t(startIndex) + i) * size;
            // Indices lie in rising order, so once one does not fit, none after it will.
            if (at + size > bytes.size()) break;
            // Zeroed first because a 2-byte index fills only half of it; on a little-endian
            // machine that is the low half, which gives the right value. The size must not exceed
            // these 4 bytes.
            uint32_t index = 0;
            std::memcpy(&index, bytes.data() + at, size);
            // Signed 64-bit arithmetic lets baseVertex be negative: index 5 with base -2 is vertex
            // 3, while index 1 with base -2 is -1 and adds nothing.
            const int64_t vertex = int64_t(index) + baseVertex;
            // One vertex per call puts all the streams of a vertex side by side, whereas Draw lays
            // out each stream's whole run in turn. With a single stream the two layouts agree.
            if (vertex >= 0) AppendVertices(uint64_t(vertex), 1, &vertices);
        }
    }
    Log(Record_Format("DrawIndexed(%u, %u, %d)", indexCount, startIndex, baseVertex), std::move(vertices));
    m_inner.DrawIndexed(indexCount, startIndex, baseVertex);
}

void CRecordContext::Flush()
{
    Log("Flush()");
    m_inner.Flush();
}
