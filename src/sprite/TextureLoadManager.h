#pragma once
// TextureLoadManager: loads texture groups and pages whose pixels lie in files of their own.
//
// It keeps a list of group requests and a list of page-load records, each a small state
// machine that the main thread advances: once per frame in the pump (Update), or to the end at
// once for a synchronous request. Files are read and PNG or compressed pages decoded on the job
// workers; their callbacks find their record by id under "TextureLoadMutex" and only hand over
// what they brought (a record gone meanwhile frees it). Only the main thread turns data into
// textures. Page-file names:
//   "<directory>/<group>_<file index><extension>" (or without "<directory>/" when it is empty),
//   "texture_<TXTR index>.pttex" for a page outside every group,
// read from the save area when the file is there (at once), else from beside the data file.

#include "platform/Mutex.h"

#include <atomic>
#include <cstdint>
#include <string>

struct TexturePage;

// Group request states.
enum GroupRequestState : uint32_t {
    eGroupStart = 0,
    eGroupWaiting = 1,
    eGroupDone = 2,
    eGroupCancelled = 3,
    eGroupFinished = 4,
    eGroupInvalid = 5,
    eGroupFailed = 6,
};

// Page record states.
enum PageRecordState : uint32_t {
    ePageStart = 0,
    ePageLocate = 1,
    ePageWaitingForFile = 2,
    ePageDecode = 3,
    ePageWaitingForDecode = 4,
    ePageMakeTexture = 5,
    ePageDecoded = 6,
    ePageFetch = 7,
    ePageLoaded = 8,
    ePageCancelled = 9,
    ePageFinished = 10,
    ePageInvalid = 11,
    ePageReadFailed = 12,
    ePageDecodeFailed = 13,
};

struct GroupLoadRequest {
    int32_t id = 0;
    int32_t group = -1;
    uint8_t fetch = 0;
    uint32_t state = eGroupStart;
    uint8_t cancelled = 0;
    GroupLoadRequest* next = nullptr;
    GroupLoadRequest* previous = nullptr;
};

struct PageLoadRecord {
    int32_t id = 0;
    int32_t page = -1;
    uint8_t fetch = 0;
    std::string fileName;
    // Written by the workers' callbacks.
    std::atomic<uint8_t*> fileData{nullptr};
    std::atomic<uint32_t> fileSize{0};
    std::atomic<uint8_t*> pixels{nullptr};
    std::atomic<int32_t> decodedWidth{0};
    std::atomic<int32_t> decodedHeight{0};
    int32_t decodeKind = -1; // 1 PNG, 2 compressed
    std::atomic<uint32_t> state{ePageStart};
    uint8_t cancelled = 0;
    TexturePage* entry = nullptr;
    PageLoadRecord* next = nullptr;
    PageLoadRecord* previous = nullptr;
};

class TextureLoadManager {
public:
    void Init();
    // texturegroup_load: false when the group is invalid, already loaded (and fetched, when
    // asked), already requested, or the request goes on asynchronously.
    bool LoadGroup(int32_t group, bool fetch, bool async);
    // texturegroup_unload: cancels the group's requests and records and frees its data-file pages.
    bool UnloadGroup(int32_t group);
    void FlushGroup(int32_t group, bool alsoPages);
    void FlushPage(int32_t page, bool alsoGroup);
    void FlushGroupRequest(GroupLoadRequest* request, bool alsoPages);
    // The first pending request of the group (not cancelled, not finished; with the fetch flag,
    // when fetchOnly): its id, else -1.
    int32_t FindGroupRequest(int32_t group, bool fetchOnly);
    PageLoadRecord* FindPageRecord(int32_t id);
    // Whether a record of the page with the fetch flag is pending.
    bool HasPageRecord(int32_t page);
    // Whether a record of the page, or a request of its group, is still on its way.
    bool IsLoading(int32_t page, int32_t group);

    // On-demand loading from TexturePage_EnsureLoaded: a fetching request for the group, or a
    // fetching record for the page; asynchronous ones join the lists, synchronous ones run to
    // the end and are freed.
    void RequestGroup(int32_t group, bool sync);
    void RequestPage(int32_t page, bool sync);

    bool ProcessGroupRequest(GroupLoadRequest* request, bool async);
    void ProcessPageRecord(PageLoadRecord* record, bool async);
    // The pump: one step of every record, then of every request; finished ones are freed.
    void Update();

    // Worker callbacks.
    static void OnFileRead(uint8_t* data, int64_t size, void* recordId);
    static void OnDecodeDone(uint8_t* pixels, int width, int height, int64_t recordId);

    // The end of a run: waits for the workers' outstanding reads and decodes, frees every
    // request and record with what they hold, and puts the settings back.
    void Reset();
    // Reads and decodes handed to the workers whose callbacks have not returned.
    int32_t Outstanding() const { return m_outstanding.load(); }
    int32_t PageRecordCount() const { return m_recordCount; }
    int32_t GroupRequestCount() const { return m_requestCount; }

    // texturegroup_set_mode's settings.
    bool automaticLoading = true;
    bool debug = false;
    bool asynchronous = true;
    int32_t fallbackSprite = -1;

private:
    PageLoadRecord* NewRecord(int32_t page, bool fetch);
    void AppendRecord(PageLoadRecord* record);
    void AppendRequest(GroupLoadRequest* request);
    void FreeRecord(PageLoadRecord* record);
    void CancelPageRecords(int32_t page);
    int32_t NextRequestId();
    int32_t NextRecordId();
    void StepPage(PageLoadRecord* record, bool async);
    void LocatePage(PageLoadRecord* record, bool async);
    void StartDecode(PageLoadRecord* record);
    void MakeTexture(PageLoadRecord* record);

    PageLoadRecord* m_recordHead = nullptr;
    PageLoadRecord* m_recordTail = nullptr;
    int32_t m_recordCount = 0;
    GroupLoadRequest* m_requestHead = nullptr;
    GroupLoadRequest* m_requestTail = nullptr;
    int32_t m_requestCount = 0;
    Mutex m_lock;
    bool m_initialised = false;
    int32_t m_nextRequestId = 0;
    int32_t m_nextRecordId = 0;
    std::atomic<int32_t> m_outstanding{0};
};

TextureLoadManager& TextureLoadManager_Get();
// Start-up and the frame: Init and Update of the one manager.
void TextureLoadManager_Init();
void TextureLoadManager_Update();
// The end of a run: the manager, the groups, the embedded images, the page entries and the data
// file's pages, before the data file goes.
void Textures_FreeRun();
