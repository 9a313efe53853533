/*
 * Fills, prints and compares input records. Describe and Equals check for a nonzero size, which
 * Init provides, and both take their byte count from StoredSize, so an out-of-range size cannot
 * lead them past the array.
 */
#include "net/rollback/GameInput.h"

#include <cstdio>
#include <cstring>

#include "net/rollback/RollbackLog.h"

namespace rollback {

void GameInput::Init(const uint8_t* source, int32_t newSize)
{
    ROLLBACK_CHECK(newSize != 0, "new_size");
    ROLLBACK_CHECK(newSize > 0 && newSize <= kCapacity, "new_size <= GAMEINPUT_MAX_BYTES * GAMEINPUT_MAX_PLAYERS");
    generation = -1;
    frame = NullFrame;
    size = newSize;
    // Clears the whole array, not just newSize bytes, so nothing of an earlier, longer input
    // remains.
    std::memset(bits, 0, sizeof bits);
    if (source != nullptr) std::memcpy(bits, source, size_t(newSize));
}

void GameInput::Describe(char* buf, int bufSize, bool showFrame) const
{
    ROLLBACK_CHECK(buf != nullptr && bufSize > 0, "buf");
    ROLLBACK_CHECK(size != 0, "size");
    int written = showFrame ? std::snprintf(buf, size_t(bufSize), "(gen: %d, frame: %d, size: %d, bits:", generation,
                                            frame, size)
                            : std::snprintf(buf, size_t(bufSize), "(size:%d, bits:", size);
    // snprintf answers the length it wanted, not what it stored. If 30 characters were wanted with
    // bufSize 16, written becomes 15 and at points to the terminator.
    if (written < 0) written = 0;
    if (written > bufSize - 1) written = bufSize - 1;
    int remaining = bufSize - written;
    char* at = buf + written;
    auto append = [&](char c) {
        // The last byte is kept for the terminator, so a short buffer cuts the text but leaves it
        // terminated.
        if (remaining <= 1) return;
        *at++ = c;
        *at = '\0';
        --remaining;
    };
    const int bitCount = StoredSize() * 8;
    for (int i = 0; i < bitCount; ++i) {
        if (i % 8 == 0) append(' ');
        append((bits[i / 8] >> (i % 8)) & 1 ? '1' : '0');
    }
    append(')');
}

bool GameInput::Equals(const GameInput& other, bool bitsOnly) const
{
    bool same = true;
    if (!bitsOnly) {
        if (generation != other.generation) {
            Log("generations don't match: %d, %d\n", generation, other.generation);
            same = false;
        }
        if (frame != other.frame) {
            Log("frames don't match: %d, %d\n", frame, other.frame);
            same = false;
        }
    }
    if (size != other.size) {
        Log("sizes don't match: %d, %d\n", size, other.size);
        same = false;
    }
    if (std::memcmp(bits, other.bits, size_t(StoredSize())) != 0) {
        Log("bits don't match\n");
        same = false;
    }
    // Comes after the comparisons, so the differences are already logged when a zero size trips
    // the check.
    ROLLBACK_CHECK(size && other.size, "size && other.size");
    return same;
}

} // namespace rollback
