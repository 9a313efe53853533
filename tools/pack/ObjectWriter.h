#pragma once
// The objects chunk (OBJT, laid out in ObjectFormat.h): object records with their physics block
// and event lists (one list per event type), laid out for a data version.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runner/data/format/ObjectFormat.h"

class DataFileWriter;

struct PackObjectEvent {
    int32_t type = 0;
    int32_t subtype = 0;
    std::optional<uint32_t> codeIndex; // none: an event body without action records
};

struct PackObject {
    bool present = true; // absent: offset 0, the index stays unused
    std::string name;
    int32_t sprite = -1;
    bool visible = true;
    bool managed = false;
    bool solid = false;
    int32_t depth = 0;
    bool persistent = false;
    int32_t parent = -1;
    int32_t mask = -1;
    bool usesPhysics = false;
    bool sensor = false;
    int32_t shape = 0;
    float density = 0.5f;
    float restitution = 0.1f;
    int32_t group = 0;
    float linearDamping = 0.1f;
    float angularDamping = 0.1f;
    float friction = 0.2f;
    bool awake = true;
    bool kinematic = false;
    std::vector<std::pair<float, float>> points;
    std::vector<PackObjectEvent> events;
};

// dataVersion decides the physics block: none up to 5, without friction, awake and kinematic
// from 6 to 8, complete from 9.
void Pack_WriteObjects(DataFileWriter& file, const std::vector<PackObject>& objects, uint8_t dataVersion);
