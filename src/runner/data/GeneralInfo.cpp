/*
 * Decodes the general information into a local record and hands it over only once the whole read
 * has succeeded.
 */
#include "runner/data/GeneralInfo.h"

#include "runner/data/LayoutReader.h"

GeneralInfo g_GeneralInfo;

bool GEN8_Read(DataReader& chunk, bool inAWindow, GeneralInfo* out)
{
    GeneralInfo info;
    Layout_Read(chunk, static_cast<GeneralInfoRecord&>(info));
    // The read overwrites the constructor's default, so a null text needs it again.
    if (info.configName == nullptr) info.configName = "Default";
    if (inAWindow) info.flags &= ~GENERAL_FLAG_FULLSCREEN;
    if (info.formatVersion >= GENERAL_FORMAT_ROOM_ORDER && info.CurrentRuntime()) {
        GeneralSpeedRecord speed;
        Layout_Read(chunk, speed);
        info.gameSpeed = speed.gameSpeed;
        info.hasGameSpeed = true;
    }
    if (chunk.Failed()) return false;
    *out = std::move(info);
    return true;
}
