#pragma once
// The direct entries of a buffer's byte read, peek and poke and of buffer_write, which compiled
// scripts call with the buffer's index as a plain number: no arguments packed, no built-in table
// searched. The script library answers them through the hooks the shell's wiring fills, with the
// rules of buffer_read, buffer_peek and buffer_poke for buffer_u8 and of buffer_write: an index
// that names no buffer raises "Illegal Buffer Index %d"; a read past the end raises "Attempting to
// read from outside the buffer, returning 0"; a peek past the end gives undefined and a poke there
// stores nothing. The index, offset and type are converted as int32 (a real truncated toward
// zero), in argument order.

#include <cstdint>

#include "core/Hook.h"
#include "script/Value.h"

struct RValue;

struct BufferDirectHooks {
    // result is a fresh undefined value: it becomes the byte (an int32 from 0 to 255), and the
    // cursor moves past it.
    Required<void(RValue* result, int32_t buffer)> readByte;
    // result is a fresh undefined value: it becomes the byte at offset, or stays undefined past
    // the end; the cursor stays.
    Required<void(RValue* result, int32_t buffer, int32_t offset)> peekByte;
    // The low 8 bits of value (as an int32) at offset; the cursor stays.
    Required<void(int32_t buffer, int32_t offset, const RValue* value)> pokeByte;
    // buffer_write's answer: 0, or below 0 when nothing was written.
    Required<int(int32_t buffer, int32_t type, const RValue* value)> write;

    TWL_HOOK_FIELDS(readByte, peekByte, pokeByte, write)
};
// The table the wiring fills; reached inline, since every direct call reads it.
extern BufferDirectHooks g_BufferDirectHooks;
inline BufferDirectHooks& BufferDirect_Hooks()
{
    return g_BufferDirectHooks;
}

namespace twl {

// buffer_read(buffer, buffer_u8)
inline Value BufferReadByte_Fast(int32_t buffer)
{
    Value byte = Undefined();
    BufferDirect_Hooks().readByte(byte.Raw(), buffer);
    return byte;
}
inline Value BufferReadByte_Fast(const Value& buffer)
{
    return BufferReadByte_Fast(buffer.ToInt32());
}

// buffer_peek(buffer, offset, buffer_u8)
inline Value BufferPeekByte_Fast(int32_t buffer, int32_t offset)
{
    Value byte = Undefined();
    BufferDirect_Hooks().peekByte(byte.Raw(), buffer, offset);
    return byte;
}
inline Value BufferPeekByte_Fast(const Value& buffer, const Value& offset)
{
    const int32_t index = buffer.ToInt32();
    return BufferPeekByte_Fast(index, offset.ToInt32());
}

// buffer_poke(buffer, offset, buffer_u8, value)
inline void BufferPokeByte_Fast(int32_t buffer, int32_t offset, const Value& value)
{
    BufferDirect_Hooks().pokeByte(buffer, offset, value.Raw());
}
inline void BufferPokeByte_Fast(const Value& buffer, const Value& offset, const Value& value)
{
    const int32_t index = buffer.ToInt32();
    BufferPokeByte_Fast(index, offset.ToInt32(), value);
}

// buffer_write(buffer, type, value)
inline int BufferWrite_Fast(int32_t buffer, int32_t type, const Value& value)
{
    return BufferDirect_Hooks().write(buffer, type, value.Raw());
}
inline int BufferWrite_Fast(const Value& buffer, const Value& type, const Value& value)
{
    const int32_t index = buffer.ToInt32();
    return BufferWrite_Fast(index, type.ToInt32(), value);
}

} // namespace twl
