// The camera table's section of a saved game (CCameraManager::Serialise and ReadSection).
//
// The section comes from outside, so nothing is sized from it before it is checked: the count
// against the bytes left (every slot takes at least its presence word), every record against
// the bytes left before it is read, and every saved id against the count, so a table is never
// grown past the size the section itself declares.

#include "layer/CameraManager.h"

#include "core/IBuffer.h"
#include "layer/Camera.h"
#include "runner/data/SaveValues.h"

namespace {

constexpr int32_t kPresenceBytes = 4;
constexpr int32_t kCameraRecordBytes = 448;

} // namespace

void CCameraManager::Serialise(IBuffer* buffer)
{
    Save_WriteS32(*buffer, Capacity());
    for (const std::unique_ptr<CCamera>& camera : m_cameras) {
        Save_WriteS32(*buffer, camera != nullptr ? 1 : 0);
        if (camera != nullptr) camera->Serialise(*buffer);
    }
}

bool CCameraManager::ReadSection(IBuffer* buffer, SavedCameraTable* table)
{
    table->cameras.clear();
    const int32_t count = Save_ReadS32(*buffer);
    if (Save_ReadFailed()) return false;
    if (count < 1) return true;
    if (int64_t(count) * kPresenceBytes > buffer->BytesLeft()) {
        Save_MarkReadFailed();
        return false;
    }
    table->cameras.resize(size_t(count));
    for (int32_t slot = 0; slot < count; ++slot) {
        if (!Save_ReadBool(*buffer)) continue;
        if (buffer->BytesLeft() < kCameraRecordBytes) {
            Save_MarkReadFailed();
            break;
        }
        auto camera = std::make_unique<CCamera>();
        camera->Deserialise(*buffer);
        const int32_t id = camera->GetID();
        if (id < 0 || id >= count) {
            Save_MarkReadFailed();
            break;
        }
        // A later record of the same id replaces the earlier one, as placing it would.
        table->cameras[size_t(id)] = std::move(camera);
    }
    if (Save_ReadFailed()) {
        table->cameras.clear();
        return false;
    }
    return true;
}
