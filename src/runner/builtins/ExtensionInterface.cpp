/*
 * Fills the table of function pointers and data addresses through which native extensions call
 * into the runner. Many slots point straight at core and lib functions; the functions here are
 * those that need something more, such as a null check, a lock, a fixed argument or a reset
 * afterwards. Structs reach them as an RValue, and ObjectOf turns that into the object behind it
 * or null, so the struct slots share one way of ignoring a wrong value. Memory handed over comes
 * from PTAlloc, while names, members and the save folder text stay the runner's.
 */
#include "runner/builtins/ExtensionInterface.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "asset/RunnerInterfaceTable.h"
#include "core/Array.h"
#include "core/ArgumentGetters.h"
#include "core/Base64.h"
#include "core/CompiledServices.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/ObjectBase.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"
#include "core/VariableMap.h"
#include "core/VariableNames.h"
#include "lib/AllowedPaths.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"
#include "lib/DsList.h"
#include "lib/DsMap.h"
#include "lib/DsTable.h"
#include "lib/LoadSave.h"
#include "net/HttpRequestList.h"
#include "platform/Clock.h"
#include "platform/Mutex.h"
#include "runner/builtins/RunnerInterface.h"
#include "runner/data/Session.h"
#include "runner/world/Script.h"

namespace {

// The word of slot 54: the runner never reads or writes it.
int32_t s_spareWord = 0;

// The event number of a sprite loaded from a URL.
constexpr int32_t kImageLoadedEvent = 60;

// Null for a null value as well as for one of another kind, so callers need a single test before
// touching the object.
PTObjectBase* ObjectOf(RValue* value)
{
    return value != nullptr && value->Kind() == VALUE_OBJECT ? value->AsObject() : nullptr;
}

// Unlike ObjectOf this does not test for null: the value must exist.
uint32_t ValueKind(const RValue* value)
{
    return value->Kind();
}

// HTTP for an extension: its requests go through the runner's HTTP client, with the extension's
// callbacks.
void HttpGet(const char* url, int32_t, PTHttpProcessCallback process, PTHttpCleanupCallback cleanup, void* userData)
{
    RunnerInterface_HttpRequest(url, "GET", "", nullptr, process, cleanup, userData, 0);
}

// The body is measured as text, so it ends at its first zero byte; binary data containing zeros
// would be cut there. A null body is sent with length 0.
void HttpPost(const char* url, const char* body, PTHttpProcessCallback process, PTHttpCleanupCallback cleanup,
              void* userData)
{
    const size_t length = body != nullptr ? std::strlen(body) : 0;
    // The length travels as int32_t, so a longer body is capped at INT32_MAX instead of wrapping
    // to a negative number.
    RunnerInterface_HttpRequest(url, "POST", "", body, process, cleanup, userData,
                                int32_t(length > size_t(INT32_MAX) ? INT32_MAX : length));
}

// Neither the request nor the user data is looked at: the map is reported as -1 and the event
// number is the same for every request.
int32_t SpriteLoaded(HTTP_REQ_CONTEXT*, void*, int32_t* map)
{
    if (map != nullptr) *map = -1;
    return kImageLoadedEvent;
}

// Frees nothing, but gives the slot a function that can be called.
void SpriteRequestFree(HTTP_REQ_CONTEXT*)
{}

void SetMember(RValue* object, const char* name, const RValue& value)
{
    if (PTObjectBase* target = ObjectOf(object); target != nullptr && name != nullptr)
        target->AddValue(name, &value, 0);
}

bool ResolveRead(char* out, size_t size, const char* path)
{
    return LoadSave_ResolveReadPath(out, size, path);
}

bool ResolveWrite(char* out, size_t size, const char* path)
{
    return LoadSave_ResolveWritePath(out, size, path);
}

void SleepMicroseconds(int64_t microseconds, bool pumping)
{
    Clock_SleepMicroseconds(microseconds, pumping);
}

} // namespace

// Formats twice: the first pass only measures, the second writes. For "%d%%" with 5 the first pass
// gives 2, so the block has 3 bytes with the terminator.
void RunnerInterface_OutputPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list measure;
    // Measuring uses up the list it is given, so it works on a copy and leaves args fresh for the
    // second pass.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // A negative length means the format could not be converted; nothing is then printed, but args
    // is still ended below.
    if (length >= 0) {
        auto* block = static_cast<char*>(PTAlloc(size_t(length) + 1));
        std::vsnprintf(block, size_t(length) + 1, format, args);
        // The finished text goes in as an argument, not as the format, so a percent sign in it is
        // not interpreted a second time.
        DebugConsole_Printf("%s", block);
        PTFree(block);
    }
    va_end(args);
}

double RunnerInterface_ValueToReal(const RValue* value)
{
    return value->Kind() == VALUE_REAL ? value->AsReal() : RValue_ToReal(value);
}

// The order matters: RValue_Free needs the kind and payload to know what to release, so they are
// reset only afterwards. With the fields cleared, the value no longer refers to what was released
// and can be used again.
void RunnerInterface_ValueFree(RValue* value)
{
    RValue_Free(value);
    value->SetRawPayload(0);
    value->flags = 0;
    value->kind = VALUE_UNDEFINED;
}

// Starts from an empty array and appends one element at a time. A count of 0 or below, or null
// reals, leaves the array empty; otherwise reals must hold at least count doubles.
void RunnerInterface_MakeRealArray(RValue* result, int32_t count, const double* reals)
{
    CreateArrayOfReals(result, 0);
    for (int32_t i = 0; i < count && reals != nullptr; ++i) {
        RValue element;
        RValue_MakeReal(&element, reals[i]);
        ArrayValue_Push(result, &element);
    }
}

// The lock is constructed inside a block from PTAlloc, so it has to end in
// RunnerInterface_MutexDestroy; a plain delete would hand the block to the wrong allocator. A null
// name becomes an empty label.
Mutex* RunnerInterface_MutexCreate(const char* name)
{
    return new (PTAlloc(sizeof(Mutex))) Mutex(name != nullptr ? name : "");
}

void RunnerInterface_MutexDestroy(Mutex* lock)
{
    if (lock == nullptr) return;
    // The destructor runs by hand because PTFree only returns the memory.
    lock->~Mutex();
    PTFree(lock);
}

// The answer is true even for a null lock, so it does not prove that anything is held.
bool RunnerInterface_MutexLock(Mutex* lock)
{
    if (lock != nullptr) lock->Lock();
    return true;
}

void RunnerInterface_MutexUnlock(Mutex* lock)
{
    if (lock != nullptr) lock->Unlock();
}

bool RunnerInterface_DsMapAddInt64(int32_t map, const char* key, int64_t value)
{
    MutexGuard lock(DsMutex_Get());
    return DsMapAddStringInt64(map, key, value);
}

void RunnerInterface_DsMapDestroy(int32_t map)
{
    MutexGuard lock(DsMutex_Get());
    DsMapDestroyByIndex(map);
}

// The copy is made so that the extension can go on reading after the lock is released, when the
// game may change or delete the buffer. The caller owns the block and gives it back with PTFree.
// When there is no such buffer, data and size are left as they were.
bool RunnerInterface_BufferGetContent(int32_t buffer, void** data, uint32_t* size)
{
    MainLockHold hold;
    const Buffer_Standard* found = GetIBuffer(buffer);
    if (found == nullptr) return false;
    void* copy = nullptr;
    // An empty buffer allocates nothing, so the caller gets true with a null block: the return
    // value, not the pointer, tells whether the buffer exists.
    if (found->m_size > 0) {
        copy = PTAlloc(size_t(found->m_size));
        std::memcpy(copy, found->m_data, size_t(found->m_size));
    }
    // A caller that passes null for data wants only the size; the copy has no owner then and is
    // freed here.
    if (data != nullptr)
        *data = copy;
    else
        PTFree(copy);
    if (size != nullptr) *size = uint32_t(found->m_size);
    return true;
}

int32_t RunnerInterface_BufferSetContent(int32_t buffer, int32_t offset, const void* data, int32_t size, bool grow,
                                         bool wrap)
{
    // Held until the return, so the lookup and the copy happen under one hold and the buffer found
    // is still the one written.
    MainLockHold hold;
    Buffer_Standard* found = GetIBuffer(buffer);
    if (found == nullptr) return -1;
    return Buffer_Standard::CopyMemory(found, static_cast<const uint8_t*>(data), size, 0, size, offset, grow, wrap,
                                       false);
}

// Works in whole groups: 3 bytes of data become 4 characters, and one group more than needed is
// required, which leaves room for the terminator. For 4 bytes, (4 + 2) / 3 is 2 groups, so out
// needs 3 groups: outSize 12 passes, while 11 gives 11 / 4 = 2 and fails.
bool RunnerInterface_Base64Encode(const void* data, size_t length, char* out, size_t outSize)
{
    const size_t groups = outSize / 4;
    // Zero groups are refused first, because groups - 1 is unsigned and would wrap to a huge
    // number that passes the comparison.
    if (groups == 0 || groups - 1 < (length + 2) / 3) return false;
    // The encoder takes int sizes, so larger ones are refused before the casts. This also stops a
    // length so near the top of size_t that length + 2 wrapped above.
    if (length > size_t(INT_MAX) || outSize > size_t(INT_MAX) || out == nullptr) return false;
    base64_encode(data, int(length), out, int(outSize));
    return true;
}

// The result must already be a valid value, since what it held is released before the new object
// goes in.
void RunnerInterface_StructCreate(RValue* result)
{
    PTObjectBase* object = AllocObject(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    PTObjectBase_MakePlainObject(object);
    RValue_Free(result);
    RValue_MakeObject(result, object);
}

void RunnerInterface_StructAddBool(RValue* object, const char* name, bool value)
{
    if (PTObjectBase* target = ObjectOf(object); target != nullptr && name != nullptr) target->AddBool(name, value, 0);
}

void RunnerInterface_StructAddReal(RValue* object, const char* name, double value)
{
    if (PTObjectBase* target = ObjectOf(object); target != nullptr && name != nullptr) target->AddReal(name, value, 0);
}

void RunnerInterface_StructAddInt32(RValue* object, const char* name, int32_t value)
{
    if (PTObjectBase* target = ObjectOf(object); target != nullptr && name != nullptr) target->AddInt(name, value, 0);
}

void RunnerInterface_StructAddInt64(RValue* object, const char* name, int64_t value)
{
    if (PTObjectBase* target = ObjectOf(object); target != nullptr && name != nullptr) target->AddInt64(name, value, 0);
}

void RunnerInterface_StructAddValue(RValue* object, const char* name, const RValue* value)
{
    if (value != nullptr) SetMember(object, name, *value);
}

// A null text is stored as an empty string, unlike a null name, which adds nothing.
void RunnerInterface_StructAddString(RValue* object, const char* name, const char* text)
{
    if (PTObjectBase* target = ObjectOf(object); target != nullptr && name != nullptr)
        target->AddString(name, text != nullptr ? text : "", 0);
}

// The pointer leads into the struct itself, so writing through it changes the member; it must not
// be kept once the struct or the member is gone.
RValue* RunnerInterface_StructGetMember(RValue* object, const char* name)
{
    PTObjectBase* target = ObjectOf(object);
    if (target == nullptr || name == nullptr || !target->HasMember(name)) return nullptr;
    return target->FindValueByName(name);
}

// Walks the whole member table but stores only while there is room. With 5 members and *count 3 it
// stores 3 names, leaves *count at 3 and returns 5, so a caller can see that names were left out.
// A value that holds no object gives 0 for both.
int32_t RunnerInterface_StructGetKeys(RValue* object, const char** names, int32_t* count)
{
    // Without both pointers the capacity is 0, so nothing is written to names.
    const int32_t capacity = count != nullptr && names != nullptr ? *count : 0;
    int32_t stored = 0;
    PTObjectBase* target = ObjectOf(object);
    const VariableMap* members = target != nullptr ? target->m_variables : nullptr;
    VariableMap_ForEach(members, [&](int32_t id, RValue*) {
        if (stored < capacity) names[stored++] = Code_Variable_GetName(target, id);
    });
    if (count != nullptr) *count = stored;
    return members != nullptr ? int32_t(members->count) : 0;
}

// The index must lie within the arguments passed, as it is not checked here. The message counts
// from 1, so index 0 is reported as argument 1. Null comes back after the error, so callers test
// the result before using it.
RValue* RunnerInterface_GetStructArgument(RValue* args, int index)
{
    RValue* argument = &args[index];
    if (argument->Kind() == VALUE_OBJECT) return argument;
    PTError("%s argument %d incorrect type (%s) expecting a struct (object)", Function_CurrentName(), index + 1,
            RValue_KindName(argument));
    return nullptr;
}

// Reading is matched by prefix, while RunnerInterface_WritePathAllowed uses the plain match on the
// write list. Both refuse a null path.
bool RunnerInterface_ReadPathAllowedUnder(const char* path)
{
    return path != nullptr && AllowedPaths_MatchPrefix(ALLOWED_PATHS_READ, path);
}

bool RunnerInterface_WritePathAllowed(const char* path)
{
    return path != nullptr && AllowedPaths_Match(ALLOWED_PATHS_WRITE, path);
}

void RunnerInterface_AddReadPath(const char* path, bool folder)
{
    if (path != nullptr) AllowedPaths_Add(ALLOWED_PATHS_READ, path, folder);
}

// The text lives in one static string that each call assigns again, so the pointer is good only
// until the next call; copy it to keep it. "/a/b" comes back as "/a/b/", and an empty folder name
// stays empty.
const char* RunnerInterface_GetSaveDirectory()
{
    static std::string directory;
    directory = GetSaveDirectory();
    if (!directory.empty() && directory.back() != '/') directory += '/';
    return directory.c_str();
}

// Slots are set by field name, so the order of these lines has no effect, but a field added to the
// table needs its own line here or it keeps whatever the memory held. The message box pointer is
// stored untested and has to stay callable for as long as extensions use the table.
void RunnerInterface_Fill(PTRunnerInterface* table, void (*showMessageBox)(const char* text))
{
    PTRunnerInterface& t = *table;
    t.DebugConsole_Printf = DebugConsole_Printf;
    t.OutputPrintf = RunnerInterface_OutputPrintf;
    t.ShowMessageBox = showMessageBox;
    t.PTError = PTError;
    t.PTAlloc = PTAlloc;
    t.PTRealloc = PTRealloc;
    t.PTFree = PTFree;
    t.PTStrDup = PTStrDup;
    t.PTGetBool = PTGetBool;
    t.PTGetFloat = PTGetFloat;
    t.PTGetReal = PTGetReal;
    t.PTGetInt32 = PTGetInt32;
    t.PTGetUint32 = PTGetUint32;
    t.PTGetInt64 = PTGetInt64;
    t.PTGetPtr = PTGetPtr;
    t.PTGetPtrOrInt = PTGetPtrOrInt;
    t.PTGetString = PTGetString;
    t.ValueToBool = RValue_ToBool;
    t.ValueToReal = RunnerInterface_ValueToReal;
    t.ValueToPtr = RValue_ToPtr;
    t.ValueToInt64 = RValue_ToInt64;
    t.ValueToInt32 = RValue_ToInt32;
    t.ValueToHash = RValue_ToHash;
    t.ArraySet = RValue_ArraySet;
    t.GetElement = RValue_GetElement;
    t.ValueCopy = RValue_Copy;
    t.ValueKind = ValueKind;
    t.ValueFree = RunnerInterface_ValueFree;
    t.ValueSetString = RValue_SetString;
    t.MakeRealArray = RunnerInterface_MakeRealArray;
    t.Script_FindFunctionId = Script_FindIdByName;
    // Set explicitly, so a table in uncleared memory holds no stray pointer here.
    t.reserved31 = nullptr;
    t.Code_Function_Find = Code_Function_Find;
    t.HTTP_Get = HttpGet;
    t.HTTP_Post = HttpPost;
    t.HttpRequest = RunnerInterface_HttpRequest;
    t.Sprite_AddAsyncCallback = SpriteLoaded;
    t.Sprite_FreeAsyncRequest = SpriteRequestFree;
    t.SpriteAdd = RunnerInterface_SpriteAdd;
    t.Clock_Microseconds = Clock_Microseconds;
    t.Clock_SleepMicroseconds = SleepMicroseconds;
    t.MutexCreate = RunnerInterface_MutexCreate;
    t.MutexDestroy = RunnerInterface_MutexDestroy;
    t.MutexLock = RunnerInterface_MutexLock;
    t.MutexUnlock = RunnerInterface_MutexUnlock;
    t.Async_CreateEventRequest = Async_CreateEventRequest;
    t.Async_CreateEventRequestEx = Async_CreateEventRequestEx;
    t.CreateDsMap = CreateDsMap;
    t.DsMapAddStringReal = DsMapAddStringReal;
    t.DsMapAddStringString = DsMapAddStringString;
    t.DsMapAddInt64 = RunnerInterface_DsMapAddInt64;
    t.BufferGetContent = RunnerInterface_BufferGetContent;
    t.BufferSetContent = RunnerInterface_BufferSetContent;
    t.CreateBuffer = CreateBuffer;
    t.spareWord = &s_spareWord;
    // The address of the counter is handed over, not its present value, so extensions see it
    // change.
    t.asyncRequestCounter = Async_RequestCounter();
    t.DsListCreate = DsListCreate;
    t.DsMapAddList = DsMapAddList;
    t.DsListAddMap = DsListAddMap;
    t.DsMapClear = DsMapClear;
    t.DsListClear = DsListClear;
    t.BundleFileExists = LoadSave_BundleFileExists;
    t.ResolveReadPath = ResolveRead;
    t.SaveFileExists = LoadSave_SaveFileExists;
    t.ResolveWritePath = ResolveWrite;
    t.Base64Encode = RunnerInterface_Base64Encode;
    t.DsListAddInt64 = DsListAddInt64;
    t.AllowReadDirectory = RunnerInterface_AllowReadDirectory;
    t.AllowReadFile = RunnerInterface_AllowReadFile;
    t.AllowWriteDirectory = RunnerInterface_AllowWriteDirectory;
    t.AllowWriteFile = RunnerInterface_AllowWriteFile;
    t.ValueKindName = RValue_KindName;
    t.DsMapAddBool = RunnerInterface_DsMapAddBool;
    t.DsMapAddValue = RunnerInterface_DsMapAddValue;
    t.DsMapDestroy = RunnerInterface_DsMapDestroy;
    t.StructCreate = RunnerInterface_StructCreate;
    t.StructAddBool = RunnerInterface_StructAddBool;
    t.StructAddReal = RunnerInterface_StructAddReal;
    t.StructAddInt32 = RunnerInterface_StructAddInt32;
    t.StructAddValue = RunnerInterface_StructAddValue;
    t.StructAddString = RunnerInterface_StructAddString;
    t.ReadPathAllowedUnder = RunnerInterface_ReadPathAllowedUnder;
    t.WritePathAllowed = RunnerInterface_WritePathAllowed;
    t.AddReadPath = RunnerInterface_AddReadPath;
    t.DirectoryExists = RunnerInterface_DirectoryExists;
    t.GetBuffer = RunnerInterface_GetBuffer;
    t.BufferGetPosition = RunnerInterface_BufferGetPosition;
    t.BufferGetAddress = RunnerInterface_BufferGetAddress;
    t.GetSaveDirectory = RunnerInterface_GetSaveDirectory;
    // Shares its function with StructAddInt32, so a change to that function affects both slots.
    t.StructAddInt = RunnerInterface_StructAddInt32;
    t.StructAddInt64 = RunnerInterface_StructAddInt64;
    t.StructGetMember = RunnerInterface_StructGetMember;
    t.StructGetKeys = RunnerInterface_StructGetKeys;
    t.GetStructArgument = RunnerInterface_GetStructArgument;
}
