#pragma once
// The one place where the runner program fills the hook tables through which lower layers call
// higher ones. Test programs start from the same wiring and override only what they fake.
//
// Invariant: after Wiring_Install every Required field of every table is filled; the tables are
// process-wide and survive resets and relaunches (they are wiring, not run state).

#include <string>
#include <vector>

// Fills every hook table (idempotent: a second call puts back whatever a test overrode).
void Wiring_Install();

// The Required fields left empty, as "Table.field", and "Table" for a table whose field list does
// not cover all of its fields. Empty when the program is wired.
std::vector<std::string> Wiring_MissingRequired();
// Writes each missing field to the error console; start-up calls it in test builds.
void Wiring_ReportMissing();
