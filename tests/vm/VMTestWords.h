#pragma once
// Instruction words and code blocks for the interpreter's tests, spelled as the listing does.

#include <cstdint>
#include <cstring>
#include <vector>

#include "vm/VMInstruction.h"

namespace vmtest {

constexpr uint32_t Word(uint8_t opcode, uint32_t firstType = 0, uint32_t secondType = 0, int32_t immediate = 0)
{
    return uint32_t(opcode) << 24 | (secondType & 0xF) << 20 | (firstType & 0xF) << 16 | (uint32_t(immediate) & 0xFFFF);
}

constexpr uint32_t BranchWord(uint8_t opcode, int32_t units)
{
    return uint32_t(opcode) << 24 | (uint32_t(units) & 0x7FFFFF);
}

// Code bytes from words; an 8-byte operand is two words, low first.
struct Code {
    std::vector<uint32_t> words;

    Code& Add(uint32_t word)
    {
        words.push_back(word);
        return *this;
    }
    Code& Add64(uint64_t operand)
    {
        words.push_back(uint32_t(operand));
        words.push_back(uint32_t(operand >> 32));
        return *this;
    }
    Code& AddReal(double value)
    {
        uint64_t bits;
        std::memcpy(&bits, &value, 8);
        return Add64(bits);
    }
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(words.data()); }
    int32_t Length() const { return int32_t(words.size() * 4); }
};

} // namespace vmtest
