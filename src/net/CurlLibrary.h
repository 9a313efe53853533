#pragma once
// libcurl, opened by the first HTTP transfer rather than with the program (see
// platform/SharedLibraries.h): its functions through a table.

#include <curl/curl.h>

#include <string>

// The functions used, named without their "curl_" prefix (some of the full names are macros).
#define TWL_CURL_FUNCTIONS(X)                                                                                          \
    X(global_init)                                                                                                     \
    X(share_init)                                                                                                      \
    X(share_setopt)                                                                                                    \
    X(easy_init)                                                                                                       \
    X(easy_setopt)                                                                                                     \
    X(easy_getinfo)                                                                                                    \
    X(easy_perform)                                                                                                    \
    X(easy_strerror)                                                                                                   \
    X(easy_cleanup)                                                                                                    \
    X(slist_append)                                                                                                    \
    X(slist_free_all)

struct CurlLibrary {
#define TWL_CURL_FIELD(name) decltype(&::curl_##name) name = nullptr;
    TWL_CURL_FUNCTIONS(TWL_CURL_FIELD)
#undef TWL_CURL_FIELD
};

// Opens the library on the first call (from any thread; later calls give the first one's
// answer): false, with the reason in *error, when it cannot be opened or lacks a function.
bool CurlLibrary_Open(std::string* error);
// The table; filled once CurlLibrary_Open has returned true.
const CurlLibrary& Curl();
