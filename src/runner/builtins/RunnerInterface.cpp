/*
 * Thin entry points that pass an extension's request on to the file allow-lists, buffers, sprites,
 * maps and HTTP layer, adding only the checks, casts and locks needed on the way. Extension calls
 * run in the opposite direction: an index is checked and turned into a function id before the
 * call. The main lock hold and the pause request keep their own small state, a flag in the object
 * and an atomic in this file.
 */
#include "runner/builtins/RunnerInterface.h"

#include <atomic>

#include "core/FunctionTable.h"
#include "core/IBuffer.h"
#include "core/RValue.h"
#include "lib/AllowedPaths.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"
#include "lib/DsMap.h"
#include "lib/DsTable.h"
#include "lib/LoadSave.h"
#include "asset/Extension.h"
#include "net/HttpClient.h"
#include "sprite/SpriteAsync.h"

namespace {

// Set from the window procedure, taken by the frame: an atomic, as the two need not share a
// thread.
std::atomic<bool> s_pauseEventRequested{false};

// The add runs only when nothing covers the path yet, so asking again for the same directory does
// not lengthen the list. The last argument makes it a prefix entry.
bool AllowDirectory(int list, const char* path)
{
    return AllowedPaths_MatchPrefix(list, path) || AllowedPaths_Add(list, path, true);
}

bool AllowFile(int list, const char* path)
{
    return AllowedPaths_Match(list, path) || AllowedPaths_Add(list, path, false);
}

// Gives null both for a null pointer and for another kind of IBuffer, so the two getters below
// need just one test.
Buffer_Standard* AsRunnerBuffer(IBuffer* buffer)
{
    return dynamic_cast<Buffer_Standard*>(buffer);
}

} // namespace

bool RunnerInterface_AllowReadDirectory(const char* path)
{
    return AllowDirectory(ALLOWED_PATHS_READ, path);
}

bool RunnerInterface_AllowWriteDirectory(const char* path)
{
    return AllowDirectory(ALLOWED_PATHS_WRITE, path);
}

bool RunnerInterface_AllowReadFile(const char* path)
{
    return AllowFile(ALLOWED_PATHS_READ, path);
}

bool RunnerInterface_AllowWriteFile(const char* path)
{
    return AllowFile(ALLOWED_PATHS_WRITE, path);
}

IBuffer* RunnerInterface_GetBuffer(int32_t index)
{
    return GetIBuffer(index);
}

// Hands out the buffer's own storage and not a copy, so the caller must not free it.
uint8_t* RunnerInterface_BufferGetAddress(IBuffer* buffer)
{
    Buffer_Standard* standard = AsRunnerBuffer(buffer);
    return standard ? standard->m_data : nullptr;
}

int32_t RunnerInterface_BufferGetPosition(IBuffer* buffer)
{
    Buffer_Standard* standard = AsRunnerBuffer(buffer);
    return standard ? standard->m_cursor : 0;
}

SpriteAsyncRequest* RunnerInterface_SpriteAdd(int32_t* spriteIndex, int xOrigin, int yOrigin, int frameCount,
                                              uint32_t flags)
{
    return Sprite_NewAsyncSlot(spriteIndex, xOrigin, yOrigin, frameCount, flags);
}

bool RunnerInterface_DirectoryExists(const char* path)
{
    return DirectoryExists(path);
}

bool RunnerInterface_DsMapAddBool(int32_t map, const char* key, bool flag)
{
    MutexGuard lock(DsMutex_Get());
    return DsMapAddBool(map, key, flag);
}

bool RunnerInterface_DsMapAddValue(int32_t map, const char* key, const RValue* value)
{
    if (!key || !value) return false;
    // Held over both the lookup and the add, so no other thread that takes this mutex can remove
    // the map in between.
    MutexGuard lock(DsMutex_Get());
    CDS_Map* target = GetDsMapByIndex(map);
    if (!target) return false;
    RValue keyValue;
    RValue_MakeString(&keyValue, key);
    const bool added = target->Add(&keyValue, value);
    // The temporary key is released whether or not it was added, which is why the result is kept
    // in a variable first. The early returns come before the key exists and have nothing to free.
    RValue_Free(&keyValue);
    return added;
}

int32_t RunnerInterface_HttpRequest(const char* url, const char* method, const char* headers, const void* body,
                                    int32_t (*onProcess)(HTTP_REQ_CONTEXT*, void*, int32_t*),
                                    void (*onCleanup)(HTTP_REQ_CONTEXT*), void* userData, int32_t bodyLength)
{
    return HTTP_Request(url, method, headers, body, onProcess, onCleanup, userData, bodyLength, false);
}

int Extension_CallFunction(PTObjectBase* self, PTObjectBase* other, int32_t index, int argc, RValue** args,
                           RValue* result)
{
    // The highest index is itself valid: with a highest of 11, index 11 goes on and 12 gives 0.
    // The range is tested before the kind is asked for.
    if (index < 0 || index > Extension_GetHighestFunctionIndex()) return 0;
    const int32_t kind = Extension_GetFunctionKind(index);
    if (kind != EXTENSION_KIND_DLL && kind != EXTENSION_KIND_CALL) return 0;
    CallExtensionFunction(self, other, result, argc, FUNCTION_ID_FIRST_EXTENSION + index, args);
    return 1;
}

MainLockHold::MainLockHold()
{
    // Before the mutex is initialised nothing is locked and m_owns stays false, so Release does
    // nothing.
    if (g_BufferMutex.IsInitialised()) m_owns = g_BufferMutex.Lock();
}

void MainLockHold::Release()
{
    if (!m_owns) return;
    m_owns = false;
    g_BufferMutex.Unlock();
}

void Window_RequestPauseEvent()
{
    s_pauseEventRequested.store(true);
}

bool Window_TakePauseEventRequest()
{
    // Reading and clearing are one step, so a request arriving between them cannot be lost.
    // Several requests made before a take count as one.
    return s_pauseEventRequested.exchange(false);
}
