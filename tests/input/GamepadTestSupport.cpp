/*
 * Keeps scripted gamepads in memory and collects the connection events queued so far. Attaching
 * makes a record under the next id, either a standard pad or a raw joystick. Reads work only
 * between Open and Close, and the controller flag decides which of the two read calls an id
 * answers. Events come from the global HTTP request list, where each request's own result function
 * builds the map that is read here.
 */
#include "GamepadTestSupport.h"

#include "core/Convert.h"
#include "lib/DsMap.h"
#include "net/HttpRequestList.h"

int32_t FakeGamepadHardware::AttachController(int subtype)
{
    // Indexing creates the record, still closed. Ids count up from 100 and are not reused, so a
    // detached id stays unknown.
    Device& d = devices[m_nextId];
    d.info.id = m_nextId;
    d.info.controller = true;
    d.info.subtype = subtype;
    d.info.name = "pad";
    return m_nextId++;
}

int32_t FakeGamepadHardware::AttachJoystick(uint16_t vendor, uint16_t product, int buttons, int axes, int hats)
{
    Device& d = devices[m_nextId];
    d.info.id = m_nextId;
    d.info.vendor = vendor;
    d.info.product = product;
    d.info.name = "stick " + std::to_string(m_nextId);
    // The lengths of these vectors are the device's counts, and each value starts at zero.
    d.raw.buttons.assign(size_t(buttons), 0);
    d.raw.axes.assign(size_t(axes), 0);
    d.raw.hats.assign(size_t(hats), 0);
    return m_nextId++;
}

void FakeGamepadHardware::List(std::vector<GamepadHardwareDevice>* out)
{
    out->clear();
    for (const auto& [id, device] : devices) out->push_back(device.info);
}

bool FakeGamepadHardware::Open(int32_t id)
{
    // find and not devices[id], which would bring a detached device back as an empty record.
    auto it = devices.find(id);
    if (it == devices.end()) return false;
    it->second.open = true;
    return true;
}

void FakeGamepadHardware::Close(int32_t id)
{
    auto it = devices.find(id);
    if (it != devices.end()) it->second.open = false;
}

bool FakeGamepadHardware::ReadStandard(int32_t id, GamepadStandardState* state)
{
    auto it = devices.find(id);
    // On failure the caller's state is left untouched.
    if (it == devices.end() || !it->second.open || !it->second.info.controller) return false;
    *state = it->second.standard;
    return true;
}

bool FakeGamepadHardware::ReadRaw(int32_t id, GamepadRawState* state)
{
    auto it = devices.find(id);
    if (it == devices.end() || !it->second.open || it->second.info.controller) return false;
    *state = it->second.raw;
    return true;
}

void FakeGamepadHardware::Rumble(int32_t id, uint16_t left, uint16_t right)
{
    auto it = devices.find(id);
    if (it == devices.end()) return;
    it->second.rumble[0] = left;
    it->second.rumble[1] = right;
}

std::vector<std::pair<std::string, int>> TakeGamepadEvents()
{
    std::vector<std::pair<std::string, int>> events;
    for (HTTP_REQ_CONTEXT* r = g_pHttpHead; r != nullptr; r = r->m_next) {
        int32_t mapIndex = -1;
        // The function writes the index of its map. If it writes none, -1 finds no map and the
        // request is skipped.
        r->m_resultFunction(r, r->m_userData, &mapIndex);
        CDS_Map* map = GetDsMapByIndex(mapIndex);
        if (map == nullptr) continue;
        RValue type, pad;
        RValue_MakeString(&type, "event_type");
        RValue_MakeString(&pad, "pad_index");
        const RValue* typeValue = map->Find(&type);
        const RValue* padValue = map->Find(&pad);
        if (typeValue != nullptr && padValue != nullptr)
            events.emplace_back(Convert_StringText(typeValue), int(padValue->AsReal()));
        RValue_Free(&type);
        RValue_Free(&pad);
    }
    // Frees the whole list, including requests that gave no event, so a second call returns
    // nothing.
    HttpRequestList_Free();
    return events;
}
