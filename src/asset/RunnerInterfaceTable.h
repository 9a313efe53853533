#pragma once
// PTRunnerInterface: the table of runner services a native extension's initialiser receives.
//
// The layout is fixed: 94 slots of 8 bytes (752 bytes) in this order, whatever the runner adds
// later. An extension declares
//
//     extern "C" void PTExtensionInitialise(const PTRunnerInterface* table, size_t size);
//
// (or the same C++ function, exported under its Itanium name) and copies what it keeps: the table
// is valid only during that call. The header stands alone so that extensions can include it.
// Slots that raise a runtime error (PTError, the argument getters, GetStructArgument) unwind
// through the extension's frames: extensions are built with exceptions enabled (C++ code is; C
// code with -fexceptions). Slots 54 and 55 are data addresses, slot 31 is null.

#include <cstddef>
#include <cstdint>

class IBuffer;
class Mutex;
class PTObjectBase;
struct HTTP_REQ_CONTEXT;
struct RValue;
struct SpriteAsyncRequest;

// The callbacks of an asynchronous HTTP request: the first fills the async map (its index through
// the last argument) and answers the event kind; the second frees what the request carried.
using PTHttpProcessCallback = int32_t (*)(HTTP_REQ_CONTEXT* request, void* userData, int32_t* map);
using PTHttpCleanupCallback = void (*)(HTTP_REQ_CONTEXT* request);

struct PTRunnerInterface {
    // 0-7: consoles, errors, memory
    void (*DebugConsole_Printf)(const char* format, ...);
    void (*OutputPrintf)(const char* format, ...);
    void (*ShowMessageBox)(const char* text);
    void (*PTError)(const char* format, ...);
    void* (*PTAlloc)(size_t size);
    void* (*PTRealloc)(void* block, size_t size);
    void (*PTFree)(void* block);
    char* (*PTStrDup)(const char* text);
    // 8-16: argument getters (args, index)
    bool (*PTGetBool)(const RValue* args, int index);
    float (*PTGetFloat)(const RValue* args, int index);
    double (*PTGetReal)(const RValue* args, int index);
    int32_t (*PTGetInt32)(const RValue* args, int index);
    uint32_t (*PTGetUint32)(const RValue* args, int index);
    int64_t (*PTGetInt64)(const RValue* args, int index);
    void* (*PTGetPtr)(const RValue* args, int index);
    int64_t (*PTGetPtrOrInt)(const RValue* args, int index);
    const char* (*PTGetString)(const RValue* args, int index);
    // 17-29: values
    bool (*ValueToBool)(const RValue* value);
    double (*ValueToReal)(const RValue* value);
    void* (*ValueToPtr)(const RValue* value);
    int64_t (*ValueToInt64)(const RValue* value);
    int32_t (*ValueToInt32)(const RValue* value);
    uint32_t (*ValueToHash)(const RValue* value);
    void (*ArraySet)(RValue* array, const RValue* value, PTObjectBase* owner, int32_t index);
    bool (*GetElement)(RValue* result, RValue* value, PTObjectBase* self, int32_t index, bool forWrite, bool grow);
    void (*ValueCopy)(RValue* destination, const RValue* source);
    uint32_t (*ValueKind)(const RValue* value);
    void (*ValueFree)(RValue* value);
    void (*ValueSetString)(RValue* value, const char* text);
    void (*MakeRealArray)(RValue* result, int32_t count, const double* reals);
    // 30-32: functions
    int32_t (*Script_FindFunctionId)(const char* name);
    void* reserved31;
    bool (*Code_Function_Find)(const char* name, int32_t* id);
    // 33-38: HTTP and sprites loaded from a URL
    void (*HTTP_Get)(const char* url, int32_t ignored, PTHttpProcessCallback process, PTHttpCleanupCallback cleanup,
                     void* userData);
    void (*HTTP_Post)(const char* url, const char* body, PTHttpProcessCallback process, PTHttpCleanupCallback cleanup,
                      void* userData);
    int32_t (*HttpRequest)(const char* url, const char* method, const char* headers, const void* body,
                           PTHttpProcessCallback process, PTHttpCleanupCallback cleanup, void* userData,
                           int32_t bodyLength);
    int32_t (*Sprite_AddAsyncCallback)(HTTP_REQ_CONTEXT* request, void* userData, int32_t* map);
    void (*Sprite_FreeAsyncRequest)(HTTP_REQ_CONTEXT* request);
    SpriteAsyncRequest* (*SpriteAdd)(int32_t* spriteIndex, int xOrigin, int yOrigin, int frameCount, uint32_t flags);
    // 39-44: time and locks
    int64_t (*Clock_Microseconds)();
    void (*Clock_SleepMicroseconds)(int64_t microseconds, bool pumping);
    Mutex* (*MutexCreate)(const char* name);
    void (*MutexDestroy)(Mutex* lock);
    bool (*MutexLock)(Mutex* lock);
    void (*MutexUnlock)(Mutex* lock);
    // 45-53: asynchronous events, maps, buffers
    void (*Async_CreateEventRequest)(int32_t map, int32_t event);
    void (*Async_CreateEventRequestEx)(int32_t map, int32_t buffer, int32_t event);
    int32_t (*CreateDsMap)(int count, ...);
    bool (*DsMapAddStringReal)(int32_t map, const char* key, double value);
    bool (*DsMapAddStringString)(int32_t map, const char* key, const char* value);
    bool (*DsMapAddInt64)(int32_t map, const char* key, int64_t value);
    bool (*BufferGetContent)(int32_t buffer, void** data, uint32_t* size);
    int32_t (*BufferSetContent)(int32_t buffer, int32_t offset, const void* data, int32_t size, bool grow, bool wrap);
    int32_t (*CreateBuffer)(int32_t size, int32_t kind, int32_t alignment);
    // 54-55: data
    int32_t* spareWord;
    int32_t* asyncRequestCounter;
    // 56-60: lists
    int32_t (*DsListCreate)();
    void (*DsMapAddList)(int32_t map, const char* key, int32_t list);
    void (*DsListAddMap)(int32_t list, int32_t map);
    void (*DsMapClear)(int32_t map);
    void (*DsListClear)(int32_t list);
    // 61-70: files
    bool (*BundleFileExists)(const char* path);
    bool (*ResolveReadPath)(char* out, size_t size, const char* path);
    bool (*SaveFileExists)(const char* path);
    bool (*ResolveWritePath)(char* out, size_t size, const char* path);
    bool (*Base64Encode)(const void* data, size_t length, char* out, size_t outSize);
    void (*DsListAddInt64)(int32_t list, int64_t value);
    bool (*AllowReadDirectory)(const char* path);
    bool (*AllowReadFile)(const char* path);
    bool (*AllowWriteDirectory)(const char* path);
    bool (*AllowWriteFile)(const char* path);
    // 71-74
    const char* (*ValueKindName)(const RValue* value);
    bool (*DsMapAddBool)(int32_t map, const char* key, bool value);
    bool (*DsMapAddValue)(int32_t map, const char* key, const RValue* value);
    void (*DsMapDestroy)(int32_t map);
    // 75-80: structs
    void (*StructCreate)(RValue* result);
    void (*StructAddBool)(RValue* object, const char* name, bool value);
    void (*StructAddReal)(RValue* object, const char* name, double value);
    void (*StructAddInt32)(RValue* object, const char* name, int32_t value);
    void (*StructAddValue)(RValue* object, const char* name, const RValue* value);
    void (*StructAddString)(RValue* object, const char* name, const char* text);
    // 81-88: allow-lists, buffers, the save folder
    bool (*ReadPathAllowedUnder)(const char* path);
    bool (*WritePathAllowed)(const char* path);
    void (*AddReadPath)(const char* path, bool folder);
    bool (*DirectoryExists)(const char* path);
    IBuffer* (*GetBuffer)(int32_t buffer);
    int32_t (*BufferGetPosition)(IBuffer* buffer);
    uint8_t* (*BufferGetAddress)(IBuffer* buffer);
    const char* (*GetSaveDirectory)();
    // 89-93: more structs
    void (*StructAddInt)(RValue* object, const char* name, int32_t value);
    void (*StructAddInt64)(RValue* object, const char* name, int64_t value);
    RValue* (*StructGetMember)(RValue* object, const char* name);
    int32_t (*StructGetKeys)(RValue* object, const char** names, int32_t* count);
    RValue* (*GetStructArgument)(RValue* args, int index);
};

constexpr size_t PT_RUNNER_INTERFACE_SLOTS = 94;
static_assert(sizeof(PTRunnerInterface) == PT_RUNNER_INTERFACE_SLOTS * 8, "94 slots of 8 bytes");
static_assert(offsetof(PTRunnerInterface, reserved31) == 31 * 8);
static_assert(offsetof(PTRunnerInterface, Clock_Microseconds) == 39 * 8);
static_assert(offsetof(PTRunnerInterface, spareWord) == 54 * 8);
static_assert(offsetof(PTRunnerInterface, BundleFileExists) == 61 * 8);
static_assert(offsetof(PTRunnerInterface, Base64Encode) == 65 * 8);
static_assert(offsetof(PTRunnerInterface, StructCreate) == 75 * 8);
static_assert(offsetof(PTRunnerInterface, StructAddInt) == 89 * 8);
static_assert(offsetof(PTRunnerInterface, GetStructArgument) == 93 * 8);
