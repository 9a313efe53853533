/*
 * Queues PNG and QOI decodes on a two-thread pool and checks what comes back through the
 * completion callback. A test passes the address of a stack Result as the 64-bit user value;
 * OnDecoded fills it under s_lock, and Wait blocks until done is set. The fixture lends its pool
 * to the queue functions only while the threads run: from after StartThreads until just before
 * Shutdown.
 */
#include "sprite/ImageDecodeJob.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "../support/ClaimingPng.h"
#include "ImageTestSupport.h"
#include "core/JobWorker.h"
#include "core/MemoryManager.h"
#include "sprite/Image.h"
#include "sprite/Qoi.h"
#include "sprite/QoiEncode.h"
#include "sprite/WritePNG.h"

namespace {

struct Result {
    Bytes pixels;
    bool gotPixels = false;
    int width = 0;
    int height = 0;
    int64_t user = 0;
    bool done = false;
};

std::mutex s_lock;
std::condition_variable s_doneSignal;

void OnDecoded(uint8_t* pixels, int width, int height, int64_t user)
{
    // Held to the end of the callback, so the waiting test can't see done and destroy its stack
    // Result while fields are still being written.
    std::lock_guard<std::mutex> guard(s_lock);
    auto* result = reinterpret_cast<Result*>(user);
    result->gotPixels = pixels != nullptr;
    // The callback owns the buffer, so the pixels are copied out before it is freed. On failure
    // the sizes are -1 and can't be used to compute a length.
    if (pixels) result->pixels.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
    ImageData_Free(pixels);
    result->width = width;
    result->height = height;
    result->user = user;
    result->done = true;
    s_doneSignal.notify_all();
}

// A running pool for one test, handed to the decode jobs.
class ImageDecodeJobTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_pool.Init(2);
        m_pool.StartThreads();
        ImageDecodeJob_SetPool(&m_pool);
    }
    void TearDown() override
    {
        ImageDecodeJob_SetPool(nullptr);
        m_pool.Shutdown();
        // The texture scale is global, so a test that raised it would otherwise affect the next
        // one.
        Image_SetGlobalTextureScale(1);
    }

    static void Wait(const Result& result)
    {
        std::unique_lock<std::mutex> guard(s_lock);
        // The predicate covers a callback that ran before the wait began, as well as spurious
        // wake-ups.
        s_doneSignal.wait(guard, [&] { return result.done; });
    }

    JobManager m_pool;
};

TEST_F(ImageDecodeJobTest, DecodesOnAWorker)
{
    const Bytes pixels = TestImage_Pattern(8, 4, 3);
    Bytes png;
    ASSERT_TRUE(WritePNG_ToMemory(pixels.data(), 8, 4, &png));
    const Bytes fioq = Qoi_Encode(pixels.data(), 8, 4);
    const Bytes packed = Qoi_EncodePacked(pixels.data(), 8, 4);
    Image_SetGlobalTextureScale(2);

    struct Case {
        const char* name;
        bool (*queue)(const uint8_t*, uint32_t, ImageDecodedCallback, int64_t, bool);
        const Bytes& data;
        bool allowScaling;
        int expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {"PNG", QueuePNGDecodeJob, png, false, 8, 4},
        {"PNG halved by the texture scale", QueuePNGDecodeJob, png, true, 4, 2},
        {"fioq, never scaled", QueueQoiDecodeJob, fioq, true, 8, 4},
        {"2zoq", QueueQoiDecodeJob, packed, false, 8, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result result;
        ASSERT_TRUE(c.queue(c.data.data(), uint32_t(c.data.size()), OnDecoded, reinterpret_cast<int64_t>(&result),
                            c.allowScaling));
        Wait(result);
        EXPECT_TRUE(result.gotPixels);
        EXPECT_EQ(result.width, c.expectedWidth);
        EXPECT_EQ(result.height, c.expectedHeight);
        EXPECT_EQ(result.user, reinterpret_cast<int64_t>(&result));
        // The halved image is 4 wide and holds averaged pixels, so only its size is compared.
        if (c.expectedWidth == 8) {
            EXPECT_EQ(result.pixels, pixels);
        }
    }
}

TEST_F(ImageDecodeJobTest, FailuresReachTheCallback)
{
    const Bytes pixels = TestImage_Pattern(8, 4, 3);
    Bytes png;
    ASSERT_TRUE(WritePNG_ToMemory(pixels.data(), 8, 4, &png));
    // Cuts off the 12-byte IEND chunk and the 18 bytes before it.
    const Bytes cutPng(png.begin(), png.end() - 30);
    const Bytes fioq = Qoi_Encode(pixels.data(), 8, 4);
    const Bytes cutFioq(fioq.begin(), fioq.end() - 3);
    using Queue = bool (*)(const uint8_t*, uint32_t, ImageDecodedCallback, int64_t, bool);
    // A header past the image size rule: refused before the worker allocates its 40 GB.
    const Bytes claiming = TestPng_ClaimingSize(100000, 100000);
    const std::pair<Queue, const Bytes*> cases[] = {
        {QueuePNGDecodeJob, &cutPng}, {QueueQoiDecodeJob, &cutFioq}, {QueuePNGDecodeJob, &claiming}};
    for (const auto& [queue, data] : cases) {
        Result result;
        // Damaged data is still accepted for queuing; the failure shows only in the callback, as
        // null pixels with sizes of -1.
        ASSERT_TRUE(queue(data->data(), uint32_t(data->size()), OnDecoded, reinterpret_cast<int64_t>(&result), false));
        Wait(result);
        EXPECT_FALSE(result.gotPixels);
        EXPECT_EQ(result.width, -1);
        EXPECT_EQ(result.height, -1);
    }
}

TEST_F(ImageDecodeJobTest, RefusedRequestsQueueNothing)
{
    const uint8_t byte = 0;
    EXPECT_FALSE(QueuePNGDecodeJob(nullptr, 1, OnDecoded, 0, false));
    EXPECT_FALSE(QueuePNGDecodeJob(&byte, 0, OnDecoded, 0, false));
    EXPECT_FALSE(QueueQoiDecodeJob(&byte, 1, nullptr, 0, false));
    // With data and a callback both given, the missing pool is what gets the next request refused.
    ImageDecodeJob_SetPool(nullptr);
    EXPECT_FALSE(QueueQoiDecodeJob(&byte, 1, OnDecoded, 0, false));
}

} // namespace
