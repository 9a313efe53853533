#pragma once
// GameInput: one frame's input bytes, tagged with their frame and generation.
//
// Bit i is bit (i mod 8) of byte i / 8, least significant first. size is 1 to 30 for every
// record the core makes; the operations below never read or write past the 30 bytes, whatever
// size a record arriving from outside claims.

#include <cstdint>

namespace rollback {

struct GameInput {
    static constexpr int32_t NullFrame = -1;
    // Bytes of one player's input, or of all players' packed together where a caller packs them.
    static constexpr int kCapacity = 30;

    int32_t generation = -1;
    int32_t frame = NullFrame;
    int32_t size = 0;
    uint8_t bits[kCapacity] = {};

    // newSize 1 to 30; bits may be null (all zero), else newSize bytes are copied.
    void Init(const uint8_t* source, int32_t newSize);
    // A one-line text such as "(size:1, bits: 10100000)"; buf of bufSize bytes (callers pass 1024).
    void Describe(char* buf, int bufSize, bool showFrame) const;
    // Logs every difference; bitsOnly ignores generation and frame. Bytes are compared over this
    // record's size.
    bool Equals(const GameInput& other, bool bitsOnly) const;

    // size within the record's storage, for reads by value.
    int StoredSize() const { return size < 0 ? 0 : (size > kCapacity ? kCapacity : size); }
};

} // namespace rollback
