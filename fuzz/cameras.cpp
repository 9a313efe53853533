// Fuzz target: the camera table's section of a saved game, as the saved game's load reads it
// (CCameraManager::ReadSection) and, when it is accepted, installs it. An accepted table must
// hold every camera at the slot its id names, be written again and read back whole, and stand
// an update and an apply of every camera with whatever matrices and rectangles it carried.
//
// Seeds: "-write_seeds=<folder>" writes the empty table, a table of three cameras in eight slots
// and one whose cameras had method scripts (the fuzz build runs it; fuzz/README.md).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "layer/Camera.h"
#include "layer/CameraManager.h"
#include "lib/Buffer.h"
#include "runner/data/CommandLine.h"
#include "runner/data/SaveValues.h"
#include "runner/shell/Startup.h"

namespace {

std::vector<uint8_t> Section()
{
    Buffer_Standard buffer(512, BUFFER_GROW, 1);
    CameraManager_Get().Serialise(&buffer);
    return std::vector<uint8_t>(buffer.m_data, buffer.m_data + buffer.m_cursor);
}

RValue* Script(PTObjectBase*, PTObjectBase*, RValue* result, int, RValue**)
{
    return result;
}

void WriteSeeds(const std::string& folder)
{
    CCameraManager& cameras = CameraManager_Get();
    cameras.Reset();
    Fuzz_WriteFile(folder + "/empty.cam", Section());
    for (int i = 0; i < 6; ++i) {
        CCamera* camera = cameras.CreateCamera();
        camera->SetViewX(float(i * 10));
        camera->SetViewWidth(320);
        camera->SetViewHeight(240);
        camera->SetAngle(float(i * 15));
        camera->SetTarget(100000 + i);
        camera->RebuildMatrices();
    }
    for (int32_t id : {1, 3, 4}) cameras.DestroyCamera(id);
    Fuzz_WriteFile(folder + "/three_of_eight.cam", Section());
    RValue method;
    RValue_MakeUndefined(&method);
    MakeMethodValue(&method, Script, nullptr);
    cameras.GetCamera(0)->SetBeginScript(method);
    cameras.GetCamera(2)->SetUpdateScript(method);
    cameras.GetCamera(5)->SetDirty(true);
    Fuzz_WriteFile(folder + "/methods.cam", Section());
    cameras.Reset();
}

bool Read(const std::vector<uint8_t>& bytes, SavedCameraTable* table)
{
    std::vector<uint8_t> copy = bytes;
    Buffer_Standard buffer(copy.data(), int32_t(copy.size()), BUFFER_FIXED, 1, false);
    buffer.m_usedSize = int32_t(copy.size());
    Save_ClearReadFailure();
    return CCameraManager::ReadSection(&buffer, table);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Fuzz_QuietConsoles();
    g_Switches = RunnerSwitches{};
    g_Switches.headless = true;
    Runner_EarlyInit(); // the wiring: camera scripts run on an instance of the world
    Fuzz_StartCollector();
    Fuzz_WriteSeedsIfAsked(*argc, *argv, WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size > (1 << 20)) return 0;
    CCameraManager& cameras = CameraManager_Get();
    SavedCameraTable table;
    if (Read(std::vector<uint8_t>(input, input + size), &table)) {
        cameras.Install(std::move(table));
        for (int32_t slot = 0; slot < cameras.Capacity(); ++slot) {
            CCamera* camera = cameras.GetCamera(slot);
            if (camera == nullptr) continue;
            if (camera->GetID() != slot) std::abort();
            try {
                if (cameras.UpdateCamera(slot)) camera->Apply();
            } catch (const PTTWLException&) {
                // A script the saved number names may raise; the camera stays in its slot.
            }
        }
        SavedCameraTable again;
        if (!Read(Section(), &again)) std::abort();
    }
    cameras.Reset();
    Fuzz_Collect();
    return 0;
}
