#pragma once
// The bitwise, shift, unary and conversion handlers (vm/VMBitwise.cpp; the opcode table reaches
// them through vm/VMHandlers.h).
//
// Invariants:
// - shr with VM_SHR_UNSIGNED fills with zeros at the operand's width for every count, on the
//   typed path as in the conversion variant; its result as a real is an unsigned number.
// - A typed conv into a 16-byte value writes flags 0 beside the payload and kind.

#include <cstdint>

// Bit 15 of a shr word: the unsigned shift.
constexpr uint32_t VM_SHR_UNSIGNED = 1u << 15;
