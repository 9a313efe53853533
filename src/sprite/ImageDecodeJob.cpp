/*
 * Queues image decodes on a job pool and runs them on its workers. Both public queue functions go
 * through one helper and differ only in the decoder their job wrapper is built with. A request
 * becomes a heap record that belongs to the queueing side until the pool accepts it, then to the
 * worker, which frees it once the callback has returned. The pool must be set first, since a
 * request without one is refused and its callback is not called.
 */
#include "sprite/ImageDecodeJob.h"

#include <atomic>
#include <memory>

#include "core/JobWorker.h"
#include "core/MemoryManager.h"
#include "sprite/Image.h"
#include "sprite/Qoi.h"
#include "sprite/ReadPNG.h"

namespace {

std::atomic<JobManager*> s_pool{nullptr};

struct FreeBlock {
    void operator()(uint8_t* block) const { MemoryManager::Free(block); }
};
using Block = std::unique_ptr<uint8_t, FreeBlock>;

// Reads the size first so that the pixels can be decoded straight into a block that the
// callback will own, rather than into a context's buffer.
uint8_t* DecodePNG(const ImageDecodeJob& job, int* width, int* height)
{
    PNGReadContext info;
    info.data = job.data;
    info.length = job.length;
    const int read = ReadPNG_ReadInfo(&info);
    PNGReadContext_Release(&info, false);
    if (!read || !Image_OutsideSizeAllowed(info.width, info.height)) return nullptr;

    // The holder frees the block on each early return and if the decoder raises; only the release
    // at the end hands it on.
    Block pixels(static_cast<uint8_t*>(MemoryManager_AllocNoClear(size_t(Image_ByteCount(info.width, info.height)))));
    if (!pixels) return nullptr;
    PNGReadContext ctx;
    ctx.data = job.data;
    ctx.length = job.length;
    ctx.pixels = pixels.get();
    if (!ReadPNG(&ctx)) return nullptr;
    PNGReadContext_Release(&ctx, true);

    int w = int(ctx.width);
    int h = int(ctx.height);
    // Scaling works in place, so the block keeps its full-size allocation while w and h shrink:
    // 1024 x 512 at scale 4 becomes 256 x 128.
    Image_ApplyScale(pixels.get(), &w, &h, job.allowScaling ? Image_GetGlobalTextureScale() : 1);
    *width = w;
    *height = h;
    return pixels.release();
}

// Runs on a worker. Nothing may leave a job by exception: a raise inside a decode (the memory
// manager's failure handler) becomes a failed decode.
template <uint8_t* (*Decode)(const ImageDecodeJob&, int*, int*)>
void RunJob(void* argument)
{
    std::unique_ptr<ImageDecodeJob> job(static_cast<ImageDecodeJob*>(argument));
    int width = -1;
    int height = -1;
    uint8_t* pixels = nullptr;
    try {
        pixels = Decode(*job, &width, &height);
    } catch (...) {
        pixels = nullptr;
    }
    // A decoder may have set a size before it failed, so both are put back to -1.
    if (!pixels) {
        width = -1;
        height = -1;
    }
    job->callback(pixels, width, height, job->user);
}

uint8_t* DecodeQoi(const ImageDecodeJob& job, int* width, int* height)
{
    return DecodeQoiImage(job.data, job.length, width, height);
}

bool Queue(JobFunction function, const uint8_t* data, uint32_t length, ImageDecodedCallback callback, int64_t user,
           bool allowScaling)
{
    if (data == nullptr || length == 0 || callback == nullptr) return false;
    JobManager* pool = s_pool.load();
    if (!pool) return false;
    auto job = std::make_unique<ImageDecodeJob>(ImageDecodeJob{data, length, uint8_t(allowScaling), callback, user});
    if (pool->Submit(function, nullptr, job.get()) == -1) return false;
    // The worker may already have run and freed the record by now, so the pointer is only let go,
    // not read.
    job.release();
    return true;
}

} // namespace

void ImageDecodeJob_SetPool(JobManager* pool)
{
    s_pool.store(pool);
}

bool QueuePNGDecodeJob(const uint8_t* data, uint32_t length, ImageDecodedCallback callback, int64_t user,
                       bool allowScaling)
{
    return Queue(RunJob<DecodePNG>, data, length, callback, user, allowScaling);
}

bool QueueQoiDecodeJob(const uint8_t* data, uint32_t length, ImageDecodedCallback callback, int64_t user,
                       bool allowScaling)
{
    return Queue(RunJob<DecodeQoi>, data, length, callback, user, allowScaling);
}
