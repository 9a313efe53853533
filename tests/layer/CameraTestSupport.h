#pragma once
// Camera test support: a collector world and a current room of the test's own, instances to
// follow, the camera and view built-ins called by name as compiled code calls them (the runtime
// is reset and wired before every test, runner/TestWiring.cpp).

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../core/GCTestSupport.h"
#include "../core/ValueTestSupport.h"
#include "core/BuiltinVariables.h"
#include "core/FunctionTable.h"
#include "layer/Camera.h"
#include "layer/CameraBuiltins.h"
#include "layer/CameraManager.h"
#include "runner/builtins/Builtins.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/Room.h"

using TV = TestValue;

class CameraTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_collector.emplace();
        RegisterCameraFunctions();
        RegisterAllFunctions(); // the view variables the view built-ins forward to
        m_room = std::make_unique<CRoom>();
        m_room->m_width = 1000;
        m_room->m_height = 800;
        Run_Room = m_room.get();
    }

    void TearDown() override
    {
        for (CInstance* instance : m_instances) {
            InstanceHash_Remove(instance);
            delete instance;
        }
        m_instances.clear();
        if (Run_Room == m_room.get()) Run_Room = nullptr;
        m_room.reset();
        // The cameras' script values and script instance belong to the test's collector world.
        Cameras().Reset();
        m_collector.reset();
    }

    static CCameraManager& Cameras() { return CameraManager_Get(); }

    // An instance in the id index, not in any room list.
    CInstance* AddInstance(int32_t id, float x, float y)
    {
        auto* instance = new CInstance(x, y, id, -1, false);
        InstanceHash_Add(instance);
        m_instances.push_back(instance);
        return instance;
    }

    static CCamera* Camera(float x, float y, float width, float height)
    {
        CCamera* camera = Cameras().CreateCamera();
        camera->SetViewX(x);
        camera->SetViewY(y);
        camera->SetViewWidth(width);
        camera->SetViewHeight(height);
        camera->RebuildMatrices();
        return camera;
    }

    static TV Call(const char* name, std::initializer_list<TV> args = {})
    {
        std::vector<TV> values(args);
        return CallBuiltinByName(name, values);
    }
    static std::string Raised(const char* name, std::initializer_list<TV> args = {})
    {
        return RaisedText([&] { Call(name, args); });
    }
    static double Number(const TV& value)
    {
        EXPECT_EQ(value.get()->Kind(), VALUE_REAL) << DescribeValue(value.get());
        return value.get()->Kind() == VALUE_REAL ? value.get()->val : -12345.0;
    }
    static TV R(double d) { return TV::Real(d); }

    std::optional<CollectorTestScope> m_collector;
    std::unique_ptr<CRoom> m_room;
    std::vector<CInstance*> m_instances;
};

// A method value of a compiled function, for the script fields.
inline TV MethodOf(CompiledFunction function)
{
    RValue method;
    RValue_MakeUndefined(&method);
    MakeMethodValue(&method, function, nullptr);
    return TV::Object(method.AsObject());
}
