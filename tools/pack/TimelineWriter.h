#pragma once
// The timelines chunk (TMLN, laid out in TimelineFormat.h): timeline records, each with its
// moments in ascending step order and each moment's event body.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class DataFileWriter;

struct PackTimelineMoment {
    int32_t time = 0;                  // the step
    std::optional<uint32_t> codeIndex; // none: an event body without action records
};

struct PackTimeline {
    bool present = true; // absent: offset 0, the index stays empty
    std::string name;
    // Any order: they are written sorted by step, and the loader refuses two at one step.
    std::vector<PackTimelineMoment> moments;
};

void Pack_WriteTimelines(DataFileWriter& file, const std::vector<PackTimeline>& timelines);
