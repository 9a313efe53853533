#pragma once
// Base64: bytes to and from standard RFC 4648 base64 text ('=' padded, no line breaks).

// Writes 4 * ceil(count / 3) characters and a terminating zero. A destination that cannot
// hold both raises a runtime error and is left untouched.
void base64_encode(const void* source, int count, char* dest, int destSize);

// Decodes a zero-terminated text. Input ends at its terminator, at '=' or at any character
// outside the alphabet; it is never an error. Bytes that do not fit are dropped; with
// addTerminator the last byte of the destination is kept for the terminating zero.
void base64_decode(const char* source, void* dest, int destSize, bool addTerminator);

// The byte count base64_decode produces for the text; a stray character or '=' before the
// last group can only make the decode shorter, never longer.
int base64_decoded_size(const char* source);
