#pragma once
// The HTTP built-ins: http_get, http_get_file, http_post_string, http_request and the two
// cross-origin settings, with the completion handlers that build each request's async_load map.

// Their rows of the file group, after the INI files (the file group's registration calls it
// through its hook).
void RegisterHttpFunctions();
