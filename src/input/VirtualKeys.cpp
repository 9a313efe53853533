#include "input/VirtualKeys.h"

#include "core/IBuffer.h"
#include "core/RValue.h"
#include "runner/data/SaveValues.h"

namespace {

constexpr int32_t kVirtualKeysTag = 852;
constexpr int kRecordWholeValues = 10; // left, top, right, bottom, width, height, two spares, key, button

void ReadS16(IBuffer& buffer)
{
    RValue value;
    RValue_MakeUndefined(&value);
    if (buffer.Read(BUFFER_S16, &value) < 0) Save_MarkReadFailed();
    RValue_Free(&value);
}

} // namespace

void IO_SaveVirtualKeys(IBuffer* buffer)
{
    Save_WriteS32(*buffer, kVirtualKeysTag);
    Save_WriteS32(*buffer, 0);
}

bool IO_LoadVirtualKeys(IBuffer* buffer)
{
    if (Save_ReadS32(*buffer) != kVirtualKeysTag) return false;
    const int32_t count = Save_ReadCount(*buffer, 4);
    for (int32_t i = 0; i < count && !Save_ReadFailed(); ++i) {
        ReadS16(*buffer);
        ReadS16(*buffer);
        for (int j = 0; j < kRecordWholeValues; ++j) Save_ReadS32(*buffer);
    }
    return !Save_ReadFailed();
}

void IO_UpdateVirtualKeys() {}
