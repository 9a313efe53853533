// The device half of the recording back end: the device, adapter, swap chain and output
// wrappers, and the text forms of handles and descriptions.
#include "platform/record/RecordDevice.h"

#include "platform/GpuBackEndKit.h"
#include "platform/null/NullDevice.h"
#include "platform/record/RecordInternal.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Takes text and bytes by value and moves them on, so a temporary reaches the recording without
// being copied on the way. Calls with no payload leave data empty.
void Log(std::string text, std::vector<uint8_t> data = {})
{
    Gpu_Recording().Add(std::move(text), std::move(data));
}

// Copies the bytes, so a log entry stays valid after the caller's memory has changed or gone. A
// null pointer gives an empty vector whatever the size, since optional data may be absent.
std::vector<uint8_t> Bytes(const void* data, size_t size)
{
    if (!data) return {};
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

// Joins the kind and the low 16 bits of the id: id 0x00030005 of kind "buffer" gives "buffer#5".
// Ids that differ only in their upper bits share one text, so a name marks a slot and not one
// object for the whole run.
std::string Handle(const char* kind, uint32_t id)
{
    // The slot alone: serials and generations differ between runs, slots do not.
    return Record_Format("%s#%u", kind, id & 0xFFFF);
}

// The entry is written before the inner release happens. HandleType selects both the Record_Name
// and the Release overload that belong to the handle.
template <class HandleType>
void LogRelease(IGpuDevice& inner, HandleType handle)
{
    Log("Release(" + Record_Name(handle) + ")");
    inner.Release(handle);
}

// Logs a call that makes an object, with "-> <handle>" on success and "-> <result>" on failure,
// and gives its result back.
template <class HandleType>
GpuResult LogMade(GpuResult result, const std::string& call, const HandleType* handle, std::vector<uint8_t> data = {})
{
    // The handle is read through its pointer here, after the inner call has filled it; passed by
    // value, it could be evaluated before that call ran. A null pointer falls back to the result
    // text, so kGpuOk without a handle logs "-> ok".
    Log(call + " -> " + (Gpu_Failed(result) || !handle ? Record_Result(result) : Record_Name(*handle)),
        std::move(data));
    return result;
}

// The Describe overloads print flag sets in hex and enum values as numbers. The casts to unsigned
// are there because the arguments are variadic and %u expects that type. A changed label or order
// changes the text of the call's entry.
std::string Describe(const GpuBufferDesc& d)
{
    return Record_Format("byteWidth=%u usage=%u bind=0x%x cpu=0x%x", d.byteWidth, unsigned(d.usage), d.bindFlags,
                         d.cpuAccessFlags);
}

// Samples read as count/quality, so 4 samples at quality 0 print as "samples=4/0". GetTextureDesc
// formats its answer with this too, so a texture's creation and a later query can be compared as
// text.
std::string Describe(const GpuTexture2DDesc& d)
{
    return Record_Format("%ux%u mips=%u format=%u samples=%u/%u usage=%u bind=0x%x cpu=0x%x", d.width, d.height,
                         d.mipLevels, unsigned(d.format), d.sampleCount, d.sampleQuality, unsigned(d.usage),
                         d.bindFlags, d.cpuAccessFlags);
}

// One target's part of a blend description; the GpuBlendDesc overload puts it in brackets behind
// the target's number.
std::string Describe(const GpuRenderTargetBlendDesc& d)
{
    return Record_Format("enable=%d src=%u dest=%u op=%u srcAlpha=%u destAlpha=%u opAlpha=%u mask=0x%x", d.blendEnable,
                         unsigned(d.srcBlend), unsigned(d.destBlend), unsigned(d.blendOp), unsigned(d.srcBlendAlpha),
                         unsigned(d.destBlendAlpha), unsigned(d.blendOpAlpha), unsigned(d.renderTargetWriteMask));
}

// Each target is formatted by calls of its own and then appended, so the length limit of
// Record_Format applies to a piece and not to the whole text.
std::string Describe(const GpuBlendDesc& d)
{
    std::string text = Record_Format("alphaToCoverage=%d independent=%d", d.alphaToCoverageEnable,
                                     d.independentBlendEnable);
    // Targets past the first are used only with independent blending.
    int targets = d.independentBlendEnable ? 8 : 1;
    // Without independent blending this gives just " target0=(...)"; with it, target0 to target7
    // follow in order.
    for (int i = 0; i < targets; ++i) text += Record_Format(" target%d=(", i) + Describe(d.renderTarget[i]) + ")";
    return text;
}

// Serves both faces of a depth-stencil description, which tells them apart by the labels "front"
// and "back".
std::string Describe(const GpuStencilOpDesc& d)
{
    return Record_Format("fail=%u depthFail=%u pass=%u func=%u", unsigned(d.stencilFailOp),
                         unsigned(d.stencilDepthFailOp), unsigned(d.stencilPassOp), unsigned(d.stencilFunc));
}

// The label "write" occurs twice: first as the depth write flag, then in hex as the stencil write
// mask.
std::string Describe(const GpuDepthStencilDesc& d)
{
    return Record_Format("depth=%d write=%d func=%u stencil=%d read=0x%x write=0x%x", d.depthEnable, d.depthWriteAll,
                         unsigned(d.depthFunc), d.stencilEnable, unsigned(d.stencilReadMask),
                         unsigned(d.stencilWriteMask)) +
           " front=(" + Describe(d.frontFace) + ") back=(" + Describe(d.backFace) + ")";
}

// %g prints the two fractional biases in short form, so 0.5 stays "0.5" and zero prints as "0";
// depthBias is a signed whole number and may print with a minus.
std::string Describe(const GpuRasterizerDesc& d)
{
    return Record_Format(
        "fill=%u cull=%u ccw=%d bias=%d biasClamp=%g slopeBias=%g clip=%d scissor=%d msaa=%d aaLines=%d",
        unsigned(d.fillMode), unsigned(d.cullMode), d.frontCounterClockwise, d.depthBias, d.depthBiasClamp,
        d.slopeScaledDepthBias, d.depthClipEnable, d.scissorEnable, d.multisampleEnable, d.antialiasedLineEnable);
}

// Address modes follow in the order U, V, W. The level range prints as min..max, so limits of 0
// and 8 give "lod=0..8".
std::string Describe(const GpuSamplerDesc& d)
{
    return Record_Format("filter=0x%x address=%u,%u,%u lodBias=%g aniso=%u compare=%u border=%g,%g,%g,%g lod=%g..%g",
                         d.filter, unsigned(d.addressU), unsigned(d.addressV), unsigned(d.addressW), d.mipLodBias,
                         d.maxAnisotropy, unsigned(d.comparisonFunc), d.borderColor[0], d.borderColor[1],
                         d.borderColor[2], d.borderColor[3], d.minLod, d.maxLod);
}

// The window appears as 1 or 0, for present or absent: its pointer value would differ between runs
// and make equal calls log unequal text.
std::string Describe(const GpuSwapChainDesc& d)
{
    return Record_Format("%ux%u refresh=%u/%u format=%u samples=%u/%u usage=0x%x buffers=%u window=%d windowed=%d "
                         "effect=%u flags=0x%x",
                         d.width, d.height, d.refreshNumerator, d.refreshDenominator, unsigned(d.format), d.sampleCount,
                         d.sampleQuality, d.bufferUsage, d.bufferCount, d.window != nullptr, d.windowed, d.swapEffect,
                         d.flags);
}

// Owns the output it forwards to. Unlike the swap chain wrapper it has no logging destructor, so
// dropping an output leaves no entry.
class CRecordOutput final : public IGpuOutput {
public:
    explicit CRecordOutput(std::unique_ptr<IGpuOutput> inner) : m_inner(std::move(inner)) {}

    // Only the result is logged; the description goes back to the caller without appearing in the
    // entry.
    GpuResult GetDesc(GpuOutputDesc* desc) override
    {
        GpuResult result = m_inner->GetDesc(desc);
        Log("Output.GetDesc() -> " + Record_Result(result));
        return result;
    }

    // The entry appears once the inner wait has returned, because it carries the wait's result.
    GpuResult WaitForVBlank() override
    {
        GpuResult result = m_inner->WaitForVBlank();
        Log("Output.WaitForVBlank() -> " + Record_Result(result));
        return result;
    }

private:
    std::unique_ptr<IGpuOutput> m_inner;
};

// Owns the swap chain it forwards to. Its methods call the inner object first, log the arguments
// with the result, and return that result unchanged.
class CRecordSwapChain final : public IGpuSwapChain {
public:
    explicit CRecordSwapChain(std::unique_ptr<IGpuSwapChain> inner) : m_inner(std::move(inner)) {}
    // The body runs before m_inner is destroyed, so this entry precedes whatever the inner swap
    // chain does in its own destructor.
    ~CRecordSwapChain() override { Log("SwapChain.Release()"); }

    // On success the entry ends in the texture's name, so later calls that use the back buffer can
    // be matched to it by slot.
    GpuResult GetBuffer(uint32_t index, GpuTextureHandle* texture) override
    {
        return LogMade(m_inner->GetBuffer(index, texture), Record_Format("SwapChain.GetBuffer(%u)", index), texture);
    }

    // The numbers keep the parameter order: 2 buffers of 1280 by 720 start the entry as
    // "SwapChain.ResizeBuffers(2, 1280, 720, ".
    GpuResult ResizeBuffers(uint32_t count, uint32_t width, uint32_t height, GpuFormat format, uint32_t flags) override
    {
        GpuResult result = m_inner->ResizeBuffers(count, width, height, format, flags);
        Log(Record_Format("SwapChain.ResizeBuffers(%u, %u, %u, %u, 0x%x) -> ", count, width, height, unsigned(format),
                          flags) +
            Record_Result(result));
        return result;
    }

    GpuResult SetFullscreenState(bool fullscreen) override
    {
        GpuResult result = m_inner->SetFullscreenState(fullscreen);
        Log(Record_Format("SwapChain.SetFullscreenState(%d) -> ", fullscreen) + Record_Result(result));
        return result;
    }

    // The entry shows that the state was asked for and the result, but not the state that was
    // read.
    GpuResult GetFullscreenState(bool* fullscreen) override
    {
        GpuResult result = m_inner->GetFullscreenState(fullscreen);
        Log("SwapChain.GetFullscreenState() -> " + Record_Result(result));
        return result;
    }

    GpuResult Present(uint32_t syncInterval, uint32_t flags) override
    {
        GpuResult result = m_inner->Present(syncInterval, flags);
        Log(Record_Format("SwapChain.Present(%u, 0x%x) -> ", syncInterval, flags) + Record_Result(result));
        return result;
    }

    GpuResult GetContainingOutput(std::unique_ptr<IGpuOutput>* output) override
    {
        GpuResult result = m_inner->GetContainingOutput(output);
        Log("SwapChain.GetContainingOutput() -> " + Record_Result(result));
        // Wrapping the output makes later calls on it reach the log as well. Both the out pointer
        // and what it holds are checked, so a call that gave no output makes no wrapper around
        // null. The move hands the inner output to the wrapper, which is then its one owner.
        if (output && *output) *output = Record_WrapOutput(std::move(*output));
        return result;
    }

private:
    std::unique_ptr<IGpuSwapChain> m_inner;
};

} // namespace

// Formats into a fixed buffer: vsnprintf cuts the text at 1023 characters and ends it with a zero
// byte. Texts that may grow longer are joined from several results, as the blend and input layout
// entries are.
std::string Record_Format(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Only kGpuOk gives "ok". Another code prints as at least eight hex digits, so the value 1 becomes
// "0x00000001".
std::string Record_Result(GpuResult result)
{
    return result == kGpuOk ? "ok" : Record_Format("0x%08X", unsigned(result));
}

// The overloads below take their label from the handle's type, which keeps a buffer and a texture
// in the same slot number apart: "buffer#3" and "texture#3".
std::string Record_Name(GpuBufferHandle handle)
{
    return Handle("buffer", handle.id);
}
std::string Record_Name(GpuTextureHandle handle)
{
    return Handle("texture", handle.id);
}
std::string Record_Name(GpuShaderResourceViewHandle handle)
{
    return Handle("srv", handle.id);
}
std::string Record_Name(GpuRenderTargetViewHandle handle)
{
    return Handle("rtv", handle.id);
}
std::string Record_Name(GpuDepthStencilViewHandle handle)
{
    return Handle("dsv", handle.id);
}
std::string Record_Name(GpuVertexShaderHandle handle)
{
    return Handle("vs", handle.id);
}
std::string Record_Name(GpuPixelShaderHandle handle)
{
    return Handle("ps", handle.id);
}
std::string Record_Name(GpuInputLayoutHandle handle)
{
    return Handle("layout", handle.id);
}
std::string Record_Name(GpuBlendStateHandle handle)
{
    return Handle("blend", handle.id);
}
std::string Record_Name(GpuDepthStencilStateHandle handle)
{
    return Handle("depth", handle.id);
}
std::string Record_Name(GpuRasterizerStateHandle handle)
{
    return Handle("raster", handle.id);
}
std::string Record_Name(GpuSamplerStateHandle handle)
{
    return Handle("sampler", handle.id);
}

// Prints the near corner, then the far one: left, top and front of 0 with right 64, bottom 32 and
// back 1 give "0,0,0..64,32,1". A null box prints as "whole".
std::string Record_Box(const GpuBox* box)
{
    if (!box) return "whole";
    return Record_Format("%u,%u,%u..%u,%u,%u", box->left, box->top, box->front, box->right, box->bottom, box->back);
}

// Lets callers make the wrapper without seeing its class, which is local to this source. It takes
// ownership, and inner must not be null because the wrapper's methods call through it unchecked.
std::unique_ptr<IGpuSwapChain> Record_WrapSwapChain(std::unique_ptr<IGpuSwapChain> inner)
{
    return std::make_unique<CRecordSwapChain>(std::move(inner));
}

std::unique_ptr<IGpuOutput> Record_WrapOutput(std::unique_ptr<IGpuOutput> inner)
{
    return std::make_unique<CRecordOutput>(std::move(inner));
}

// Makes the null device first and wraps it only on success. The entry is written either way, and
// on failure *device is left as it was.
GpuResult RecordDevice_Create(IWindow* window, GpuDriverType driverType, const GpuFeatureLevel* levels,
                              uint32_t levelCount, std::unique_ptr<IGpuDevice>* device, GpuFeatureLevel* chosenLevel)
{
    std::unique_ptr<IGpuDevice> inner;
    GpuResult result = NullDevice_Create(window, driverType, levels, levelCount, &inner, chosenLevel);
    Log(Record_Format("CreateDevice(driver=%u, levels=%u) -> ", unsigned(driverType), levelCount) +
        Record_Result(result));
    if (!Gpu_Failed(result)) *device = std::make_unique<CRecordDevice>(std::move(inner));
    return result;
}

// Initialisers run in the order the members are declared, so m_inner is set before the other two
// call through it. The context merely stores the reference to this device, which is still being
// built at that moment.
CRecordDevice::CRecordDevice(std::unique_ptr<IGpuDevice> inner)
    : m_inner(std::move(inner)), m_context(*this, m_inner->GetImmediateContext()), m_adapter(m_inner->GetAdapter())
{}

// Runs before the members are destroyed, so the entry is written while the inner device still
// exists.
CRecordDevice::~CRecordDevice()
{
    Log("Device.Release()");
}

GpuResult CRecordAdapter::GetDesc(GpuAdapterDesc* desc)
{
    GpuResult result = m_inner.GetDesc(desc);
    Log("Adapter.GetDesc() -> " + Record_Result(result));
    return result;
}

// The entry names the index, so a loop over the outputs shows up as one entry for each step,
// including the one that fails.
GpuResult CRecordAdapter::EnumOutputs(uint32_t index, std::unique_ptr<IGpuOutput>* output)
{
    GpuResult result = m_inner.EnumOutputs(index, output);
    Log(Record_Format("Adapter.EnumOutputs(%u) -> ", index) + Record_Result(result));
    // An output found here gets the same wrapper as one from a swap chain, so its own calls are
    // logged too.
    if (output && *output) *output = Record_WrapOutput(std::move(*output));
    return result;
}

GpuResult CRecordDevice::CheckMultisampleQualityLevels(GpuFormat format, uint32_t sampleCount, uint32_t* qualityLevels)
{
    GpuResult result = m_inner->CheckMultisampleQualityLevels(format, sampleCount, qualityLevels);
    // Success logs the number itself, such as "-> 4"; a failure or a null out pointer logs the
    // result, as there is no number to read.
    Log(Record_Format("CheckMultisampleQualityLevels(%u, %u) -> ", unsigned(format), sampleCount) +
        (Gpu_Failed(result) || !qualityLevels ? Record_Result(result) : Record_Format("%u", *qualityLevels)));
    return result;
}

// Beside logging the call, this starts the shadow copy of the buffer in m_bufferContents, under
// the handle's full id and not just its slot.
GpuResult CRecordDevice::CreateBuffer(const GpuBufferDesc& desc, const GpuSubresourceData* initial,
                                      GpuBufferHandle* buffer)
{
    GpuResult result = m_inner->CreateBuffer(desc, initial, buffer);
    // Copies byteWidth bytes, so initial->data must hold at least that many. The same bytes serve
    // the shadow and the log entry.
    std::vector<uint8_t> contents = initial ? Bytes(initial->data, desc.byteWidth) : std::vector<uint8_t>{};
    if (!Gpu_Failed(result) && buffer) {
        std::vector<uint8_t>& shadow = m_bufferContents[buffer->id];
        // Copied and not moved, because contents is still needed for the log entry below. The
        // assignment also replaces whatever was kept under a reused id.
        shadow = contents;
        // The resize adds zero bytes, so the shadow is byteWidth long even without initial data: a
        // 64-byte buffer made empty gets 64 zeros here, while its log entry carries no bytes.
        shadow.resize(desc.byteWidth);
    }
    return LogMade(result, "CreateBuffer(" + Describe(desc) + (initial ? " initial" : "") + ")", buffer,
                   std::move(contents));
}

GpuResult CRecordDevice::CreateTexture2D(const GpuTexture2DDesc& desc, const GpuSubresourceData* initial,
                                         GpuTextureHandle* texture)
{
    GpuResult result = m_inner->CreateTexture2D(desc, initial, texture);
    // The top level's rows, laid out with the caller's pitch.
    std::vector<uint8_t> contents;
    // Row size and row count depend on the format as well as the dimensions, so both come from the
    // kit's helpers.
    uint32_t rowBytes = GpuKit_RowBytes(desc.format, desc.width);
    uint32_t rows = GpuKit_RowCount(desc.format, desc.height);
    // Zero rows must stop here: rows - 1 would wrap around to 4294967295 in the size below.
    if (initial && initial->data && rowBytes > 0 && rows > 0) {
        // A pitch of 0 is taken as rows packed without gaps.
        uint32_t pitch = initial->rowPitch ? initial->rowPitch : rowBytes;
        // The last row counts only its own bytes, since the caller's memory may end there: 4 rows
        // of 100 bytes at a pitch of 256 give 256 * 3 + 100 = 868. The cast makes the product
        // size_t, where 32 bits could overflow.
        contents = Bytes(initial->data, size_t(pitch) * (rows - 1) + rowBytes);
    }
    return LogMade(result, "CreateTexture2D(" + Describe(desc) + (initial ? " initial" : "") + ")", texture,
                   std::move(contents));
}

// The entry ties a view to its texture, as in "CreateShaderResourceView(texture#4) -> srv#2", so a
// later use of the view can be traced back. The two functions below do the same for their views.
GpuResult CRecordDevice::CreateShaderResourceView(GpuTextureHandle texture, GpuShaderResourceViewHandle* view)
{
    return LogMade(m_inner->CreateShaderResourceView(texture, view),
                   "CreateShaderResourceView(" + Record_Name(texture) + ")", view);
}

GpuResult CRecordDevice::CreateRenderTargetView(GpuTextureHandle texture, GpuRenderTargetViewHandle* view)
{
    return LogMade(m_inner->CreateRenderTargetView(texture, view),
                   "CreateRenderTargetView(" + Record_Name(texture) + ")", view);
}

GpuResult CRecordDevice::CreateDepthStencilView(GpuTextureHandle texture, GpuDepthStencilViewHandle* view)
{
    return LogMade(m_inner->CreateDepthStencilView(texture, view),
                   "CreateDepthStencilView(" + Record_Name(texture) + ")", view);
}

GpuResult CRecordDevice::GetTextureDesc(GpuTextureHandle texture, GpuTexture2DDesc* desc)
{
    GpuResult result = m_inner->GetTextureDesc(texture, desc);
    // On success the entry holds the whole description; a failed call or a null desc leaves
    // nothing to describe, so the result stands in.
    Log("GetTextureDesc(" + Record_Name(texture) + ") -> " +
        (Gpu_Failed(result) || !desc ? Record_Result(result) : Describe(*desc)));
    return result;
}

// The text gives only the size; the code itself goes into the entry's data, where a test can
// compare it byte for byte. Pixel shaders are logged the same way.
GpuResult CRecordDevice::CreateVertexShader(const void* code, size_t size, GpuVertexShaderHandle* shader)
{
    return LogMade(m_inner->CreateVertexShader(code, size, shader),
                   Record_Format("CreateVertexShader(%zu bytes)", size), shader, Bytes(code, size));
}

GpuResult CRecordDevice::CreatePixelShader(const void* code, size_t size, GpuPixelShaderHandle* shader)
{
    return LogMade(m_inner->CreatePixelShader(code, size, shader), Record_Format("CreatePixelShader(%zu bytes)", size),
                   shader, Bytes(code, size));
}

GpuResult CRecordDevice::LinkShaders(GpuVertexShaderHandle vertex, GpuPixelShaderHandle pixel, std::string* log)
{
    GpuResult result = m_inner->LinkShaders(vertex, pixel, log);
    // The result is reduced to "ok" or "failed", and the message the inner device may put in *log
    // is not part of the entry.
    Log(Record_Format("LinkShaders(%s, %s) -> %s", Record_Name(vertex).c_str(), Record_Name(pixel).c_str(),
                      Gpu_Failed(result) ? "failed" : "ok"));
    return result;
}

GpuResult CRecordDevice::CreateInputLayout(const GpuInputElementDesc* elements, uint32_t count, const void* shaderCode,
                                           size_t shaderSize, GpuInputLayoutHandle* layout)
{
    GpuResult result = m_inner->CreateInputLayout(elements, count, shaderCode, shaderSize, layout);
    std::string text = "CreateInputLayout(";
    // A null elements array ends the loop before its first step, whatever count says, and the
    // entry then lists no elements.
    for (uint32_t i = 0; elements && i < count; ++i) {
        const GpuInputElementDesc& e = elements[i];
        // The separator goes before every element but the first. A missing name prints as "?",
        // because a null pointer must not reach %s. Name and index run together, so POSITION with
        // index 0 starts as "POSITION0".
        text += Record_Format("%s%s%u format=%u slot=%u offset=%u", i ? ", " : "",
                              e.semanticName ? e.semanticName : "?", e.semanticIndex, unsigned(e.format), e.inputSlot,
                              e.alignedByteOffset);
    }
    return LogMade(result, text + Record_Format("; %zu bytes of code)", shaderSize), layout);
}

// State objects are logged with their full description, so two equal descriptions give the same
// text up to the arrow even when the handles differ.
GpuResult CRecordDevice::CreateBlendState(const GpuBlendDesc& desc, GpuBlendStateHandle* state)
{
    return LogMade(m_inner->CreateBlendState(desc, state), "CreateBlendState(" + Describe(desc) + ")", state);
}

GpuResult CRecordDevice::CreateDepthStencilState(const GpuDepthStencilDesc& desc, GpuDepthStencilStateHandle* state)
{
    return LogMade(m_inner->CreateDepthStencilState(desc, state), "CreateDepthStencilState(" + Describe(desc) + ")",
                   state);
}

GpuResult CRecordDevice::CreateRasterizerState(const GpuRasterizerDesc& desc, GpuRasterizerStateHandle* state)
{
    return LogMade(m_inner->CreateRasterizerState(desc, state), "CreateRasterizerState(" + Describe(desc) + ")", state);
}

GpuResult CRecordDevice::CreateSamplerState(const GpuSamplerDesc& desc, GpuSamplerStateHandle* state)
{
    return LogMade(m_inner->CreateSamplerState(desc, state), "CreateSamplerState(" + Describe(desc) + ")", state);
}

GpuResult CRecordDevice::CreateSwapChain(const GpuSwapChainDesc& desc, std::unique_ptr<IGpuSwapChain>* swapChain)
{
    GpuResult result = m_inner->CreateSwapChain(desc, swapChain);
    // A swap chain is an object and has no handle to name, so the entry ends in the result.
    Log("CreateSwapChain(" + Describe(desc) + ") -> " + Record_Result(result));
    // Done last, and only if there is a swap chain: from here on the caller holds the wrapper, and
    // its calls and its release are logged.
    if (swapChain && *swapChain) *swapChain = Record_WrapSwapChain(std::move(*swapChain));
    return result;
}

GpuResult CRecordDevice::GetDeviceRemovedReason()
{
    GpuResult result = m_inner->GetDeviceRemovedReason();
    Log("GetDeviceRemovedReason() -> " + Record_Result(result));
    return result;
}

void CRecordDevice::Release(GpuBufferHandle handle)
{
    // The shadow ends with the buffer; kept longer, it would hold memory and pass for the contents
    // of a live buffer. Erasing an id that is not in the map does nothing.
    m_bufferContents.erase(handle.id);
    LogRelease(*m_inner, handle);
}

// This and the overloads below have no shadow to drop, so they just log and forward.
void CRecordDevice::Release(GpuTextureHandle handle)
{
    LogRelease(*m_inner, handle);
}
void CRecordDevice::Release(GpuShaderResourceViewHandle handle)
{
    LogRelease(*m_inner, handle);
}
void CRecordDevice::Release(GpuRenderTargetViewHandle handle)
{
    LogRelease(*m_inner, handle);
}
void CRecordDevice::Release(GpuDepthStencilViewHandle handle)
{
    LogRelease(*m_inner, handle);
}
void CRecordDevice::Release(GpuVertexShaderHandle handle)
{
    LogRelease(*m_inner, handle);
}
void CRecordDevice::Release(GpuPixelShaderHandle handle)
{
    LogRelease(*m_inner, handle);
}
void CRecordDevice::Release(GpuInputLayoutHandle handle)
{
    LogRelease(*m_inner, handle);
}
void CRecordDevice::Release(GpuBlendStateHandle handle)
{
    LogRelease(*m_inner, handle);
}
void CRecordDevice::Release(GpuDepthStencilStateHandle handle)
{
    LogRelease(*m_inner, handle);
}
void CRecordDevice::Release(GpuRasterizerStateHandle handle)
{
    LogRelease(*m_inner, handle);
}
void CRecordDevice::Release(GpuSamplerStateHandle handle)
{
    LogRelease(*m_inner, handle);
}
