#pragma once
// What buffers need of the graphics device (surface pixels) and of the drawing subsystem
// (vertex buffers), reached through hooks that those subsystems install at start-up: the
// script library sits below them and cannot call them directly. A null hook answers that the
// surface or vertex buffer does not exist.

#include <cstdint>
#include "core/Hook.h"

// The fields of a vertex buffer that buffer copies read.
struct BufferVertexBufferInfo {
    const uint8_t* data = nullptr; // the vertex bytes; null when frozen (no CPU copy)
    int32_t vertexCount = 0;
    bool frozen = false;
    int32_t formatId = -1; // -1: no format
};

struct BufferDeviceHooks {
    Optional<bool(int32_t surface)> surfaceExists;
    Optional<int32_t(int32_t surface)> surfaceWidth;
    Optional<int32_t(int32_t surface)> surfaceHeight;
    // The whole surface as width x height x 4 bytes (red, green, blue, alpha; rows from the
    // top, nothing between rows) in a new block from MemoryManager::Alloc, or null.
    Optional<uint8_t*(int32_t surface, int32_t width, int32_t height)> readSurfacePixels;
    // Replaces every pixel of the surface with bytes in the same layout.
    Optional<void(int32_t surface, const uint8_t* pixels, int32_t width, int32_t height)> writeSurfacePixels;
    // False when no vertex buffer has that index.
    Optional<bool(int32_t index, BufferVertexBufferInfo* out)> vertexBuffer;
    // The vertex size in bytes of a vertex format, or -1 when there is no such format.
    Optional<int32_t(int32_t formatId)> vertexFormatSize;

    TWL_HOOK_FIELDS(surfaceExists, surfaceWidth, surfaceHeight, readSurfacePixels, writeSurfacePixels, vertexBuffer,
                    vertexFormatSize)
};

// Owners set their own fields: Buffer_DeviceHooks().surfaceExists = Surface_Exists.
BufferDeviceHooks& Buffer_DeviceHooks();

bool BufferDevice_SurfaceExists(int32_t surface);
// Width and height of a surface; false when it does not exist or either is not above 0.
bool BufferDevice_SurfaceSize(int32_t surface, int32_t* width, int32_t* height);
