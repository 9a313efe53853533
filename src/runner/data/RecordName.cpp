/*
 * Labels records for reports; a nameless record 7 becomes "#7".
 */
#include "runner/data/RecordName.h"

std::string Record_ReportName(const char* name, int64_t index)
{
    if (name != nullptr && *name != '\0') return name;
    return "#" + std::to_string(index);
}
