/*
 * Starts an HTTP GET for a sprite image and, on completion, hands the record's URL, status and
 * body to Sprite_FinishDownload. The request travels as the record's user data, and the choice of
 * completion callback carries the placeholder flag.
 */
#include "net/SpriteDownload.h"

#include "net/HttpClient.h"
#include "sprite/SpriteAsync.h"
#include "sprite/SpriteRuntime.h"

namespace {

int32_t Finish(HTTP_REQ_CONTEXT* record, void* userData, int32_t* asyncLoad, bool placeholder)
{
    const auto* request = static_cast<const SpriteAsyncRequest*>(userData);
    return Sprite_FinishDownload(*request, record->m_url.c_str(), record->m_httpStatus, record->m_body, placeholder,
                                 asyncLoad);
}

int32_t OnImage(HTTP_REQ_CONTEXT* record, void* userData, int32_t* asyncLoad)
{
    return Finish(record, userData, asyncLoad, false);
}

int32_t OnImageOrPlaceholder(HTTP_REQ_CONTEXT* record, void* userData, int32_t* asyncLoad)
{
    return Finish(record, userData, asyncLoad, true);
}

// Runs as the record's clean-up. The completion callbacks only read the request; freeing it there
// as well would free it twice.
void FreeRequest(HTTP_REQ_CONTEXT* record)
{
    Sprite_FreeAsyncRequest(static_cast<SpriteAsyncRequest*>(record->m_userData));
}

} // namespace

int32_t SpriteDownload_Start(const char* url, SpriteAsyncRequest* request, bool placeholder)
{
    // A refused URL makes no record; once one is made its clean-up frees the request, also when no
    // worker starts.
    if (!Http_IsSafeUrl(url)) {
        Sprite_FreeAsyncRequest(request);
        return -1;
    }
    return HTTP_Get(url, placeholder ? OnImageOrPlaceholder : OnImage, FreeRequest, request);
}
