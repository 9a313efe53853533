// What the collector sees of cameras: a method kept as a script lives as long as its camera,
// with the heap check after every collection.

#include <gtest/gtest.h>

#include "CameraTestSupport.h"

namespace {

RValue* BeginScript(PTObjectBase*, PTObjectBase*, RValue* result, int, RValue**)
{
    return result;
}

using CameraCollector = CameraTest;

void CollectChecked()
{
    GCCollect();
    EXPECT_EQ(HeapFault(), "");
    // And the way frames collect, a step at a time.
    StepUntilCollected();
    StepUntilCollected();
}

TEST_F(CameraCollector, AMethodKeptAsABeginScriptLivesWhileItsCameraDoes)
{
    const double id = Number(Call("camera_create"));
    std::optional<Probe> probe;
    {
        TV method = MethodOf(BeginScript);
        probe.emplace(method.get()->AsObject());
        Call("camera_set_begin_script", {R(id), method});
    }
    ASSERT_NE(Cameras().GetCamera(int32_t(id))->Proxy(), nullptr);
    CollectChecked();
    EXPECT_TRUE(probe->Alive());
    EXPECT_EQ(Call("camera_get_begin_script", {R(id)}).get()->Kind(), VALUE_OBJECT);

    Call("camera_destroy", {R(id)});
    CollectChecked();
    EXPECT_FALSE(probe->Alive());
}

TEST_F(CameraCollector, AReplacedScriptIsFreedAndACopiedOneKeptByEitherCamera)
{
    const double id = Number(Call("camera_create"));
    std::optional<Probe> first;
    {
        TV method = MethodOf(BeginScript);
        first.emplace(method.get()->AsObject());
        Call("camera_set_update_script", {R(id), method});
    }
    const int32_t copy = Cameras().CloneCamera(int32_t(id))->GetID();
    Call("camera_destroy", {R(id)});
    CollectChecked();
    EXPECT_TRUE(first->Alive()) << "the copy holds it";

    Call("camera_set_update_script", {R(copy), R(-1)});
    CollectChecked();
    EXPECT_FALSE(first->Alive());
}

} // namespace
