#pragma once
// RandomBytes: bytes from the operating system's random source (getrandom), for values a peer
// must not predict: WebSocket keys and the masks of a client's frames.

#include <cstddef>

// Fills the block; false when the source failed (the block is then unspecified).
bool RandomBytes_Fill(void* data, size_t size);
