#pragma once
// RunnerInterface: the world-model services in the table of runner functions that native
// extensions receive, the dispatch of an extension function call by index, the scoped hold of
// the main lock around extension buffer access, and two small platform helpers.
//
// Each service forwards to the subsystem that owns the data. The map services take "DsMutex"
// themselves, so extension threads may call them; the others take no lock of their own.

#include <cstdint>

class IBuffer;
class PTObjectBase;
struct HTTP_REQ_CONTEXT;
struct RValue;
struct SpriteAsyncRequest;

// The allow-lists of the file layer. A directory is added as a prefix entry unless a prefix
// entry already covers it, a file as an exact entry unless any entry matches it; true when
// the path is matched or was added.
bool RunnerInterface_AllowReadDirectory(const char* path);
bool RunnerInterface_AllowWriteDirectory(const char* path);
bool RunnerInterface_AllowReadFile(const char* path);
bool RunnerInterface_AllowWriteFile(const char* path);

// The buffer at a script index, or null.
IBuffer* RunnerInterface_GetBuffer(int32_t index);
// The buffer's data and cursor; null and 0 for anything that is not one of the runner's buffers.
uint8_t* RunnerInterface_BufferGetAddress(IBuffer* buffer);
int32_t RunnerInterface_BufferGetPosition(IBuffer* buffer);

// Appends a sprite of frameCount frames for an extension to load from a URL (flags bit 0 removes
// the background, bit 1 smooths it), writes its index (-1 when none was made) and gives the
// asynchronous request record, or null.
SpriteAsyncRequest* RunnerInterface_SpriteAdd(int32_t* spriteIndex, int xOrigin, int yOrigin, int frameCount,
                                              uint32_t flags);
bool RunnerInterface_DirectoryExists(const char* path);

// Under "DsMutex": with a key text and an existing map, adds the key (a string) with the value
// when it is absent. Anything else does nothing.
bool RunnerInterface_DsMapAddBool(int32_t map, const char* key, bool flag);
bool RunnerInterface_DsMapAddValue(int32_t map, const char* key, const RValue* value);

// Starts a generic HTTP request (the HTTP layer's last option 0) whose completion runs the process
// callback and then the cleanup callback with the user data; the HTTP layer's result.
int32_t RunnerInterface_HttpRequest(const char* url, const char* method, const char* headers, const void* body,
                                    int32_t (*process)(HTTP_REQ_CONTEXT* request, void* userData, int32_t* map),
                                    void (*cleanup)(HTTP_REQ_CONTEXT* request), void* userData, int32_t bodyLength);

// Calls extension function `index` (0 to the highest extension function index) when its kind
// is a native library function or an extension call: 1. Any other kind or index calls nothing
// and gives 0.
int Extension_CallFunction(PTObjectBase* self, PTObjectBase* other, int32_t index, int argc, RValue** args,
                           RValue* result);

// Holds the main lock ("g_pBufferMutex") for a scope, or until Release. Releasing leaves the
// lock only when this hold took it, so a second release, or the end of the scope after one,
// never unlocks someone else's hold.
class MainLockHold {
public:
    MainLockHold();
    ~MainLockHold() { Release(); }
    void Release();
    bool Owns() const { return m_owns; }
    MainLockHold(const MainLockHold&) = delete;
    MainLockHold& operator=(const MainLockHold&) = delete;

private:
    bool m_owns = false;
};

// The window procedure asks for the pause event (the window lost the focus to another program);
// the per-frame pause check takes the request, which reads and clears it.
void Window_RequestPauseEvent();
bool Window_TakePauseEventRequest();
