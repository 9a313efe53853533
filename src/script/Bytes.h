#pragma once
// Blocks of plain bytes for compiled code that keeps many small records of numbers beside the
// values it makes (the text library's glyph quads): the collector owns a block as it owns a
// struct, so a record array lives exactly as long as the struct member that holds it, at one byte
// a byte instead of a value's 16 for every number.
//
// Invariant: the bytes are reached only while a value holds the block (a value the caller keeps,
// or a member of a struct it keeps); the pointer is good until the block is resized.

#include <cstddef>
#include <cstdint>

#include "script/Value.h"

namespace twl {

// A new block of size bytes, all zero.
Value Bytes(size_t size);
// The block's bytes and their count; null and 0 for a value that holds no block.
uint8_t* BytesData(const Value& block);
size_t BytesSize(const Value& block);

} // namespace twl
