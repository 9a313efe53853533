#pragma once
// Asynchronous decodes of texture pages on the job workers.
//
// Each job owns its record and its decode state; its callback runs on the worker thread and
// takes ownership of the pixel block (free it with ImageData_Free).

#include <cstdint>

class JobManager;

// Called with (pixels or null, width, height, user value); on failure null, -1, -1.
using ImageDecodedCallback = void (*)(uint8_t* pixels, int width, int height, int64_t user);

struct ImageDecodeJob {
    const uint8_t* data; // borrowed: the submitter keeps it alive until the callback
    uint32_t length;
    uint8_t allowScaling;
    ImageDecodedCallback callback;
    int64_t user;
};

// The pool the jobs go to. The runner's pool has no global home in the core yet, so its owner
// hands it over here at start-up (null: every queue request is refused).
void ImageDecodeJob_SetPool(JobManager* pool);

// False at once for null data, zero length or a null callback; otherwise whether the pool took
// the job. A PNG job halves the image by the global texture scale when allowScaling is set.
bool QueuePNGDecodeJob(const uint8_t* data, uint32_t length, ImageDecodedCallback callback, int64_t user,
                       bool allowScaling);
// The same for "fioq" and "2zoq" pages; these are never scaled.
bool QueueQoiDecodeJob(const uint8_t* data, uint32_t length, ImageDecodedCallback callback, int64_t user,
                       bool allowScaling);
