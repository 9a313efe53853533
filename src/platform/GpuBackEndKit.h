#pragma once
// GpuBackEndKit: what every device back end builds on: object tables named by handle ids,
// device serials, format sizes, the map rule, the injected present faults and the back-buffer
// half of a swap chain.

#include "platform/Gpu.h"

#include <cstdint>
#include <utility>
#include <vector>

// A serial for a new device, shared by every back end so that no two live devices have the same.
uint32_t GpuKit_NewDeviceSerial();

// Bytes per texel of an uncompressed format the layer knows, else 0.
uint32_t GpuKit_FormatBytes(GpuFormat format);
// Bytes of one index of an index format (R16Uint, R32Uint), else 0.
uint32_t GpuKit_IndexBytes(GpuFormat format);
// Whether a buffer may be made so: an index buffer takes no CPU access, since it is filled at
// creation or by UpdateSubresource, where the back ends see every index they will draw.
bool GpuKit_BufferDescAllowed(const GpuBufferDesc& desc);
// Whether the layer knows the format at all, compressed ones included.
bool GpuKit_FormatKnown(GpuFormat format);
// Bytes of one 4 x 4 block of a block-compressed format, else 0.
uint32_t GpuKit_BlockBytes(GpuFormat format);
// Bytes of one row of texels (of 4 x 4 blocks for a compressed format) of a given width, and
// the number of such rows in a given height.
uint32_t GpuKit_RowBytes(GpuFormat format, uint32_t width);
uint32_t GpuKit_RowCount(GpuFormat format, uint32_t height);
// Whether the device can make textures of the format (compressed ones need S3TC).
bool GpuKit_FormatSupported(const IGpuDevice& device, GpuFormat format);
// The fault the test hooks inject into the next creation or map of that kind, taken once.
GpuResult GpuKit_TakeBufferFault();
GpuResult GpuKit_TakeTextureFault();
GpuResult GpuKit_TakeMapFault();
// Levels of a full mip chain down to 1 x 1.
uint32_t GpuKit_FullMipCount(uint32_t width, uint32_t height);
// Whether a resource with these CPU access flags may be mapped this way.
bool GpuKit_MapAllowed(GpuMap type, uint32_t cpuAccessFlags);
// The result the test hooks inject into the next Present, taken once (kGpuOk when none).
GpuResult GpuKit_TakePresentFault();

// Objects of one kind, named by ids that carry the slot, its generation and the device's
// serial, so an id outlives neither its object nor its device.
template <class T>
class CGpuSlotTable {
public:
    explicit CGpuSlotTable(uint32_t deviceSerial) : m_serial(deviceSerial & 0xFF) {}

    uint32_t Add(T value)
    {
        uint32_t index;
        if (!m_free.empty()) {
            index = m_free.back();
            m_free.pop_back();
        } else {
            if (m_slots.size() >= 0xFFFF) return 0;
            index = uint32_t(m_slots.size());
            m_slots.push_back(Slot{});
        }
        Slot& slot = m_slots[index];
        slot.value = std::move(value);
        slot.used = true;
        return (m_serial << 24) | (uint32_t(slot.generation) << 16) | (index + 1);
    }

    T* Get(uint32_t id)
    {
        Slot* slot = Find(id);
        return slot ? &slot->value : nullptr;
    }

    // The object leaves the table; the caller frees what it holds.
    bool Remove(uint32_t id, T* out)
    {
        Slot* slot = Find(id);
        if (!slot) return false;
        *out = std::move(slot->value);
        slot->value = T{};
        slot->used = false;
        slot->generation = uint8_t(slot->generation + 1);
        m_free.push_back((id & 0xFFFF) - 1);
        return true;
    }

    template <class F>
    void ForEach(F&& f)
    {
        for (Slot& slot : m_slots)
            if (slot.used) f(slot.value);
    }

private:
    struct Slot {
        T value{};
        uint8_t generation = 1;
        bool used = false;
    };

    Slot* Find(uint32_t id)
    {
        uint32_t index = (id & 0xFFFF);
        if (index == 0 || (id >> 24) != m_serial || index > m_slots.size()) return nullptr;
        Slot& slot = m_slots[index - 1];
        if (!slot.used || slot.generation != uint8_t(id >> 16)) return nullptr;
        return &slot;
    }

    uint32_t m_serial;
    std::vector<Slot> m_slots;
    std::vector<uint32_t> m_free;
};

// The part of a swap chain that every back end shares: the back buffer, an ordinary texture of
// the chain's size made on its device, and the fullscreen state as last set.
class CGpuSwapChainBase : public IGpuSwapChain {
public:
    CGpuSwapChainBase(IGpuDevice& device, const GpuSwapChainDesc& desc) : m_device(device), m_desc(desc) {}
    ~CGpuSwapChainBase() override { m_device.Release(m_backBuffer); }

    GpuResult MakeBackBuffer();
    GpuResult GetBuffer(uint32_t index, GpuTextureHandle* texture) override;
    GpuResult GetFullscreenState(bool* fullscreen) override;

protected:
    // The back buffer made again at a new size and format, unless a view of it is still alive:
    // a size of 0 takes the window's (without a window the chain keeps its own), an unknown
    // format keeps the chain's.
    GpuResult RemakeBackBuffer(bool viewed, uint32_t width, uint32_t height, GpuFormat format);

    IGpuDevice& m_device;
    GpuSwapChainDesc m_desc;
    GpuTextureHandle m_backBuffer;
    bool m_fullscreen = false;
};
