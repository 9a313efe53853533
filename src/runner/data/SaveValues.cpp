/*
 * Moves saved-game values through an IBuffer. The numeric calls are casts around WriteNumber and
 * ReadNumber, which carry a double; it holds every 32-bit integer and float exactly, so nothing is
 * lost on the way. A failed read gives 0 or an empty text and sets one flag shared by all buffers.
 * The flag stays set until cleared, so a caller can clear it, read a batch and test once.
 */
#include "runner/data/SaveValues.h"

#include <cstring>

#include "core/Convert.h"
#include "core/RValue.h"

namespace {

bool s_readFailed = false;

template <class T>
double Load(const uint8_t* bytes)
{
    T value;
    // Copied bytewise because the cursor need not be aligned for T.
    std::memcpy(&value, bytes, sizeof value);
    return double(value);
}

double ReadNumber(IBuffer& buffer, int dataType)
{
    // Saved games read hundreds of thousands of numbers: where the buffer's bytes lie plainly at
    // the cursor, they are decoded here, each of the four types the readers below pass as Read
    // decodes it.
    if (const uint8_t* bytes = buffer.TakeBytes(dataType == BUFFER_F64 ? 8 : 4)) {
        // Only the four listed types may come here: another would take 4 bytes above and decode 8
        // in the default case.
        switch (dataType) {
        case BUFFER_S32:
            return Load<int32_t>(bytes);
        case BUFFER_U32:
            return Load<uint32_t>(bytes);
        case BUFFER_F32:
            return Load<float>(bytes);
        default: // BUFFER_F64
            return Load<double>(bytes);
        }
    }
    RValue value;
    RValue_MakeUndefined(&value);
    if (buffer.Read(dataType, &value) < 0) {
        s_readFailed = true;
        RValue_Free(&value);
        return 0.0;
    }
    // Numbers decode to these kinds, which hold nothing to release; the general conversion is
    // left for anything else. Saved games read hundreds of thousands of them.
    switch (value.Kind()) {
    case VALUE_REAL:
        return value.AsReal();
    case VALUE_INT32:
        return double(value.AsInt32());
    case VALUE_INT64:
        return double(value.AsInt64());
    default:
        break;
    }
    const double number = RValue_ToReal(&value);
    RValue_Free(&value);
    return number;
}

void WriteNumber(IBuffer& buffer, int dataType, double number)
{
    RValue value;
    RValue_MakeReal(&value, number);
    buffer.Write(dataType, &value);
}

} // namespace

void Save_WriteS32(IBuffer& buffer, int32_t value)
{
    WriteNumber(buffer, BUFFER_S32, value);
}

void Save_WriteU32(IBuffer& buffer, uint32_t value)
{
    WriteNumber(buffer, BUFFER_U32, value);
}

void Save_WriteF32(IBuffer& buffer, float value)
{
    WriteNumber(buffer, BUFFER_F32, value);
}

void Save_WriteF64(IBuffer& buffer, double value)
{
    WriteNumber(buffer, BUFFER_F64, value);
}

// A flag takes a full 32-bit number in the buffer, as Save_ReadBool expects.
void Save_WriteBool(IBuffer& buffer, bool value)
{
    Save_WriteS32(buffer, value ? 1 : 0);
}

void Save_WriteString(IBuffer& buffer, const std::string& text)
{
    RValue value;
    RValue_MakeString(&value, text.c_str());
    buffer.Write(BUFFER_STRING, &value);
    RValue_Free(&value);
}

int32_t Save_ReadS32(IBuffer& buffer)
{
    return int32_t(ReadNumber(buffer, BUFFER_S32));
}

uint32_t Save_ReadU32(IBuffer& buffer)
{
    return uint32_t(ReadNumber(buffer, BUFFER_U32));
}

float Save_ReadF32(IBuffer& buffer)
{
    return float(ReadNumber(buffer, BUFFER_F32));
}

double Save_ReadF64(IBuffer& buffer)
{
    return ReadNumber(buffer, BUFFER_F64);
}

bool Save_ReadBool(IBuffer& buffer)
{
    return Save_ReadS32(buffer) > 0;
}

std::string Save_ReadString(IBuffer& buffer)
{
    RValue value;
    RValue_MakeUndefined(&value);
    if (buffer.Read(BUFFER_STRING, &value) < 0) s_readFailed = true;
    std::string text;
    const char* saved = value.kind == VALUE_STRING ? Convert_StringText(&value) : nullptr;
    // Copied before the value is freed, since the pointer may refer to text the value holds.
    if (saved != nullptr) text = saved;
    RValue_Free(&value);
    return text;
}

void Save_ClearReadFailure()
{
    s_readFailed = false;
}

bool Save_ReadFailed()
{
    return s_readFailed;
}

void Save_MarkReadFailed()
{
    s_readFailed = true;
}

int32_t Save_ReadCount(IBuffer& buffer, int32_t itemBytes)
{
    const int32_t count = Save_ReadS32(buffer);
    // Multiplied in 64 bits, as 1,000,000,000 items of 8 bytes overflow 32. With 12 bytes left
    // after the count and 4 per item, 3 passes and 4 fails. Zero is also a valid count, so only
    // the flag tells a failure from an empty list.
    if (count < 0 || int64_t(count) * itemBytes > buffer.BytesLeft()) {
        s_readFailed = true;
        return 0;
    }
    return count;
}
