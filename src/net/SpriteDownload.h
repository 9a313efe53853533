#pragma once
// Sprites fetched over HTTP: the download that fills a run-time sprite's slot when it completes
// (the sprite folder asks for it through its hooks, since it sits below the HTTP client).

#include <cstdint>

struct SpriteAsyncRequest;

// A GET of url whose completion hands the body to Sprite_FinishDownload; the request is freed
// with the record, or at once when nothing starts. The request's id, or -1.
int32_t SpriteDownload_Start(const char* url, SpriteAsyncRequest* request, bool placeholder);
