#include "layer/CameraManager.h"

#include "runner/data/SaveValues.h"

namespace {

// A camera record: the id, six 4 x 4 matrices, nine reals (view rectangle, speeds, borders,
// angle), then the target, three scripts, is-2D and dirty.
constexpr int kCameraMatrixValues = 6 * 16;
constexpr int kCameraRealValues = 9;
constexpr int kCameraWholeValues = 6;

void SkipCameraRecord(IBuffer& buffer)
{
    Save_ReadS32(buffer);
    for (int i = 0; i < kCameraMatrixValues + kCameraRealValues; ++i) Save_ReadF32(buffer);
    for (int i = 0; i < kCameraWholeValues; ++i) Save_ReadS32(buffer);
}

} // namespace

void CCameraManager::Serialise(IBuffer* buffer)
{
    Save_WriteS32(*buffer, 0);
}

bool CCameraManager::Deserialise(IBuffer* buffer)
{
    const int32_t count = Save_ReadCount(*buffer, 4);
    for (int32_t i = 0; i < count && !Save_ReadFailed(); ++i)
        if (Save_ReadS32(*buffer) > 0) SkipCameraRecord(*buffer);
    return !Save_ReadFailed();
}

CCameraManager& CameraManager_Get()
{
    static CCameraManager s_manager;
    return s_manager;
}
