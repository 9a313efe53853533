/*
 * Runs HTTP transfers on worker threads and reports them through records in the shared request
 * list. HTTP_Get, HTTP_Post and HTTP_Request check their input, copy it into an HttpRecord and
 * pass that to Start, which links it and gives it a worker or a waiting status. The worker runs
 * Transfer, whose curl callbacks fill the body, headers and progress; status and progress fields
 * change under the list's mutex. Once a worker raises its done flag, HTTP_CheckThreads joins it,
 * marks the record complete and starts waiting requests, so it has to be called regularly.
 */
#include "net/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <strings.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/Console.h"
#include "lib/DsMap.h"
#include "net/CurlLibrary.h"
#include "net/HttpHeaders.h"
#include "platform/Mutex.h"

namespace {

// The room a body starts with when no larger length was announced, in bytes.
constexpr int64_t kInitialBuffer = 131072;
// A content length is trusted for preallocation only this far; beyond it the body grows.
constexpr int64_t kMaxPreallocation = int64_t(64) << 20;
// Bodies are handed to scripts with 32-bit sizes.
constexpr int64_t kMaxBody = 2147483646;
// One redirect more than this makes curl end the transfer with an error.
constexpr long kMaxRedirects = 10;
constexpr const char* kUserAgent = "Tarnwick HTTP";

enum class Kind { Get, Post, Request };

// The list sees only the base part; the fields here belong to this client. The request fields are
// filled before the record is linked and are not changed afterwards, so the worker reads them
// without a lock.
struct HttpRecord : HTTP_REQ_CONTEXT {
    Kind kind = Kind::Get;
    std::string method;
    std::vector<std::string> headerLines; // "name: value", Content-Length left out
    std::vector<uint8_t> requestBody;
    // Tells an empty body from no body at all, which an empty requestBody alone could not.
    bool hasBody = false;
    bool noCookies = false;
    // Worker-owned until the record completes.
    CURL* easy = nullptr;
    // The size m_body is grown to, which runs ahead of received; the tail beyond received is
    // filler until Transfer cuts it off.
    int64_t bufferSize = 0;
    int64_t received = 0;
    // Set by the first SizeFromHeaders call, which makes later ones return at once.
    bool sized = false;
    // Written by the worker, printed by HTTP_CheckThreads after the join.
    std::string errorText;
    HttpHeaderList responseHeaders;
};

struct Worker {
    std::thread thread;
    HttpRecord* record = nullptr;
    // Shared between this entry and its thread, so the flag keeps its address while entries move
    // about in the vector.
    std::shared_ptr<std::atomic<bool>> done;
};

// Used without a lock, so one thread alone may start, check and stop workers. A finished worker
// keeps its place here until HTTP_CheckThreads joins it.
std::vector<Worker>& Workers()
{
    static std::vector<Worker> workers;
    return workers;
}

// Polled by the running transfers through OnProgress; true only while HttpClient_Stop is joining
// them.
std::atomic<bool> s_stopping{false};

// The run's one cookie store, shared by every transfer that takes cookies.
struct CookieShare {
    CURLSH* share = nullptr;
    // One mutex for each kind of data curl may lock, indexed by the value curl passes to the
    // callbacks.
    std::mutex locks[CURL_LOCK_DATA_LAST];

    CookieShare()
    {
        Curl().global_init(CURL_GLOBAL_DEFAULT);
        share = Curl().share_init();
        if (share == nullptr) return;
        Curl().share_setopt(
            share, CURLSHOPT_LOCKFUNC, +[](CURL*, curl_lock_data data, curl_lock_access, void* user) {
                static_cast<CookieShare*>(user)->locks[data].lock();
            });
        Curl().share_setopt(
            share, CURLSHOPT_UNLOCKFUNC,
            +[](CURL*, curl_lock_data data, void* user) { static_cast<CookieShare*>(user)->locks[data].unlock(); });
        // The callbacks reach the locks through this pointer, so the object must stay where it is;
        // Cookies() keeps it in a static.
        Curl().share_setopt(share, CURLSHOPT_USERDATA, this);
        Curl().share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    }
};

CookieShare& Cookies()
{
    static CookieShare cookies;
    return cookies;
}

void SetStatus(HttpRecord* record, int32_t status)
{
    MutexGuard lock(HttpMutex_Get());
    record->m_status = status;
}

// The first reason is kept. When OnBody refuses a body that is too large, curl then reports a
// write error of its own, and the size message must survive it.
void Fail(HttpRecord* record, const std::string& text)
{
    record->m_failed = true;
    if (record->errorText.empty()) record->errorText = text;
}

// Fits a 64-bit size into the record's 32-bit fields: 3000000000 becomes 2147483647, and an
// unknown length stays -1.
int32_t Clamp32(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, -1, INT32_MAX));
}

// The content length the response announced, once its headers are in: the body's room is made
// at once (up to the preallocation limit).
void SizeFromHeaders(HttpRecord* record)
{
    if (record->sized) return;
    record->sized = true;
    curl_off_t length = -1;
    if (Curl().easy_getinfo(record->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) length = -1;
    // An announced 10000000 bytes gives room for 10000001 at once, while an announced 1 GiB gives
    // only 64 MiB and the rest is grown as data arrives.
    if (length >= 0 && length + 1 > record->bufferSize)
        record->bufferSize = std::min<int64_t>(length + 1, kMaxPreallocation);
    MutexGuard lock(HttpMutex_Get());
    record->m_contentLength = Clamp32(length);
    record->m_status = HTTP_STATUS_PROGRESS;
    record->m_finished = 1; // progress events from now on
}

// Curl may deliver a body in many pieces. Returning anything but the number of bytes given makes
// curl abort the transfer, which is how both failures below end it. No exception may pass through
// curl's C frames, hence the catch-all.
size_t OnBody(char* data, size_t size, size_t count, void* user) noexcept
{
    auto* record = static_cast<HttpRecord*>(user);
    const size_t bytes = size * count;
    try {
        SizeFromHeaders(record);
        // Checked in 64 bits before anything is copied, so the 32-bit sizes handed on later cannot
        // overflow.
        if (record->received + int64_t(bytes) > kMaxBody) {
            Fail(record, "the response body is larger than 2147483646 bytes");
            return 0;
        }
        // Room grows by half until the piece fits: 200000 bytes with no announced length take it
        // from 131072 to 196608 and then to 294912.
        const int64_t needed = record->received + int64_t(bytes);
        while (record->bufferSize < needed) record->bufferSize = std::max(record->bufferSize * 3 / 2, kInitialBuffer);
        if (int64_t(record->m_body.size()) < record->bufferSize) record->m_body.resize(size_t(record->bufferSize));
        std::memcpy(record->m_body.data() + record->received, data, bytes);
        record->received = needed;
        MutexGuard lock(HttpMutex_Get());
        record->m_sizeDownloaded = Clamp32(record->received);
    } catch (...) {
        Fail(record, "out of memory for the response body");
        return 0;
    }
    return bytes;
}

// Receives one header line at a time, those of redirect responses included. A return of 0 aborts
// the transfer.
size_t OnHeader(char* data, size_t size, size_t count, void* user) noexcept
{
    try {
        HttpHeaders_AddLine(&static_cast<HttpRecord*>(user)->responseHeaders, data, size * count);
    } catch (...) {
        return 0;
    }
    return size * count;
}

// A nonzero return makes curl abort. Curl calls this even when no data moves, so a silent server
// cannot hold up HttpClient_Stop for long.
int OnProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept
{
    return s_stopping.load() ? 1 : 0;
}

// The URL the transfer opens: an http URL that names port 443 is opened secure, as an https one
// is (a decimal port after the host's last ':', the user name and an IPv6 host's brackets passed
// over); any other as it is.
std::string TransferUrl(const std::string& url)
{
    constexpr std::string_view kPlain = "http://";
    if (url.compare(0, kPlain.size(), kPlain) != 0) return url;
    const size_t start = kPlain.size();
    std::string_view authority(url);
    // The authority ends at the first '/', '?' or '#', so a colon in the path or query is not
    // taken for a port.
    authority = authority.substr(start, std::min(url.find_first_of("/?#", start), url.size()) - start);
    // A user name and password may hold a colon of their own: "user:pw@host:443" is cut to
    // "host:443".
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    const size_t colon = authority.rfind(':');
    const size_t bracket = authority.rfind(']');
    // In "[::1]" the last colon stands before the bracket and belongs to the address, so there is
    // no port.
    if (colon == std::string_view::npos || (bracket != std::string_view::npos && colon < bracket)) return url;
    const std::string_view port = authority.substr(colon + 1);
    constexpr size_t kPortDigits = 5;
    if (port.empty() || port.size() > kPortDigits ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return url;
    // Five digits at most keep this within an int, and leading zeros do not matter: "0443" is 443
    // too.
    int number = 0;
    for (const char c : port) number = number * 10 + (c - '0');
    constexpr int kSecurePort = 443;
    return number == kSecurePort ? "https://" + url.substr(start) : url;
}

// The trust store of secure transfers: the system's, or the certificates in the file that
// SSL_CERT_FILE names, as the secure WebSocket client trusts (OpenSSL's own rule).
void SetTrust(CURL* easy)
{
    if (const char* file = std::getenv("SSL_CERT_FILE"); file != nullptr && *file != 0)
        Curl().easy_setopt(easy, CURLOPT_CAINFO, file);
}

// Runs one request from start to end on the worker thread. Everything curl is given by pointer,
// such as the error text, the header list and the request body, must outlive easy_perform, so it
// is held in locals or in the record.
void Transfer(HttpRecord* record)
{
    std::string missing;
    if (!CurlLibrary_Open(&missing)) return Fail(record, "HTTP is not available: " + missing);
    CURL* easy = Curl().easy_init();
    if (easy == nullptr) return Fail(record, "curl_easy_init failed");
    record->easy = easy;
    char errors[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    const std::string url = TransferUrl(record->m_url);
    Curl().easy_setopt(easy, CURLOPT_URL, url.c_str());
    SetTrust(easy);
    Curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, errors);
    // Keeps curl from using signals for its timeouts, which is not sound in a program with several
    // threads.
    Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are held to the same two schemes, so a server cannot send the transfer to a file
    // or another protocol.
    Curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    Curl().easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
    Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    Curl().easy_setopt(easy, CURLOPT_WRITEDATA, record);
    Curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    Curl().easy_setopt(easy, CURLOPT_HEADERDATA, record);
    Curl().easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    Curl().easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    // A request with its own Cookie header stays outside the shared store, and so does every
    // request when the store could not be made.
    if (!record->noCookies && Cookies().share != nullptr) {
        Curl().easy_setopt(easy, CURLOPT_SHARE, Cookies().share);
        Curl().easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    }
    // A request that waits for "100 Continue" before its body would stall on simple servers.
    headers = Curl().slist_append(headers, "Expect:");
    // The status to show while the transfer opens. For Kind::Request only the exact words "POST"
    // and "GET" have one of their own; a method such as "PUT" keeps HTTP_STATUS_STARTED.
    int32_t open = HTTP_STATUS_OPEN_GET;
    switch (record->kind) {
    case Kind::Get:
        Curl().easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        // A header name with nothing after the colon tells curl to leave out the header it would
        // otherwise add.
        headers = Curl().slist_append(headers, "Accept:");
        break;
    case Kind::Post:
        open = HTTP_STATUS_OPEN_POST;
        headers = Curl().slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
        break;
    case Kind::Request:
        open = record->method == "POST"  ? HTTP_STATUS_OPEN_POST
               : record->method == "GET" ? HTTP_STATUS_OPEN_GET
                                         : HTTP_STATUS_STARTED;
        // Replaces only the word in the request line; whether a body is sent is settled below.
        Curl().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, record->method.c_str());
        if (open == HTTP_STATUS_OPEN_GET) headers = Curl().slist_append(headers, "Accept:");
        for (const std::string& line : record->headerLines) headers = Curl().slist_append(headers, line.c_str());
        break;
    }
    // A Kind::Post request sends a body even when none was given, as an empty one. A Kind::Request
    // sends one only when the caller passed it, whatever the method.
    if (record->kind != Kind::Get && (record->hasBody || record->kind == Kind::Post)) {
        // The announced length is always the body's own (curl writes it from this size).
        Curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(record->requestBody.size()));
        // Curl keeps this pointer and does not copy the bytes, so requestBody must not change
        // until the transfer ends.
        Curl().easy_setopt(easy, CURLOPT_POSTFIELDS,
                           record->requestBody.empty() ? "" : (const char*)record->requestBody.data());
        if (record->kind == Kind::Request) {
            // For a posted body curl adds a form content type by itself. Unless the caller named a
            // type, that default is taken out.
            bool typed = false;
            for (const std::string& line : record->headerLines)
                typed = typed || strncasecmp(line.c_str(), "Content-Type:", 13) == 0;
            if (!typed) headers = Curl().slist_append(headers, "Content-Type:");
        }
    }
    Curl().easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    SetStatus(record, open);
    record->bufferSize = kInitialBuffer;

    const CURLcode result = Curl().easy_perform(easy);
    long status = 0;
    Curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    record->m_httpStatus = int32_t(status);
    if (result != CURLE_OK)
        Fail(record, std::string(Curl().easy_strerror(result)) + (errors[0] ? std::string(": ") + errors : ""));
    // A response without a body never reaches OnBody, so its length and progress status are set
    // here. With no response at all the status is 0 and this is passed over.
    if (record->m_httpStatus != 0) SizeFromHeaders(record);
    HttpHeaders_Store(record->responseHeaders, record->m_headerMap);
    // Cuts the spare room off, so m_body.size() is the true length from here on; with nothing
    // received the body is empty.
    record->m_body.resize(size_t(record->received));
    // Freed only now because curl reads the list during the transfer without copying it.
    Curl().slist_free_all(headers);
    record->easy = nullptr;
    Curl().easy_cleanup(easy);
}

void RunWorker(HttpRecord* record, std::shared_ptr<std::atomic<bool>> done) noexcept
{
    try {
        Transfer(record);
    } catch (...) {
        Fail(record, "the transfer stopped on an exception");
    }
    // Must come last: once the flag is up, the main thread may join this worker and hand the
    // record on. It is raised after an exception too, or the record would never complete.
    done->store(true);
}

// False when no thread could be made (reported; the caller removes the record).
bool StartWorker(HttpRecord* record)
{
    Worker worker;
    worker.record = record;
    worker.done = std::make_shared<std::atomic<bool>>(false);
    // Set before the thread exists, or it could overwrite the open status that Transfer sets. It
    // also takes a waiting request out of the range HTTP_CheckThreads searches.
    SetStatus(record, HTTP_STATUS_STARTED);
    try {
        worker.thread = std::thread(RunWorker, record, worker.done);
    } catch (...) {
        g_DebugConsole->Output("Create Http Thread: no thread could be made\n");
        return false;
    }
    Workers().push_back(std::move(worker));
    return true;
}

void Unlink(HTTP_REQ_CONTEXT* record)
{
    {
        MutexGuard lock(HttpMutex_Get());
        // Walking the links rather than the records lets the head and a middle record be taken out
        // by the same assignment.
        for (HTTP_REQ_CONTEXT** link = &g_pHttpHead; *link != nullptr; link = &(*link)->m_next)
            if (*link == record) {
                *link = record->m_next;
                break;
            }
    }
    // Called after the lock is released, and before the delete because the function reads the
    // record.
    if (record->m_cleanupFunction != nullptr) record->m_cleanupFunction(record);
    delete record;
}

int32_t Start(std::unique_ptr<HttpRecord> record, int32_t waiting)
{
    Cookies(); // the library is initialised on the main thread
    // Made before the worker starts, since Transfer stores the response headers in it.
    record->m_headerMap = CreateDsMap(0);
    HttpRecord* started = record.release();
    const int32_t id = HttpRequestList_Link(started);
    // With all places taken, the record stays linked under its waiting status until
    // HTTP_CheckThreads finds a free one. The caller gets a valid id either way.
    if (Workers().size() >= size_t(HTTP_MAX_WORKERS)) {
        SetStatus(started, waiting);
        return id;
    }
    if (!StartWorker(started)) {
        Unlink(started);
        return -1;
    }
    return id;
}

bool HasControl(const char* text)
{
    // Read as unsigned, so bytes from 0x80 up, as in UTF-8 text, are not taken for controls. A tab
    // counts as one.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c)
        if (*c < 0x20 || *c == 0x7F) return true;
    return false;
}

// Complete "name: value\r\n" lines into the record, the Content-Length line left for curl to
// write from the body; false for anything else.
bool ReadHeaderLines(const char* text, std::vector<std::string>* lines)
{
    if (text == nullptr) return true;
    std::string rest(text);
    size_t at = 0;
    while (at < rest.size()) {
        const size_t end = rest.find("\r\n", at);
        // The last line may lack its line break; it then runs to the end of the text.
        const std::string line = rest.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? rest.size() : end + 2;
        if (line.empty()) continue;
        // The split is on "\r\n" only, so a lone '\r' or '\n' can still be inside a line and is
        // refused here.
        if (!Http_IsSafeHeaderText(line.c_str())) return false;
        const size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0 || !Http_IsToken(line.substr(0, colon).c_str())) return false;
        // strncasecmp compares only as many characters as the name has, so "Content" would match
        // as a prefix; the test for 14 rules that out.
        if (strncasecmp(line.c_str(), "Content-Length", colon) == 0 && colon == 14) continue;
        lines->push_back(line);
    }
    return true;
}

bool Refuse(const char* what, const char* text)
{
    g_DebugConsole->Output("HTTP request refused: %s \"%s\"\n", what, text != nullptr ? text : "");
    return false;
}

} // namespace

bool Http_IsSafeUrl(const char* url)
{
    if (url == nullptr || HasControl(url)) return false;
    return std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0;
}

bool Http_IsToken(const char* text)
{
    if (text == nullptr || *text == 0) return false;
    // The loop stops before the terminating zero, which strchr would otherwise find in its list
    // and accept.
    for (const char* c = text; *c != 0; ++c)
        if (!(std::isalnum(static_cast<unsigned char>(*c)) || std::strchr("!#$%&'*+-.^_`|~", *c) != nullptr))
            return false;
    return true;
}

// Null is refused, while an empty text passes.
bool Http_IsSafeHeaderText(const char* text)
{
    return text != nullptr && std::strpbrk(text, "\r\n") == nullptr;
}

int32_t HTTP_Get(const char* url, HTTP_REQ_CONTEXT::ResultFunction onProcess,
                 HTTP_REQ_CONTEXT::RequestFunction onCleanup, void* userData)
{
    // A refused URL returns before a record exists, so neither callback is called for it.
    if (!Http_IsSafeUrl(url)) return Refuse("the URL", url), -1;
    auto record = std::make_unique<HttpRecord>();
    record->m_url = url;
    record->m_resultFunction = onProcess;
    record->m_cleanupFunction = onCleanup;
    record->m_userData = userData;
    return Start(std::move(record), HTTP_STATUS_WAITING_GET);
}

int32_t HTTP_Post(const char* url, const char* body, HTTP_REQ_CONTEXT::ResultFunction onProcess,
                  HTTP_REQ_CONTEXT::RequestFunction onCleanup, void* userData)
{
    if (!Http_IsSafeUrl(url)) return Refuse("the URL", url), -1;
    auto record = std::make_unique<HttpRecord>();
    record->kind = Kind::Post;
    record->m_url = url;
    record->m_resultFunction = onProcess;
    record->m_cleanupFunction = onCleanup;
    record->m_userData = userData;
    if (body != nullptr) record->requestBody.assign(body, body + std::strlen(body));
    record->hasBody = body != nullptr;
    return Start(std::move(record), HTTP_STATUS_WAITING_POST);
}

int32_t HTTP_Request(const char* url, const char* method, const char* headers, const void* body,
                     HTTP_REQ_CONTEXT::ResultFunction onProcess, HTTP_REQ_CONTEXT::RequestFunction onCleanup,
                     void* userData, int32_t bodyLength, bool noCookies)
{
    if (!Http_IsSafeUrl(url)) return Refuse("the URL", url), -1;
    if (!Http_IsToken(method)) return Refuse("the method", method), -1;
    auto record = std::make_unique<HttpRecord>();
    if (!ReadHeaderLines(headers, &record->headerLines)) return Refuse("the header text", headers), -1;
    record->kind = Kind::Request;
    record->m_url = url;
    record->method = method;
    record->noCookies = noCookies;
    record->m_resultFunction = onProcess;
    record->m_cleanupFunction = onCleanup;
    record->m_userData = userData;
    if (body != nullptr) {
        const auto* bytes = static_cast<const uint8_t*>(body);
        // A negative length means zero-terminated text. A given length is used as it is, so bytes
        // after a zero are sent too.
        const size_t length = bodyLength >= 0 ? size_t(bodyLength) : std::strlen(static_cast<const char*>(body));
        record->requestBody.assign(bytes, bytes + length);
        record->hasBody = true;
    }
    return Start(std::move(record), HTTP_STATUS_WAITING_REQUEST);
}

void HTTP_CheckThreads()
{
    std::vector<Worker>& workers = Workers();
    for (size_t i = 0; i < workers.size();) {
        if (!workers[i].done->load()) {
            ++i;
            continue;
        }
        // The flag is the worker's last act, so this join is short. After it the record's worker
        // fields can be read without a lock.
        workers[i].thread.join();
        HttpRecord* record = workers[i].record;
        if (!record->errorText.empty()) g_DebugConsole->Output("HttpError:%s\n", record->errorText.c_str());
        {
            // Complete is set only after the join, so whoever sees this status finds the body and
            // headers finished.
            MutexGuard lock(HttpMutex_Get());
            record->m_status = HTTP_STATUS_COMPLETE;
            record->m_finished = 1;
        }
        // The last entry fills the gap and i stays put, so the moved entry is checked next.
        workers[i] = std::move(workers.back());
        workers.pop_back();
    }
    // Waiting requests start oldest first (nearest the list's tail) while workers are free.
    while (workers.size() < size_t(HTTP_MAX_WORKERS)) {
        HttpRecord* oldest = nullptr;
        {
            MutexGuard lock(HttpMutex_Get());
            // The last match in the walk is the oldest. The cast needs the three waiting statuses
            // to be used by HttpRecord alone, since save and load records share this list.
            for (HTTP_REQ_CONTEXT* r = g_pHttpHead; r != nullptr; r = r->m_next)
                if (r->m_status >= HTTP_STATUS_WAITING_POST && r->m_status <= HTTP_STATUS_WAITING_REQUEST)
                    oldest = static_cast<HttpRecord*>(r);
        }
        if (oldest == nullptr) break;
        // Either way the record leaves the waiting range, so the loop moves on to another request
        // and comes to an end.
        if (!StartWorker(oldest)) Unlink(oldest);
    }
}

void HttpClient_Stop()
{
    // Raised before the joins so that running transfers abort instead of being waited out, and
    // lowered after them so that later requests can run. The records stay linked and are not
    // marked complete here.
    s_stopping = true;
    for (Worker& worker : Workers()) worker.thread.join();
    Workers().clear();
    s_stopping = false;
}

// Workers that have finished but are not yet joined are counted too.
int32_t HttpClient_RunningWorkers()
{
    return int32_t(Workers().size());
}

int64_t HttpClient_BufferSize(const HTTP_REQ_CONTEXT* request)
{
    // The list also holds records of other kinds; for those, and for null, the answer is 0.
    const auto* record = dynamic_cast<const HttpRecord*>(request);
    return record != nullptr ? record->bufferSize : 0;
}
