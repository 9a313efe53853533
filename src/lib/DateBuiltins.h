#pragma once
// The date built-ins: making, taking apart, shifting, comparing, measuring and printing
// date-time values (lib/DateTime.h), and the time-zone setting.

// Their rows of the miscellaneous group, after the clipboard's.
void RegisterDateFunctions();
