#pragma once
// The built-in image table, drawn at build time by make_builtin_images (tools/builtinimages) into
// a source of this library.

#include <cstdint>

extern const unsigned char kBuiltinImageTable[];
extern const uint32_t kBuiltinImageTableSize;
