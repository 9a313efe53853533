/*
 * Loads texture pages from files of their own, page by page or as whole groups, through two linked
 * lists of state machines. A page record goes from locating its file through an optional decode to
 * a texture and, when asked, its device upload; a group request makes one record per page and then
 * watches the group's status. Asynchronous work advances one step per Update, while synchronous
 * work runs to its end inside the call and stays off the lists. Workers deliver through OnFileRead
 * and OnDecodeDone, which find the record by id under the lock and set its next state.
 */
#include "sprite/TextureLoadManager.h"

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "gfx/Texture.h"
#include "gfx/VertexBatch.h"
#include "lib/LoadSave.h"
#include "runner/data/format/TextureFormat.h"
#include "sprite/EmbeddedImage.h"
#include "sprite/Image.h"
#include "sprite/ImageDecodeJob.h"
#include "sprite/Qoi.h"
#include "sprite/TextureGroup.h"
#include "sprite/TexturePage.h"
#include "sprite/TexturePageEntry.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

TextureLoadManager s_manager;

// A substituted page shows a texture borrowed from another page, which does not count as its own.
bool HasOwnTexture(const TexturePage* page)
{
    return page != nullptr && page->texture != nullptr && !page->substituted;
}

// The record's page while it is still the page it was made for.
TexturePage* PageOf(const PageLoadRecord* record)
{
    TexturePage* page = TexturePage_GetIfUsed(record->page);
    // A page id can come to stand for another page while a load is under way; comparing with the
    // entry noted at the start keeps the file from landing on the wrong one.
    return page != nullptr && page == record->entry ? page : nullptr;
}

void DropBuffers(PageLoadRecord* record)
{
    // exchange takes the pointer out before freeing it, so a second call, as when FreeRecord
    // follows a failure, finds nothing left to free.
    if (uint8_t* data = record->fileData.exchange(nullptr)) MemoryManager::Free(data);
    record->fileSize.store(0);
    if (uint8_t* pixels = record->pixels.exchange(nullptr)) ImageData_Free(pixels);
}

// A page file that cannot become the page's texture is said once for the page, with the file
// and the reason; asked for again, it fails again without a word.
void ReportRefusal(const PageLoadRecord& record, TexturePage* page, const char* why)
{
    if (page == nullptr || page->refusalReported) return;
    page->refusalReported = 1;
    g_ErrorConsole->Output("texture page %d: the page file %s is refused: %s; the page is not drawn\n", page->txtrIndex,
                           record.fileName.c_str(), why);
}

void Fail(PageLoadRecord* record, TexturePage* page, const char* why)
{
    DropBuffers(record);
    ReportRefusal(*record, page, why);
    // TextureGroup_UpdateStatus turns this into the group's error mark, which is what ends a
    // waiting group request as failed.
    if (page != nullptr) page->loadError = -1;
    record->state.store(ePageReadFailed);
}

// For a group "level1" with directory "tex" and extension ".png", file index 2 gives
// "tex/level1_2.png". Without a directory the slash is dropped too, and a page of no known group
// is named by its TXTR index.
std::string PageFileName(const TexturePage& page)
{
    const TextureGroupInfo* group = TextureGroup_Get(page.group);
    const std::string index = std::to_string(page.fileIndex);
    if (group == nullptr) return "texture_" + std::to_string(page.txtrIndex) + ".pttex";
    const std::string name = std::string(group->name) + "_" + index + group->extension;
    return group->directory[0] != '\0' ? std::string(group->directory) + "/" + name : name;
}

bool HasMagic(const uint8_t* data, uint32_t size, const void* magic)
{
    return size >= 4 && std::memcmp(data, magic, 4) == 0;
}

constexpr char kCannotBeRead[] = "it cannot be read";
constexpr char kNotAnImage[] = "it holds no image a page can be made of";

// A page file whose header claims more than the size rule allows is refused before anything is
// sized from it.
bool SizeAllowed(PageLoadRecord* record, TexturePage* page)
{
    int width = 0, height = 0;
    // True lets the load go on. Data whose size cannot be read passes as well, and is left for
    // MakeTexture to refuse with its own reason.
    if (!TexturePage_DataSize(record->fileData.load(), record->fileSize.load(), &width, &height) ||
        Image_OutsideSizeAllowed(width, height))
        return true;
    char why[128];
    std::snprintf(why, sizeof why, "its image claims %d x %d pixels, more than the %d a side allowed", width, height,
                  Image_MaxSide());
    Fail(record, page, why);
    return false;
}

} // namespace

TextureLoadManager& TextureLoadManager_Get()
{
    return s_manager;
}

void TextureLoadManager::Init()
{
    // May be called any number of times; the methods here that take the lock call it first, so
    // they work before any explicit initialisation.
    if (!m_initialised && !m_lock.IsInitialised()) m_lock.Init("TextureLoadMutex");
    m_initialised = true;
}

int32_t TextureLoadManager::NextRequestId()
{
    const int32_t id = m_nextRequestId;
    // Wraps from INT32_MAX to 0, so ids are not negative and -1 stays free to mean no request.
    m_nextRequestId = id == INT32_MAX ? 0 : id + 1;
    return id;
}

int32_t TextureLoadManager::NextRecordId()
{
    const int32_t id = m_nextRecordId;
    m_nextRecordId = id == INT32_MAX ? 0 : id + 1;
    return id;
}

// True means that this very call loaded the group. An asynchronous start, a group that already has
// what is asked and one already on its way give false too, so false is not by itself a failure.
bool TextureLoadManager::LoadGroup(int32_t group, bool fetch, bool async)
{
    const TextureGroupInfo* info = TextureGroup_Get(group);
    if (info == nullptr) {
        g_DebugConsole->Output("TextureLoadManager::LoadGroup(): Texture group with index %d not found\n", group);
        return false;
    }
    if (info->loaded && (!fetch || info->fetched)) return false;
    // When a fetch is asked, only a pending request that fetches stands in for it; a plain load
    // under way does not hold it back.
    if (FindGroupRequest(group, fetch) != -1) return false;
    auto* request = new GroupLoadRequest;
    request->id = NextRequestId();
    request->group = group;
    request->fetch = fetch ? 1 : 0;
    ProcessGroupRequest(request, async);
    // An asynchronous request now belongs to the request list, and Update deletes it once
    // finished.
    if (async) return false;
    delete request;
    return info->loaded && (!fetch || info->fetched);
}

bool TextureLoadManager::UnloadGroup(int32_t group)
{
    TextureGroupInfo* info = TextureGroup_Get(group);
    if (info == nullptr) {
        g_DebugConsole->Output("TextureLoadManager::UnloadGroup(): Texture group with index %d not found\n", group);
        return false;
    }
    if (info->loadType == TEXTURE_GROUP_IN_FILE) {
        g_DebugConsole->Output("TextureLoadManager::UnloadGroup(): Texture group %s is in WAD and can't be unloaded\n",
                               info->name);
        return false;
    }
    {
        Init();
        MutexGuard guard(m_lock);
        // Requests and records are only marked here. Update frees them later, since a worker may
        // still be busy with a record's bytes.
        for (GroupLoadRequest* request = m_requestHead; request; request = request->next)
            if (request->group == group) request->cancelled = 1;
        for (int32_t page : info->pages) CancelPageRecords(page);
    }
    // Vertices batched so far may still refer to these textures, so they are sent out before the
    // pages are freed.
    GR_VB_Flush();
    for (int32_t id : info->pages) {
        const TexturePage* page = TexturePage_GetIfUsed(id);
        // Pages without a TXTR index did not come from the data file's page list and are left
        // alone.
        if (page != nullptr && page->txtrIndex >= 0) TexturePage_Free(id);
    }
    TextureGroup_UpdateStatus(group);
    return true;
}

void TextureLoadManager::CancelPageRecords(int32_t page)
{
    for (PageLoadRecord* record = m_recordHead; record; record = record->next)
        if (record->page == page) record->cancelled = 1;
}

void TextureLoadManager::FlushGroupRequest(GroupLoadRequest* request, bool alsoPages)
{
    Init();
    // FlushGroup calls this with the lock already held, so the lock has to allow its owner to take
    // it again.
    MutexGuard guard(m_lock);
    request->cancelled = 1;
    if (!alsoPages) return;
    if (const TextureGroupInfo* info = TextureGroup_Get(request->group))
        for (int32_t page : info->pages) CancelPageRecords(page);
}

void TextureLoadManager::FlushGroup(int32_t group, bool alsoPages)
{
    {
        Init();
        MutexGuard guard(m_lock);
        for (GroupLoadRequest* request = m_requestHead; request; request = request->next)
            if (request->group == group) FlushGroupRequest(request, alsoPages);
    }
    // Pages that borrowed a texture of the group give it back before it is released.
    if (const TextureGroupInfo* info = TextureGroup_Get(group))
        for (int32_t page : info->pages)
            if (const TexturePage* entry = TexturePage_GetIfUsed(page); HasOwnTexture(entry))
                TexturePage_ClearBorrowers(entry->texture);
}

void TextureLoadManager::FlushPage(int32_t page, bool alsoGroup)
{
    const TexturePage* entry = TexturePage_GetIfUsed(page);
    {
        Init();
        MutexGuard guard(m_lock);
        CancelPageRecords(page);
        if (alsoGroup && entry != nullptr)
            for (GroupLoadRequest* request = m_requestHead; request; request = request->next)
                if (request->group == entry->group) request->cancelled = 1;
    }
    if (HasOwnTexture(entry)) TexturePage_ClearBorrowers(entry->texture);
}

// The test on state relies on eGroupStart and eGroupWaiting coming before the other states in the
// enum.
int32_t TextureLoadManager::FindGroupRequest(int32_t group, bool fetchOnly)
{
    Init();
    MutexGuard guard(m_lock);
    // Only a request still on its way counts: a cancelled or finished one, which the pump has not
    // freed yet, loads nothing more (a group unloaded meanwhile would read as loading, and could
    // not be asked for again until the next frame).
    for (GroupLoadRequest* request = m_requestHead; request; request = request->next)
        if (request->group == group && !request->cancelled && request->state <= eGroupWaiting &&
            (!fetchOnly || request->fetch))
            return request->id;
    return -1;
}

PageLoadRecord* TextureLoadManager::FindPageRecord(int32_t id)
{
    Init();
    MutexGuard guard(m_lock);
    for (PageLoadRecord* record = m_recordHead; record; record = record->next)
        if (record->id == id) return record;
    return nullptr;
}

// Counts fetching records still on the list, cancelled ones included; IsLoading leaves out the
// cancelled ones and those already loaded or failed.
bool TextureLoadManager::HasPageRecord(int32_t page)
{
    Init();
    MutexGuard guard(m_lock);
    for (PageLoadRecord* record = m_recordHead; record; record = record->next)
        if (record->page == page && record->fetch) return true;
    return false;
}

bool TextureLoadManager::IsLoading(int32_t page, int32_t group)
{
    {
        Init();
        MutexGuard guard(m_lock);
        for (PageLoadRecord* record = m_recordHead; record; record = record->next)
            if (record->page == page && !record->cancelled && record->state.load() < ePageLoaded) return true;
    }
    return group >= 0 && FindGroupRequest(group, false) != -1;
}

// Makes a request without LoadGroup's checks for a loaded group or a pending request. Pages that
// have their own texture are not read again: their records pass straight to the fetch step.
void TextureLoadManager::RequestGroup(int32_t group, bool sync)
{
    auto* request = new GroupLoadRequest;
    request->id = NextRequestId();
    request->group = group;
    request->fetch = 1;
    ProcessGroupRequest(request, !sync);
    if (sync) delete request;
}

void TextureLoadManager::RequestPage(int32_t page, bool sync)
{
    PageLoadRecord* record = NewRecord(page, true);
    ProcessPageRecord(record, !sync);
    // A synchronous record was not put on the list, so it is freed here; an asynchronous one is
    // freed by Update.
    if (sync) FreeRecord(record);
}

PageLoadRecord* TextureLoadManager::NewRecord(int32_t page, bool fetch)
{
    auto* record = new PageLoadRecord;
    record->id = NextRecordId();
    record->page = page;
    record->fetch = fetch ? 1 : 0;
    return record;
}

void TextureLoadManager::AppendRecord(PageLoadRecord* record)
{
    Init();
    MutexGuard guard(m_lock);
    // Added at the tail, so Update steps records in the order they were asked for.
    record->previous = m_recordTail;
    record->next = nullptr;
    (m_recordTail ? m_recordTail->next : m_recordHead) = record;
    m_recordTail = record;
    ++m_recordCount;
}

void TextureLoadManager::AppendRequest(GroupLoadRequest* request)
{
    Init();
    MutexGuard guard(m_lock);
    request->previous = m_requestTail;
    request->next = nullptr;
    (m_requestTail ? m_requestTail->next : m_requestHead) = request;
    m_requestTail = request;
    ++m_requestCount;
}

void TextureLoadManager::FreeRecord(PageLoadRecord* record)
{
    DropBuffers(record);
    delete record;
}

// An asynchronous call takes one step and returns, while a synchronous one loops until the request
// is finished. The result is true for a request that ended as done or cancelled and false for one
// that failed, named no group or is still under way.
bool TextureLoadManager::ProcessGroupRequest(GroupLoadRequest* request, bool async)
{
    bool result = false;
    for (;;) {
        const TextureGroupInfo* info = TextureGroup_Get(request->group);
        switch (request->state) {
        case eGroupStart:
            if (info == nullptr) {
                request->state = eGroupInvalid;
                break;
            }
            // Walks a copy, so a change to the group's list while its pages are processed cannot
            // disturb the loop.
            for (int32_t page : std::vector<int32_t>(info->pages)) {
                if (TexturePage_GetIfUsed(page) == nullptr) continue;
                PageLoadRecord* record = NewRecord(page, request->fetch != 0);
                ProcessPageRecord(record, async);
                if (!async) FreeRecord(record);
            }
            request->state = eGroupWaiting;
            if (async) {
                AppendRequest(request);
                return false;
            }
            break;
        case eGroupWaiting:
            // The order decides: cancelling wins over everything, and an error ends the request
            // even if other pages are still loading.
            if (request->cancelled) {
                request->state = eGroupCancelled;
            } else if (info == nullptr) {
                request->state = eGroupInvalid;
            } else if (info->error) {
                request->state = eGroupFailed;
            } else if (info->loaded && (!request->fetch || info->fetched)) {
                request->state = eGroupDone;
            } else if (!async) {
                // Every record of a synchronous request has finished: nothing more will come.
                request->state = info->loaded ? eGroupDone : eGroupFailed;
            }
            break;
        case eGroupDone:
        case eGroupCancelled:
            request->state = eGroupFinished;
            result = true;
            break;
        case eGroupInvalid:
        case eGroupFailed:
            request->state = eGroupFinished;
            result = false;
            break;
        default:
            return result;
        }
        if (async || request->state == eGroupFinished) return result;
    }
}

// A synchronous fetch runs start, locate, make texture, fetch, loaded and finished in one call. An
// asynchronous record takes one of these steps per call, with the waits for file and decoder
// between them.
void TextureLoadManager::ProcessPageRecord(PageLoadRecord* record, bool async)
{
    for (;;) {
        const uint32_t state = record->state.load();
        if (state == ePageFinished) return;
        // A synchronous record never waits on a worker; an asynchronous one waits for its callback.
        if (state == ePageWaitingForFile || state == ePageWaitingForDecode) return;
        StepPage(record, async);
        if (async) return;
    }
}

void TextureLoadManager::LocatePage(PageLoadRecord* record, bool async)
{
    TexturePage* page = PageOf(record);
    record->fileName = PageFileName(*page);
    // Cleared for the new attempt; an old error would otherwise fail the group again as soon as
    // its status is read.
    page->loadError = 0;
    const char* name = record->fileName.c_str();
    uint8_t* data = nullptr;
    int64_t size = 0;
    // A file in the save area takes the place of the bundled one of the same name, and is read at
    // once even for an asynchronous load.
    if (LoadSave_SaveFileExists(name)) {
        data = LoadSave_ReadSaveFile(name, &size);
    } else if (async) {
        // State and counter are set before the read starts, because the callback may arrive before
        // the call returns and accepts only a record that is waiting for its file.
        record->state.store(ePageWaitingForFile);
        ++m_outstanding;
        // The id travels instead of the pointer, so a read that ends after its record is gone
        // finds no record and does not touch freed memory.
        if (LoadSave_ReadBundleFileAsync(name, OnFileRead, reinterpret_cast<void*>(intptr_t(record->id)))) return;
        --m_outstanding;
        Fail(record, page, kCannotBeRead);
        return;
    } else {
        data = LoadSave_ReadBundleFile(name, &size);
    }
    if (data == nullptr || size <= 0 || size > int64_t(UINT32_MAX)) {
        if (data != nullptr) MemoryManager::Free(data);
        Fail(record, page, kCannotBeRead);
        return;
    }
    record->fileData.store(data);
    record->fileSize.store(uint32_t(size));
    // Only an asynchronous fetch decodes on a worker. A synchronous load, or one without fetch,
    // makes the texture straight from the file's bytes.
    record->state.store(async && record->fetch ? ePageDecode : ePageMakeTexture);
}

void TextureLoadManager::StartDecode(PageLoadRecord* record)
{
    const uint8_t* data = record->fileData.load();
    const uint32_t size = record->fileSize.load();
    const int64_t id = record->id;
    bool queued = false;
    if (HasMagic(data, size, PAGE_MAGIC_PNG)) {
        record->decodeKind = 1;
        record->state.store(ePageWaitingForDecode);
        ++m_outstanding;
        // The job is given the record's own buffer, so the bytes have to stay until OnDecodeDone.
        // A waiting record is not stepped, which also keeps a cancelled one from dropping them
        // early.
        queued = QueuePNGDecodeJob(data, size, OnDecodeDone, id, false);
    } else if (HasMagic(data, size, PAGE_MAGIC_QOI) || HasMagic(data, size, PAGE_MAGIC_QOI_PACKED)) {
        record->decodeKind = 2;
        record->state.store(ePageWaitingForDecode);
        ++m_outstanding;
        queued = QueueQoiDecodeJob(data, size, OnDecodeDone, id, false);
    }
    if (queued) return;
    // decodeKind tells whether one of the branches above raised the counter. When no job was
    // queued, the file's bytes go on undecoded to the texture step.
    if (record->decodeKind != -1) --m_outstanding;
    record->state.store(ePageMakeTexture);
}

void TextureLoadManager::MakeTexture(PageLoadRecord* record)
{
    TexturePage* page = PageOf(record);
    uint8_t* data = record->fileData.load();
    const uint32_t size = record->fileSize.load();
    g_DebugConsole->Output("Loaded texture - %s - %d(%08x)\n", record->fileName.c_str(), int(size), size);
    Texture* texture = GR_Texture_CreateFromData(data, size, nullptr, 6, false);
    if (texture == nullptr) {
        // Data of no page form make no texture: the page failed to load.
        Fail(record, page, kNotAnImage);
        return;
    }
    // The texture keeps the file's bytes and decodes them again whenever its device side is remade.
    texture->ownsPageData = true;
    // The bytes now belong to the texture. Left in the record, they would be freed by DropBuffers
    // while the texture still uses them.
    record->fileData.store(nullptr);
    record->fileSize.store(0);
    TexturePage_TakeLoadedTexture(record->page, texture);
    // Pixels are present only after a worker's decode; handing them over here spares the texture a
    // second decode for its first upload.
    if (uint8_t* pixels = record->pixels.exchange(nullptr)) {
        GR_Texture_PrepareWithData(texture, pixels, record->decodedWidth.load(), record->decodedHeight.load());
        ImageData_Free(pixels);
    }
}

void TextureLoadManager::StepPage(PageLoadRecord* record, bool async)
{
    const uint32_t state = record->state.load();
    TexturePage* page = PageOf(record);
    // The steps that find the page's own texture already there finish as loaded.
    const auto ownTexture = [&](uint32_t withFetch) {
        DropBuffers(record);
        record->state.store(record->fetch ? withFetch : uint32_t(ePageLoaded));
    };
    switch (state) {
    case ePageStart:
        record->entry = TexturePage_GetIfUsed(record->page);
        record->state.store(record->entry != nullptr ? ePageLocate : ePageInvalid);
        // Added even when the page is invalid, because Update can finish and free only what is on
        // the list.
        if (async) AppendRecord(record);
        return;
    case ePageLocate:
        if (record->cancelled) return record->state.store(ePageCancelled);
        if (page == nullptr) return record->state.store(ePageInvalid);
        if (HasOwnTexture(page)) return ownTexture(ePageFetch);
        return LocatePage(record, async);
    case ePageDecode:
    case ePageMakeTexture:
    case ePageDecoded:
        if (record->cancelled) {
            DropBuffers(record);
            return record->state.store(ePageCancelled);
        }
        if (page == nullptr) return record->state.store(ePageInvalid);
        // The page may have got its texture by another route meanwhile, such as a synchronous
        // request, and this record's buffers are then dropped instead of replacing it.
        if (HasOwnTexture(page)) return ownTexture(state == ePageDecoded ? ePageLoaded : ePageFetch);
        if (record->fileData.load() == nullptr || record->fileSize.load() == 0)
            return Fail(record, page, kCannotBeRead);
        // Decoded data passed this check in the decode step, before any pixels were made from it.
        if (state != ePageDecoded && !SizeAllowed(record, page)) return;
        if (state == ePageDecode) return StartDecode(record);
        MakeTexture(record);
        // Fail has already set the state, and storing another below would report the page as
        // loaded.
        if (record->state.load() == ePageReadFailed) return;
        // A decoded page skips the fetch step because MakeTexture has already prepared it with the
        // pixels.
        record->state.store(state == ePageMakeTexture && record->fetch ? ePageFetch : ePageLoaded);
        return;
    case ePageFetch:
        if (record->cancelled) return record->state.store(ePageCancelled);
        if (HasOwnTexture(page)) GR_Texture_Prepare(page->texture);
        return record->state.store(ePageLoaded);
    case ePageReadFailed:
    case ePageDecodeFailed:
        // A failure a worker reported marks the page here, so its group's request fails.
        if (page != nullptr && page->loadError == 0)
            ReportRefusal(*record, page, state == ePageReadFailed ? kCannotBeRead : kNotAnImage);
        if (page != nullptr) page->loadError = -1;
        [[fallthrough]];
    case ePageLoaded:
    case ePageCancelled:
    case ePageInvalid:
        // Every outcome passes through here, so the group's marks are current before a waiting
        // group request looks at them.
        if (page != nullptr) TextureGroup_UpdateStatus(page->group);
        return record->state.store(ePageFinished);
    default:
        return;
    }
}

// Steps each record once, then each group request once. Records go first so that a group whose
// last page finishes in this pass is seen as loaded in the same pass.
void TextureLoadManager::Update()
{
    Init();
    m_lock.Lock();
    PageLoadRecord* record = m_recordHead;
    m_lock.Unlock();
    while (record != nullptr) {
        ProcessPageRecord(record, true);
        m_lock.Lock();
        // Read after the step and under the lock, so a record appended meanwhile is reached as
        // well.
        PageLoadRecord* next = record->next;
        const bool finished = record->state.load() == ePageFinished;
        if (finished) {
            (record->previous ? record->previous->next : m_recordHead) = record->next;
            (record->next ? record->next->previous : m_recordTail) = record->previous;
            --m_recordCount;
        }
        m_lock.Unlock();
        // Freed after it has been unlinked under the lock, when a worker's callback can no longer
        // find it.
        if (finished) FreeRecord(record);
        record = next;
    }
    MutexGuard guard(m_lock);
    for (GroupLoadRequest* request = m_requestHead; request != nullptr;) {
        // Saved first, since a finished request is deleted before the loop moves on.
        GroupLoadRequest* next = request->next;
        ProcessGroupRequest(request, true);
        if (request->state == eGroupFinished) {
            (request->previous ? request->previous->next : m_requestHead) = request->next;
            (request->next ? request->next->previous : m_requestTail) = request->previous;
            --m_requestCount;
            delete request;
        }
        request = next;
    }
}

void TextureLoadManager::OnFileRead(uint8_t* data, int64_t size, void* recordId)
{
    TextureLoadManager& manager = s_manager;
    {
        // Held from the search to the last store, so Update cannot unlink and free the record in
        // between. FindPageRecord takes the same lock again inside.
        MutexGuard guard(manager.m_lock);
        PageLoadRecord* record = manager.FindPageRecord(int32_t(intptr_t(recordId)));
        if (record != nullptr && record->state.load() == ePageWaitingForFile) {
            if (data == nullptr || size <= 0 || size > int64_t(UINT32_MAX)) {
                record->state.store(ePageReadFailed);
            } else {
                record->fileData.store(data);
                record->fileSize.store(uint32_t(size));
                data = nullptr;
                // Stored last: the main thread reads the state without the lock, and must find
                // data and size in place once the state says so.
                record->state.store(record->fetch ? ePageDecode : ePageMakeTexture);
            }
        }
    }
    // Nobody took the block: its record was cancelled and freed, or the read brought nothing.
    if (data != nullptr) MemoryManager::Free(data);
    // Lowered after the last use of the block and the record, because Reset takes a zero count as
    // leave to free everything.
    --manager.m_outstanding;
}

void TextureLoadManager::OnDecodeDone(uint8_t* pixels, int width, int height, int64_t recordId)
{
    TextureLoadManager& manager = s_manager;
    {
        MutexGuard guard(manager.m_lock);
        PageLoadRecord* record = manager.FindPageRecord(int32_t(recordId));
        if (record != nullptr && record->state.load() == ePageWaitingForDecode) {
            // No pixels means the decoder refused the data; StepPage later reports it and marks
            // the page.
            if (pixels == nullptr) {
                record->state.store(ePageDecodeFailed);
            } else {
                record->pixels.store(pixels);
                record->decodedWidth.store(width);
                record->decodedHeight.store(height);
                pixels = nullptr;
                // As with a finished read, the state follows the pixels and their size, so a
                // record seen as decoded is complete.
                record->state.store(ePageDecoded);
            }
        }
    }
    if (pixels != nullptr) ImageData_Free(pixels);
    --manager.m_outstanding;
}

void TextureLoadManager::Reset()
{
    // The workers still read files for, or decode the bytes of, records about to go.
    for (int waited = 0; m_outstanding.load() > 0 && waited < 30000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_outstanding.store(0);
    Init();
    MutexGuard guard(m_lock);
    while (PageLoadRecord* record = m_recordHead) {
        m_recordHead = record->next;
        FreeRecord(record);
    }
    while (GroupLoadRequest* request = m_requestHead) {
        m_requestHead = request->next;
        delete request;
    }
    m_recordTail = nullptr;
    m_requestTail = nullptr;
    m_recordCount = m_requestCount = 0;
    m_nextRequestId = m_nextRecordId = 0;
    // The settings go back to their defaults as well, so choices made during one run do not carry
    // over into the next.
    automaticLoading = true;
    debug = false;
    asynchronous = true;
    fallbackSprite = -1;
}

void TextureLoadManager_Init()
{
    s_manager.Init();
}

void TextureLoadManager_Update()
{
    s_manager.Update();
}

void Textures_FreeRun()
{
    // The manager goes first, while the pages its records point at still exist and after its
    // workers have been waited for.
    s_manager.Reset();
    TexturePage_FreeDataPages();
    TexturePageEntry_FreeAll();
    EmbeddedImage_FreeAll();
    TextureGroup_FreeAll();
}
