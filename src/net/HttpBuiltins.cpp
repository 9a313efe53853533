/*
 * Turns script calls into HTTP requests, and finished requests into the maps that scripts receive.
 * A built-in checks its arguments, sets its result to a request id or -1, and hands the client a
 * result handler, with a cleanup handler where something must last as long as the request. Later
 * the result handler reads the body, status and header map from the record, builds the map and
 * returns kAsyncHttp. http_request also turns a ds_map into header text and chooses between
 * sending a buffer and filling one.
 */
#include "net/HttpBuiltins.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/ArgumentGetters.h"
#include "core/Console.h"
#include "core/Convert.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "lib/Buffer.h"
#include "lib/BufferTable.h"
#include "lib/DsMap.h"
#include "lib/DsTable.h"
#include "lib/LoadSave.h"
#include "net/HttpClient.h"
#include "platform/Mutex.h"

namespace {

// The value each result handler returns beside the map it builds.
constexpr int32_t kAsyncHttp = 62;

// What a file request carries to its completion: the name as given (written under the rules
// again) and as resolved (reported).
struct FileTarget {
    std::string name;
    std::string resolved;
};

// Gives the "status" entry for text and buffer results: -1 for a failed transfer and also for an
// empty body. The HTTP status plays no part, so a 404 that came with a page still gives 0.
double BodyStatus(const HTTP_REQ_CONTEXT* request)
{
    return request->m_failed || request->m_body.empty() ? -1.0 : 0.0;
}

int32_t OnTextResult(HTTP_REQ_CONTEXT* request, void*, int32_t* asyncLoad)
{
    // The copy puts a terminating zero after the body, which the byte vector lacks and c_str
    // provides.
    const std::string text(request->m_body.begin(), request->m_body.end());
    *asyncLoad = CreateDsMap(6, "id", double(request->m_id), nullptr, "url", 0.0, request->m_url.c_str(), "result", 0.0,
                             text.c_str(), "http_status", double(request->m_httpStatus), nullptr, "response_headers",
                             double(request->m_headerMap), nullptr, "status", BodyStatus(request), nullptr);
    return kAsyncHttp;
}

int32_t OnFileResult(HTTP_REQ_CONTEXT* request, void* userData, int32_t* asyncLoad)
{
    const auto* target = static_cast<const FileTarget*>(userData);
    // A failed transfer stops the test before the write, so a partial body does not reach the
    // file. A 404 page is not a failed transfer and is written like any other body.
    const bool written = !request->m_failed && LoadSave_WriteSaveFile(target->name.c_str(), request->m_body.data(),
                                                                      int64_t(request->m_body.size()));
    *asyncLoad = CreateDsMap(6, "id", double(request->m_id), nullptr, "url", 0.0, request->m_url.c_str(), "result", 0.0,
                             target->resolved.c_str(), "http_status", double(request->m_httpStatus), nullptr,
                             "response_headers", double(request->m_headerMap), nullptr, "status", written ? 0.0 : -1.0,
                             nullptr);
    return kAsyncHttp;
}

void FreeFileTarget(HTTP_REQ_CONTEXT* request)
{
    delete static_cast<FileTarget*>(request->m_userData);
}

// The body lands in the buffer at its cursor; the buffer was held for the request.
int32_t OnBufferResult(HTTP_REQ_CONTEXT* request, void* userData, int32_t* asyncLoad)
{
    // The user data is a buffer index cast to a pointer, not an address, so the buffer is looked
    // up again here and may turn out to be gone.
    const int32_t index = int32_t(reinterpret_cast<intptr_t>(userData));
    Buffer_Standard* buffer = GetIBuffer(index);
    double cursor = 0;
    if (buffer != nullptr) {
        if (!request->m_body.empty())
            buffer->WriteArray(BUFFER_U8, request->m_body.data(), int32_t(request->m_body.size()));
        // "result" carries the cursor as the write left it, not a byte count; the count goes into
        // "contentLength" and "sizeDownloaded".
        cursor = buffer->m_cursor;
    }
    const double received = double(request->m_body.size());
    *asyncLoad = CreateDsMap(8, "id", double(request->m_id), nullptr, "url", 0.0, request->m_url.c_str(), "result",
                             cursor, nullptr, "http_status", double(request->m_httpStatus), nullptr, "response_headers",
                             double(request->m_headerMap), nullptr, "contentLength", received, nullptr,
                             "sizeDownloaded", received, nullptr, "status", BodyStatus(request), nullptr);
    return kAsyncHttp;
}

// The hold on the buffer goes with the request, reported or not.
void ReleaseBuffer(HTTP_REQ_CONTEXT* request)
{
    Buffer_Standard* buffer = GetIBuffer(int32_t(reinterpret_cast<intptr_t>(request->m_userData)));
    if (buffer == nullptr) return;
    // A count that would fall below zero is logged and put back to 0, so later holds still count
    // from a sound base.
    if (--buffer->m_refCount < 0) {
        g_DebugConsole->Output("Decrementing buffer ref count to less than zero\n");
        buffer->m_refCount = 0;
    }
}

bool SchemeAllowed(const char* url)
{
    return url != nullptr && (std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0);
}

TWL_BUILTIN(F_HttpGet)
{
    const char* url = PTGetString(args, 0);
    RValue_MakeReal(result, SchemeAllowed(url) ? HTTP_Get(url, OnTextResult, nullptr, nullptr) : -1);
}

TWL_BUILTIN(F_HttpGetFile)
{
    const char* url = PTGetString(args, 0);
    const char* name = PTGetString(args, 1);
    // Set first, so that the early returns below leave -1 as the result.
    RValue_MakeReal(result, -1);
    if (!SchemeAllowed(url) || name == nullptr) return;
    // The target lives on the heap because the completion handler reads it long after this call
    // has returned.
    auto target = std::make_unique<FileTarget>(FileTarget{name, LoadSave_ResolveWritePath(name)});
    // A name that resolves to nothing ends the call before a directory is made or a request
    // started.
    if (target->resolved.empty()) return;
    CreateParentDirectories(target->resolved.c_str());
    const int32_t id = HTTP_Get(url, OnFileResult, FreeFileTarget, target.get());
    if (id >= 0) target.release();
    RValue_MakeReal(result, id);
}

TWL_BUILTIN(F_HttpPostString)
{
    const char* url = PTGetString(args, 0);
    const char* body = PTGetString(args, 1);
    RValue_MakeReal(result, SchemeAllowed(url) ? HTTP_Post(url, body, OnTextResult, nullptr, nullptr) : -1);
}

// The header lines of a ds_map: a Content-Length entry carries the smaller of its own number and
// the body's length; a Cookie entry keeps the run's cookie store out of the request. Empty for a
// map that does not exist; false (with a debug line) for a name or value that would break the
// header text.
bool BuildHeaderText(int32_t mapIndex, int32_t* contentLength, bool* cookie, std::string* text)
{
    // Held across both passes, so the length found in the first still fits the map that the second
    // writes out.
    MutexGuard lock(DsMutex_Get());
    const CDS_Map* map = mapIndex >= 0 ? GetDsMapByIndex(mapIndex) : nullptr;
    if (map == nullptr) return true;
    // The length must be settled before any line is written. Keys that differ only in case, such
    // as "content-length" and "Content-Length", both count, and the smallest number wins.
    for (const DsMapNode* node = map->First(); node != nullptr; node = map->Next(node)) {
        if (node->key.Kind() != VALUE_STRING) continue;
        const char* key = node->key.AsString();
        if (strcasecmp(key, "Content-Length") == 0) {
            // With 100 used bytes, an entry of 40 gives 40 and an entry of 500 leaves 100. With a
            // string body the length starts at -1, so the entry's number is taken as it is.
            const int32_t number = std::atoi(Convert_StringText(&node->value));
            if (*contentLength < 0 || *contentLength > number) *contentLength = number;
        } else if (strcasecmp(key, "Cookie") == 0) {
            *cookie = true;
        }
    }
    // Keys that are not strings were passed over above but are written here, as their text.
    for (const DsMapNode* node = map->First(); node != nullptr; node = map->Next(node)) {
        const char* key = Convert_StringText(&node->key);
        const char* value = Convert_StringText(&node->value);
        if (!Http_IsToken(key) || !Http_IsSafeHeaderText(value)) {
            g_DebugConsole->Output(
                "http_request: the header \"%s\" is refused: a name must be a token and no value may "
                "hold a line break\n",
                key);
            // Lines added before the refused one stay in *text, so the caller must drop it on
            // false.
            return false;
        }
        if (strcasecmp(key, "Content-Length") == 0) {
            *text += std::string(key) + ": " + std::to_string(*contentLength) + "\r\n";
        } else {
            *text += std::string(key) + ": " + value + "\r\n";
        }
    }
    return true;
}

// http_request(url, method, header map, body): the body is a string, or a buffer index whose
// used bytes are sent, or an empty buffer that receives the response.
TWL_BUILTIN(F_HttpRequest)
{
    RValue_MakeReal(result, -1);
    const char* url = PTGetString(args, 0);
    const char* method = PTGetString(args, 1);
    const int32_t map = PTGetInt32(args, 2);
    const void* body = nullptr;
    // A length of -1 tells the client to measure the body as a zero-terminated string.
    int32_t length = -1;
    int32_t receiver = -1;
    if (args[3].Kind() == VALUE_STRING) {
        body = PTGetString(args, 3);
    } else if (Buffer_Standard* buffer = GetIBuffer(PTGetInt32(args, 3))) {
        // The used size picks the direction: a buffer with content is sent, one without receives
        // the response.
        if (buffer->m_usedSize != 0) {
            // No hold is needed on a buffer that is sent, because HTTP_Request copies the bytes
            // before it returns.
            body = buffer->m_data;
            length = buffer->m_usedSize;
        } else {
            receiver = PTGetInt32(args, 3);
        }
    }
    // Kept apart from length, which must stay -1 for a string: a Content-Length of 10 beside the
    // body "abc" must not make the client read ten bytes.
    int32_t announced = length;
    bool cookie = false;
    std::string headers;
    if (!BuildHeaderText(map, &announced, &cookie, &headers) || !SchemeAllowed(url)) return;
    if (!Http_IsToken(method)) {
        g_DebugConsole->Output("http_request: the method \"%s\" is not an HTTP token\n",
                               method != nullptr ? method : "");
        return;
    }
    if (receiver >= 0) {
        ++GetIBuffer(receiver)->m_refCount;
        const int32_t id = HTTP_Request(url, method, headers.c_str(), nullptr, OnBufferResult, ReleaseBuffer,
                                        reinterpret_cast<void*>(intptr_t(receiver)), -1, cookie);
        if (id < 0) --GetIBuffer(receiver)->m_refCount;
        return RValue_MakeReal(result, id);
    }
    // A buffer body never goes out longer than its used bytes, nor than a smaller announced length.
    if (length >= 0 && announced >= 0 && announced < length) length = announced;
    RValue_MakeReal(result,
                    HTTP_Request(url, method, headers.c_str(), body, OnTextResult, nullptr, nullptr, length, cookie));
}

TWL_BUILTIN(F_HttpGetRequestCrossorigin)
{
    RValue_MakeString(result, "");
}

// Accepts the setting and stores nothing.
TWL_BUILTIN(F_HttpSetRequestCrossorigin)
{}

// The first number in a row covers the arguments its function reads: F_HttpRequest reads up to
// args[3], so its row has 4.
const BuiltinFunctionRow kHttpFunctions[] = {
    {"http_post_string", F_HttpPostString, 2, 0},
    {"http_get", F_HttpGet, 1, 0},
    {"http_get_file", F_HttpGetFile, 2, 0},
    {"http_request", F_HttpRequest, 4, 0},
    {"http_get_request_crossorigin", F_HttpGetRequestCrossorigin, 0, 0},
    {"http_set_request_crossorigin", F_HttpSetRequestCrossorigin, 1, 0},
};

} // namespace

void RegisterHttpFunctions()
{
    Function_AddTable(kHttpFunctions);
}
