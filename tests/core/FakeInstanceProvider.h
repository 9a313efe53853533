#pragma once
// Test support for target iteration: a world of objects and instances kept in plain lists, put
// behind the instance-provider interface for the life of the fake.

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/InstanceProvider.h"
#include "core/ObjectTable.h"
#include "core/RValue.h"

class FakeInstanceProvider final : public IInstanceProvider {
public:
    FakeInstanceProvider() { InstanceProvider_Set(this); }
    ~FakeInstanceProvider() override { InstanceProvider_Set(nullptr); }
    FakeInstanceProvider(const FakeInstanceProvider&) = delete;
    FakeInstanceProvider& operator=(const FakeInstanceProvider&) = delete;

    int32_t AddObject(const std::string& name, int32_t parent = -1, bool managed = false)
    {
        m_objects.push_back({name, parent, managed});
        return int32_t(m_objects.size()) - 1;
    }

    // A new instance on the object's own list and the room's (or on a pending list instead).
    PTObjectBase* AddInstance(int32_t objectIndex, int32_t id, uint32_t flags = 0,
                              InstanceList list = InstanceList::Room)
    {
        PTObjectBase* instance = AllocObject(0, VALUE_UNSET, OBJECT_KIND_INSTANCE, false);
        m_info[instance] = {id, objectIndex, flags};
        if (list == InstanceList::Room) {
            m_room.push_back(instance);
            m_objectLists[objectIndex].push_back(instance);
        } else {
            ListOf(list).push_back(instance);
        }
        return instance;
    }

    std::vector<PTObjectBase*>& ListOf(InstanceList list, int32_t objectIndex = -1)
    {
        switch (list) {
        case InstanceList::Room:
            return m_room;
        case InstanceList::Object:
            return m_objectLists[objectIndex];
        case InstanceList::PendingCreated:
            return m_pendingCreated;
        case InstanceList::PendingActivated:
            return m_pendingActivated;
        }
        return m_room;
    }

    void SetFlags(PTObjectBase* instance, uint32_t flags) { m_info[instance].flags = flags; }
    int32_t IdOf(const PTObjectBase* instance) const { return m_info.at(instance).id; }

    void ForEach(InstanceList list, int32_t objectIndex, InstanceVisitor visit) override
    {
        for (PTObjectBase* instance : ListOf(list, objectIndex))
            if (!visit(instance)) return;
    }
    PTObjectBase* FindById(int32_t id) override
    {
        for (const auto& [instance, info] : m_info)
            if (info.id == id) return const_cast<PTObjectBase*>(instance);
        return nullptr;
    }
    uint32_t Flags(const PTObjectBase* instance) override { return m_info.at(instance).flags; }
    int32_t ObjectIndexOf(const PTObjectBase* instance) override { return m_info.at(instance).objectIndex; }
    bool ObjectExists(int32_t objectIndex) override
    {
        return objectIndex >= 0 && objectIndex < int32_t(m_objects.size());
    }
    const char* ObjectName(int32_t objectIndex) override
    {
        return ObjectExists(objectIndex) ? m_objects[size_t(objectIndex)].name.c_str() : nullptr;
    }
    bool IsOrDescendsFrom(int32_t objectIndex, int32_t ancestor) override
    {
        for (int32_t at = objectIndex; ObjectExists(at); at = m_objects[size_t(at)].parent)
            if (at == ancestor) return true;
        return false;
    }
    bool ObjectIsManaged(int32_t objectIndex) override
    {
        return ObjectExists(objectIndex) && m_objects[size_t(objectIndex)].managed;
    }

private:
    struct FakeObject {
        std::string name;
        int32_t parent;
        bool managed;
    };
    struct InstanceInfo {
        int32_t id;
        int32_t objectIndex;
        uint32_t flags;
    };

    std::vector<FakeObject> m_objects;
    std::unordered_map<const PTObjectBase*, InstanceInfo> m_info;
    std::vector<PTObjectBase*> m_room;
    std::unordered_map<int32_t, std::vector<PTObjectBase*>> m_objectLists;
    std::vector<PTObjectBase*> m_pendingCreated;
    std::vector<PTObjectBase*> m_pendingActivated;
};
