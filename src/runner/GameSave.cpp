/*
 * Saves the running game as a checked image, to a file or a buffer, and loads it back in two
 * steps. Both writers share MakeImage; both load routes end in QueueImage, which checks the image
 * and only stores its payload. The room index and the rooms stay as they are until
 * GameSave_ApplyPendingLoad takes that payload and restores them. What MakeImage writes and what
 * the apply step reads must stay in the same order.
 */
#include "runner/GameSave.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/ArgumentGetters.h"
#include "core/CRC32.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"
#include "runner/RoomList.h"
#include "runner/RoomSave.h"
#include "runner/SaveValues.h"
#include "runner/Startup.h"

// Only the current room index and the rooms section are saved: the global variables, the
// camera table and the virtual keys join the payload, in that order around the rooms, when
// their subsystems arrive (the format number then changes).

namespace {

constexpr char kMagic[4] = {'T', 'W', 'L', 'S'};
constexpr uint32_t kFormat = 1;
// Four fields of 4 bytes: magic at 0, format at 4, payload size at 8, payload CRC at 12.
constexpr size_t kHeaderSize = 16;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

std::vector<uint8_t> s_pendingPayload;
bool s_loadPending = false;

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    // Low byte first on any machine: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

uint32_t GetU32(const uint8_t* bytes)
{
    // The casts come before the shifts because a byte from 0x80 up, shifted by 24 as an int, would
    // reach the sign bit.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// A relative name lives in the save directory.
std::string SavePath(const char* name)
{
    if (name[0] == '/') return name;
    return GetSaveDirectory() + name;
}

void MakeBool(RValue* result, bool value)
{
    RValue_MakeReal(result, value ? 1.0 : 0.0);
}

void F_GameSave(RValue* result, PTObjectBase*, PTObjectBase*, int, RValue* args)
{
    MakeBool(result, GameSave_Write(SavePath(PTGetString(args, 0)).c_str()));
}

void F_GameLoad(RValue* result, PTObjectBase*, PTObjectBase*, int, RValue* args)
{
    MakeBool(result, GameSave_QueueLoad(SavePath(PTGetString(args, 0)).c_str()));
}

void F_GameSaveBuffer(RValue* result, PTObjectBase*, PTObjectBase*, int, RValue* args)
{
    Buffer_Standard* buffer = GetIBuffer(PTGetInt32(args, 0));
    MakeBool(result, buffer && GameSave_WriteBuffer(buffer));
}

void F_GameLoadBuffer(RValue* result, PTObjectBase*, PTObjectBase*, int, RValue* args)
{
    const Buffer_Standard* buffer = GetIBuffer(PTGetInt32(args, 0));
    MakeBool(result, buffer && GameSave_QueueLoadBuffer(buffer));
}

const BuiltinFunctionRow kGameSaveFunctions[] = {
    {"game_save", F_GameSave, 1, 0},
    {"game_save_buffer", F_GameSaveBuffer, 1, 0},
    {"game_load", F_GameLoad, 1, 0},
    {"game_load_buffer", F_GameLoadBuffer, 1, 0},
};

} // namespace

namespace {

// The whole saved-game file: header, then the payload it checks.
std::vector<uint8_t> MakeImage()
{
    Buffer_Standard buffer(1024, BUFFER_GROW, 1);
    Save_WriteS32(buffer, Run_RoomIndex);
    RoomSave_Write(buffer); // raises for a room with physics
    const size_t size = size_t(buffer.m_usedSize);
    std::vector<uint8_t> image(kMagic, kMagic + 4);
    PutU32(image, kFormat);
    PutU32(image, uint32_t(size));
    PutU32(image, CRC32_Buffer(buffer.m_data, int(size)));
    image.insert(image.end(), buffer.m_data, buffer.m_data + size);
    return image;
}

bool QueueImage(const std::vector<uint8_t>& image)
{
    std::vector<uint8_t> payload;
    // A rejected image leaves an earlier queued load in place; an accepted one replaces it.
    if (!GameSave_CheckImage(image, &payload)) return false;
    s_pendingPayload = std::move(payload);
    s_loadPending = true;
    return true;
}

} // namespace

bool GameSave_Write(const char* path)
{
    // Built before the file is opened, since "wb" empties an existing save at once.
    const std::vector<uint8_t> image = MakeImage();
    File file(std::fopen(path, "wb"));
    if (!file) return false;
    return std::fwrite(image.data(), 1, image.size(), file.get()) == image.size();
}

bool GameSave_WriteBuffer(Buffer_Standard* buffer)
{
    const std::vector<uint8_t> image = MakeImage();
    if (image.size() > size_t(INT32_MAX)) return false;
    return buffer->WriteBytes(image.data(), 1, int32_t(image.size())) == int32_t(image.size());
}

bool GameSave_QueueLoadBuffer(const Buffer_Standard* buffer)
{
    // The saved game is the buffer's used bytes, from its start.
    const std::vector<uint8_t> image(buffer->m_data, buffer->m_data + buffer->m_usedSize);
    return QueueImage(image);
}

bool GameSave_CheckImage(const std::vector<uint8_t>& image, std::vector<uint8_t>* payload)
{
    // The length test comes first: the reads at 4, 8 and 12 below rely on a full header. *payload
    // is touched only when every check has passed.
    if (image.size() < kHeaderSize || std::memcmp(image.data(), kMagic, 4) != 0) return false;
    if (GetU32(&image[4]) != kFormat) return false;
    const uint32_t size = GetU32(&image[8]);
    // An image of 116 bytes must state a size of 100. The upper limit keeps the cast to int below
    // in range.
    if (size != image.size() - kHeaderSize || size > uint32_t(INT32_MAX)) return false;
    if (CRC32_Buffer(image.data() + kHeaderSize, int(size)) != GetU32(&image[12])) return false;
    payload->assign(image.begin() + kHeaderSize, image.end());
    return true;
}

bool GameSave_QueueLoad(const char* path)
{
    File file(std::fopen(path, "rb"));
    if (!file) return false;
    std::vector<uint8_t> image;
    uint8_t chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) image.insert(image.end(), chunk, chunk + got);
    // A read error also ends the loop; an image cut short by it then fails the size check.
    return QueueImage(image);
}

bool GameSave_LoadPending()
{
    return s_loadPending;
}

bool GameSave_ApplyPendingLoad()
{
    if (!s_loadPending) return false;
    // Lowered before anything can fail, so a payload that cannot be applied is not tried again.
    s_loadPending = false;
    std::vector<uint8_t> payload = std::move(s_pendingPayload);
    s_pendingPayload.clear();
    Buffer_Standard buffer(payload.data(), int32_t(payload.size()), BUFFER_FIXED, 1, false);
    // The failure flag is shared between reads; one left by an earlier reader would make this load
    // fail.
    Save_ClearReadFailure();
    const int32_t roomIndex = Save_ReadS32(buffer);
    if (Save_ReadFailed()) return false;
    Run_RoomIndex = roomIndex;
    return RoomSave_Read(buffer);
}

void RegisterGameSaveFunctions()
{
    Function_AddTable(kGameSaveFunctions);
}
