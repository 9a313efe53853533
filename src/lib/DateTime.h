#pragma once
// Date-time values (reals counting days since 30 December 1899 00:00 UTC) and their calendar
// fields through the C library's 64-bit time functions, within 1 January 1970 00:00:00 UTC to
// 31 December 3000 23:59:59 UTC.
//
// The range is checked here rather than left to the library: on Linux every instant has fields,
// -1 included, so "the conversion failed" is decided by these bounds alone. A value that is NaN,
// infinite or names an instant outside them has no fields.

#include <cstdint>
#include <ctime>
#include <string>

constexpr double DATE_UNIX_EPOCH_DAY = 25569.0; // 1 January 1970 00:00 UTC
constexpr int64_t DATE_FIRST_INSTANT = 0;
constexpr int64_t DATE_LAST_INSTANT = 32535215999; // 3000-12-31 23:59:59 UTC

// The value of a whole-second instant, half a second in so that reading it back truncates to it.
double DateValue_FromTime(int64_t instant);
// The instant a value names, (d - 25569) x 86400 truncated toward zero; false when it is not
// finite or falls outside the range.
bool DateValue_ToTime(double value, int64_t* instant);

// The calendar fields of an instant in UTC or in local time; false outside the range.
bool Date_BrokenDown(int64_t instant, bool local, std::tm* fields);
// The fields of a value read per the time-zone setting.
bool Date_ValueFields(double value, std::tm* fields);
// The instant of calendar fields read in local time (mktime) or UTC (timegm), which normalise
// fields outside their ranges; false when the result falls outside the range.
bool Date_FromFields(std::tm fields, bool local, int64_t* instant);

// The time-zone setting: true (local time, the start value) or false (UTC).
void Date_SetUseLocalTime(bool local);
bool Date_UseLocalTime();

// The current instant's fields per the setting (what the current_* variables read).
std::tm GetCurrentTm();

bool Date_IsLeapYear(int64_t year);
// Days of month 1..12 of that year; 0 for another month.
int32_t Date_DaysInMonth(int64_t year, int32_t month);
// Seconds from 1 January 00:00 of the year to the given fields (month 1..12).
int64_t Date_SecondsIntoYear(int64_t year, int32_t month, int64_t day, int64_t hour, int64_t minute, int64_t second);

// strftime of the fields under the user's locale ("%c", "%x" or "%X"), through a locale object
// made once: the process locale is never touched. Empty when nothing was produced.
std::string Date_Format(const std::tm& fields, const char* format);

// Back to the start value (a new run, tests).
void Date_Reset();
