#include "lib/DsMapSecure.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include "core/ArgumentGetters.h"
#include "core/Base64.h"
#include "core/FunctionTable.h"
#include "core/MemoryManager.h"
#include "core/RValue.h"
#include "core/SHA1.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"
#include "lib/DsMap.h"
#include "lib/DsTableInternal.h"
#include "lib/JsonValues.h"
#include "lib/LoadSave.h"
#include "platform/Mutex.h"

namespace {

std::string FirstLineOf(const char* path)
{
    std::ifstream file(path);
    std::string line;
    if (file) std::getline(file, line);
    return line;
}

std::string SystemMachineId()
{
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::string id = FirstLineOf(path);
        if (!id.empty()) return id;
    }
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) return host;
    return {};
}

SecureMachineIdSource s_machineIdSource = SystemMachineId;
std::string s_gameName;

void AppendSha1Hex(std::string* out, const std::string& text)
{
    SHA1Context context;
    SHA1_Init(&context);
    SHA1_Update(&context, text.data(), int32_t(text.size()));
    SHA1_Final(&context);
    uint8_t digest[20];
    SHA1_Digest(&context, digest);
    static const char kHex[] = "0123456789abcdef";
    for (uint8_t byte : digest) {
        out->push_back(kHex[byte >> 4]);
        out->push_back(kHex[byte & 15]);
    }
}

bool IsBase64Character(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Standard padded Base64 and nothing else: groups of four, '=' only in the last group's tail.
bool IsWholeBase64(const char* text, size_t size)
{
    if (size == 0 || size % 4 != 0) return false;
    size_t padding = 0;
    while (padding < 2 && text[size - 1 - padding] == '=') ++padding;
    for (size_t i = 0; i < size - padding; ++i)
        if (!IsBase64Character(text[i])) return false;
    return true;
}

// ds_map_secure_save and its buffer form name a live map first; null after the error.
const CDS_Map* FindSavedMap(int argc, const RValue* args)
{
    MutexGuard lock(DsMutex_Get());
    return DsMap_Table().FindArg(argc, args, 2);
}

} // namespace

void DsMapSecure_SetMachineIdSource(SecureMachineIdSource source)
{
    s_machineIdSource = source != nullptr ? source : SystemMachineId;
}

void DsMapSecure_SetGameName(const char* name)
{
    s_gameName = name != nullptr ? name : "";
}

std::string DsMapSecure_MachineBlock()
{
    std::string block;
    block.reserve(kSecureMachineBlockSize);
    AppendSha1Hex(&block, s_machineIdSource());
    AppendSha1Hex(&block, s_gameName);
    return block;
}

std::string DsMapSecure_Encode(int32_t mapIndex)
{
    char* json = nullptr;
    DsMapToJsonText(mapIndex, &json);
    const char* text = json != nullptr ? json : "{ }";
    // The text travels with its zero, as the loader of older files expects one.
    const int count = int(std::strlen(text)) + 1;
    std::vector<char> encoded(size_t(count + 2) / 3 * 4 + 1);
    base64_encode(text, count, encoded.data(), int(encoded.size()));
    if (json != nullptr) MemoryManager::Free(json);
    return DsMapSecure_MachineBlock() + encoded.data();
}

int32_t DsMapSecure_Decode(const char* data, size_t size)
{
    if (data == nullptr || size < size_t(kSecureMachineBlockSize)) return -1;
    if (std::memcmp(data, DsMapSecure_MachineBlock().data(), kSecureMachineBlockSize) != 0) return -1;
    const char* body = data + kSecureMachineBlockSize;
    size_t bodySize = size - kSecureMachineBlockSize;
    // In a buffer the body may be followed by other data after a zero; Base64 holds none.
    if (const void* zero = std::memchr(body, 0, bodySize)) bodySize = size_t(static_cast<const char*>(zero) - body);
    if (!IsWholeBase64(body, bodySize)) return -1;
    // The decoder reads up to a zero, which the data never promised to carry: it gets its own copy.
    const std::string encoded(body, bodySize);
    std::vector<char> text(bodySize / 4 * 3 + 1, '\0');
    base64_decode(encoded.c_str(), text.data(), int(text.size()), true);
    text.back() = '\0';
    return JsonTextToDsMap(text.data());
}

TWL_BUILTIN(F_DsMapSecureSave)
{
    RValue_MakeReal(result, 0.0);
    if (!FindSavedMap(argc, args)) return;
    const std::string data = DsMapSecure_Encode(PTGetInt32(args, 0));
    LoadSave_WriteSaveFile(PTGetString(args, 1), data.data(), int64_t(data.size()));
}

TWL_BUILTIN(F_DsMapSecureSaveBuffer)
{
    RValue_MakeReal(result, 0.0);
    if (!FindSavedMap(argc, args)) return;
    const std::string data = DsMapSecure_Encode(PTGetInt32(args, 0));
    RValue text;
    RValue_MakeStringRef(&text, data.c_str());
    result->SetReal(double(BufferWrite_Fast(PTGetInt32(args, 1), BUFFER_TEXT, &text)));
}

TWL_BUILTIN(F_DsMapSecureLoad)
{
    RValue_MakeReal(result, -1.0);
    if (argc < 1) return;
    int64_t size = 0;
    const LoadSaveBlock block(LoadSave_ReadSaveFile(PTGetString(args, 0), &size));
    if (!block) return;
    result->SetReal(double(DsMapSecure_Decode(reinterpret_cast<const char*>(block.get()), size_t(size))));
}

TWL_BUILTIN(F_DsMapSecureLoadBuffer)
{
    RValue_MakeReal(result, -1.0);
    if (argc < 1) return;
    Buffer_Standard* buffer = GetIBuffer(PTGetInt32(args, 0));
    if (buffer == nullptr) return;
    // The read position to the used size, and never past it.
    const int64_t left = int64_t(buffer->m_usedSize) - int64_t(buffer->m_cursor);
    if (left < kSecureMachineBlockSize) return;
    std::vector<char> data(static_cast<size_t>(left));
    const int32_t read = buffer->ReadBytes(data.data(), 1, int32_t(left));
    result->SetReal(double(DsMapSecure_Decode(data.data(), size_t(std::max(read, 0)))));
}
