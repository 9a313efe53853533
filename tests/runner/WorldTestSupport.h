#pragma once
// World-model test support: a chunk of a packed image as the loader would see it, event code
// written as C++ lambdas, and a fixture with a current room of its own (the runtime, with the
// instance provider wired, is reset before every test).

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DataFileWriter.h"
#include "core/BuiltinVariables.h"
#include "runner/data/Code.h"
#include "runner/data/DataReader.h"
#include "runner/world/Event.h"
#include "runner/world/EventDispatch.h"
#include "runner/data/GeneralInfo.h"
#include "runner/world/Instance.h"
#include "runner/world/InstanceIdIndex.h"
#include "runner/world/Object.h"
#include "runner/world/Room.h"
#include "runner/world/RoomRequest.h"

// The reader of the first chunk with that tag, over the image (which must outlive it).
inline DataReader World_ChunkOf(std::vector<uint8_t>& image, const char* tag)
{
    const DataImage whole{image.data(), image.size()};
    size_t at = 8;
    while (at + 8 <= image.size()) {
        uint32_t size = 0;
        std::memcpy(&size, &image[at + 4], 4);
        if (std::memcmp(&image[at], tag, 4) == 0) return DataReader(whole, at + 8, at + 8 + size);
        at += 8 + size;
    }
    return DataReader(whole, image.size() + 1, image.size() + 1);
}

class WorldTest : public testing::Test {
protected:
    void SetUp() override { Run_Room = &m_room; }

    // The instances are the test's; everything else the runtime's reset frees before the next.
    void TearDown() override
    {
        for (CInstance* instance : m_instances) {
            InstanceHash_Remove(instance);
            delete instance;
        }
        m_instances.clear();
    }

    // An object defined here, with no events yet.
    CObject& AddObject(int32_t index, int32_t parent = -1, const char* name = "obj")
    {
        while (Object_Count() <= index) Object_Add(); // placeholders, replaced below
        auto object = std::make_unique<CObject>(index);
        object->m_parentIndex = parent;
        object->SetName(name);
        CObject& added = *object;
        Object_Insert(std::move(object));
        return added;
    }

    // Gives the object an event that runs body(self, other).
    template <class F>
    void AddEvent(CObject& object, int32_t type, int32_t subtype, F body)
    {
        m_bodies.push_back(std::make_unique<Body>(std::move(body)));
        Body* stored = m_bodies.back().get();
        m_entries.push_back({"twl_Object_test_event", nullptr, nullptr});
        CompiledCodeEntry& entry = m_entries.back();
        // The code calls a plain function; it finds the body through the instance under test.
        entry.function = CodeFunction_Of(&RunBody);
        auto code = std::make_unique<CCode>(-1, 0);
        code->Bind(&entry);
        m_codeBodies.push_back({code.get(), stored});
        object.AddOwnEvent(type, subtype, std::make_unique<CEvent>(std::move(code), uint32_t(object.m_index)));
    }

    CInstance* MakeInstance(int32_t objectIndex, int32_t id, float x = 0.0f, float y = 0.0f)
    {
        auto* instance = new CInstance(x, y, id, objectIndex, true);
        m_instances.push_back(instance);
        InstanceHash_Add(instance);
        m_room.InsertInstanceByDepth(instance);
        return instance;
    }

    CRoom m_room;

private:
    using Body = std::function<void(PTObjectBase*, PTObjectBase*)>;
    struct CodeBody {
        CCode* code;
        Body* body;
    };

    // Event functions get no context, so the running event's body is found by the owner and
    // the event globals that dispatch has just set.
    static void RunBody(PTObjectBase* self, PTObjectBase* other)
    {
        const CObject* owner = Object_Find(g_EventObject);
        CEvent* event = owner != nullptr ? owner->GetEvent(g_EventType, g_EventNumber) : nullptr;
        for (const CodeBody& entry : s_current->m_codeBodies)
            if (event != nullptr && entry.code == event->Code()) return (*entry.body)(self, other);
    }

    std::vector<CInstance*> m_instances;
    std::vector<std::unique_ptr<Body>> m_bodies;
    std::deque<CompiledCodeEntry> m_entries;
    std::vector<CodeBody> m_codeBodies;

protected:
    static inline WorldTest* s_current = nullptr;

public:
    WorldTest() { s_current = this; }
};
