#pragma once
// What the rollback core's fuzz targets share: the fuzz input read byte by byte (zeros once it
// runs out), and a failed consistency check, which shows its box before it ends the process,
// turned at the box into an abort that the fuzzer reports with the check's text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzSupport.h"
#include "platform/MessageBox.h"

class FuzzBytes {
public:
    FuzzBytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_at >= m_size; }
    uint8_t U8() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint16_t U16() { return uint16_t(U8() | (U8() << 8)); }
    uint32_t U32() { return uint32_t(U16()) | (uint32_t(U16()) << 16); }
    int32_t I32() { return int32_t(U32()); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

inline int Fuzz_AbortOnRollbackCheck(MessageBoxKind, const char*, const char* text, const MessageBoxButton*, int)
{
    std::fprintf(stderr, "%s\n", text);
    std::abort();
}

// For LLVMFuzzerInitialize: quiet consoles, and the checks' boxes abort.
inline void Fuzz_InitializeRollback()
{
    Fuzz_QuietConsoles();
    MessageBox_SetHandler(Fuzz_AbortOnRollbackCheck);
}
