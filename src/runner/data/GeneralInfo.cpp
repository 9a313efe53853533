#include "runner/data/GeneralInfo.h"

#include "runner/data/DataReader.h"

GeneralInfo g_GeneralInfo;

namespace {

// Format 14 moved the room order here; older formats keep it where the rooms' reader looks.
constexpr size_t kRoomOrderOffset = 128;

} // namespace

bool GEN8_Read(DataReader& chunk, bool inAWindow, GeneralInfo* out)
{
    const size_t start = chunk.Begin();
    GeneralInfo info;
    info.debugDisabled = chunk.U8();
    info.formatVersion = chunk.U8();
    chunk.Skip(2 + 4);
    info.configName = chunk.StringAt(chunk.U32());
    if (info.configName == nullptr) info.configName = "Default";
    info.lastInstanceId = chunk.U32();
    info.lastTileId = chunk.U32();
    info.gameId = chunk.U32();
    chunk.Skip(16);
    info.gameName = chunk.StringAt(chunk.U32());
    info.majorVersion = chunk.I32();

    const uint8_t format = info.formatVersion;
    if (format >= 8) {
        chunk.Seek(start + 60);
        info.windowWidth = chunk.U32();
        info.windowHeight = chunk.U32();
        info.flags = chunk.U32();
        if (inAWindow) info.flags &= ~GENERAL_FLAG_FULLSCREEN;
        chunk.Skip(20);
        info.buildValue = chunk.U64();
    }
    if (format >= 10) info.displayName = chunk.StringAt(chunk.U32());
    if (format >= 11) info.kept104 = chunk.U64();
    if (format >= 12) info.featureMask = chunk.U64();
    if (format >= 13) info.kept120 = chunk.U32();
    if (format >= 14) {
        info.kept124 = chunk.U32();
        chunk.Seek(start + kRoomOrderOffset);
        const uint32_t rooms = chunk.U32();
        if (chunk.CountFits(rooms, 4)) {
            info.roomOrder.resize(rooms);
            for (uint32_t& room : info.roomOrder)
                room = chunk.U32();
        }
        if (info.CurrentRuntime()) {
            chunk.Skip(40);
            info.gameSpeed = chunk.F32();
            info.hasGameSpeed = true;
        }
    }
    if (chunk.Failed()) return false;
    *out = std::move(info);
    return true;
}
