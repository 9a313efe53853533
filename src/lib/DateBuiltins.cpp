/*
 * Implements the date functions over reals that count days, with the table at the end tying script
 * names to functions and template instances. Getters break a value into calendar fields under the
 * time-zone setting and apply a small reader. Increments turn the value into UTC fields, shift one
 * field and convert back. Spans and comparisons use the bare numbers, so the setting does not
 * affect them. Values without fields mostly give a fallback result, while date_create_datetime
 * raises an error when it cannot make an instant.
 */
#include "lib/DateBuiltins.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>
#include <string>

#include "core/ArgumentGetters.h"
#include "core/Error.h"
#include "core/FunctionTable.h"
#include "core/RValue.h"
#include "lib/DateTime.h"

namespace {

constexpr const char* kInvalidConversion = "invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect";
constexpr const char* kInvalidTime = "invalid time";

// A 64-bit sum that must fit a calendar field.
bool FitsField(int64_t value)
{
    return value >= INT_MIN && value <= INT_MAX;
}

int64_t Year(const std::tm& f)
{
    // tm_year counts from 1900, so 124 means 2024; widening first keeps the addition from
    // overflowing.
    return int64_t(f.tm_year) + 1900;
}

// dayOffset shifts the day of the month before conversion: 0 gives the seconds elapsed since 1
// January 00:00, 1 gives a full day more, which makes day counts start at 1.
int64_t SecondsIntoYear(const std::tm& f, int64_t dayOffset)
{
    return Date_SecondsIntoYear(Year(f), f.tm_mon + 1, int64_t(f.tm_mday) + dayOffset, f.tm_hour, f.tm_min, f.tm_sec);
}

// -------------------------------------------------------------------------------------------
// Field readers: one per getter, each with the result it gives when the value has no fields.

using FieldReader = double (*)(const std::tm&);

double GetYear(const std::tm& f)
{
    return double(Year(f));
}
double GetMonth(const std::tm& f)
{
    return f.tm_mon + 1;
}
double GetDay(const std::tm& f)
{
    return f.tm_mday;
}
double GetHour(const std::tm& f)
{
    return f.tm_hour;
}
double GetMinute(const std::tm& f)
{
    return f.tm_min;
}
double GetSecond(const std::tm& f)
{
    return f.tm_sec;
}
double GetWeekday(const std::tm& f)
{
    // Counts from 0 for Sunday to 6 for Saturday.
    return f.tm_wday;
}
double GetDayOfYear(const std::tm& f)
{
    // The offset makes the result one-based: 1 January 10:00 gives 122,400 seconds, and the
    // division yields day 1.
    return double(SecondsIntoYear(f, 1) / 86400);
}
double GetWeek(const std::tm& f)
{
    // Divides the one-based day, so 1 to 6 January are week 0, 7 January starts week 1 and 31
    // December falls in week 52. These are not ISO weeks.
    return double(int64_t(GetDayOfYear(f)) / 7);
}
double GetHourOfYear(const std::tm& f)
{
    // Zero-based and worked out from the calendar fields, so 2 January 03:00 gives 27 and a
    // daylight-saving change earlier in the year adds or removes nothing.
    return double(SecondsIntoYear(f, 0) / 3600);
}
double GetMinuteOfYear(const std::tm& f)
{
    return double(SecondsIntoYear(f, 0) / 60);
}
double GetSecondOfYear(const std::tm& f)
{
    return double(SecondsIntoYear(f, 0));
}
double GetDaysInMonth(const std::tm& f)
{
    return Date_DaysInMonth(Year(f), f.tm_mon + 1);
}
double GetDaysInYear(const std::tm& f)
{
    return Date_IsLeapYear(Year(f)) ? 366 : 365;
}
double GetLeapYear(const std::tm& f)
{
    return Date_IsLeapYear(Year(f)) ? 1 : 0;
}

// Reader and fallback are template arguments, so each instance has the plain signature the table
// needs. The reader runs only when the value has fields; otherwise Failure is the result, which
// differs by row: -1, 0 or 365.
template <FieldReader Read, int Failure>
TWL_BUILTIN(F_DateGet)
{
    std::tm fields{};
    RValue_MakeReal(result, Date_ValueFields(PTGetReal(args, 0), &fields) ? Read(fields) : double(Failure));
}

// -------------------------------------------------------------------------------------------
// Making and checking.

TWL_BUILTIN(F_DateCurrentDatetime)
{
    RValue_MakeReal(result, DateValue_FromTime(int64_t(std::time(nullptr))));
}

// Out-of-range parts are normalised rather than refused: month 14 of 2023 becomes February 2024,
// and day 0 becomes the last day of the month before.
TWL_BUILTIN(F_DateCreateDatetime)
{
    int32_t parts[6];
    for (int i = 0; i < 6; ++i) parts[i] = PTGetInt32(args, i);
    // Years before 1900 count as 1900, which lies outside the range all the same.
    const int64_t years = std::max<int64_t>(int64_t(parts[0]) - 1900, 0);
    // Widened before subtracting, because a month of INT32_MIN would overflow in 32 bits;
    // FitsField then refuses it.
    const int64_t month = int64_t(parts[1]) - 1;
    std::tm fields{};
    int64_t instant = 0;
    bool made = FitsField(years) && FitsField(month);
    if (made) {
        fields.tm_year = int(years);
        fields.tm_mon = int(month);
        fields.tm_mday = parts[2];
        fields.tm_hour = parts[3];
        fields.tm_min = parts[4];
        fields.tm_sec = parts[5];
        // Lets mktime decide whether daylight saving applies. The zero left by the initialiser
        // would declare standard time and shift summer times by an hour wherever clocks change.
        fields.tm_isdst = -1;
        made = Date_FromFields(fields, Date_UseLocalTime(), &instant);
    }
    // No result is written here on this path; the error is raised instead.
    if (!made) return PTError("%s", kInvalidConversion);
    RValue_MakeReal(result, DateValue_FromTime(instant));
}

// Checks the parts as given, without normalising: 29 February 2023 gives 0 here, though
// date_create_datetime would turn it into 1 March.
TWL_BUILTIN(F_DateValidDatetime)
{
    int32_t p[6];
    for (int i = 0; i < 6; ++i) p[i] = PTGetInt32(args, i);
    const int32_t year = p[0], month = p[1], day = p[2], hour = p[3], minute = p[4], second = p[5];
    const bool valid = year >= 1970 && month >= 1 && month <= 12 && day >= 1 && day <= Date_DaysInMonth(year, month) &&
                       hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
    RValue_MakeReal(result, valid ? 1.0 : 0.0);
}

// -------------------------------------------------------------------------------------------
// Increments: in UTC whatever the setting, so that a day is always 86,400 seconds.

template <int std::tm::*Field, int Scale>
TWL_BUILTIN(F_DateInc)
{
    const double value = PTGetReal(args, 0);
    // The product is formed in 64 bits, since seven times a large week count would not fit in 32.
    const int64_t amount = int64_t(PTGetInt32(args, 1)) * Scale;
    // Set up front so that each early return below leaves -1 as the result.
    RValue_MakeReal(result, -1.0);
    int64_t instant = 0;
    std::tm fields{};
    if (!DateValue_ToTime(value, &instant) || !Date_BrokenDown(instant, false, &fields)) return;
    const int64_t shifted = int64_t(fields.*Field) + amount;
    if (!FitsField(shifted)) return;
    // The field may now be out of its range, and the conversion back carries the excess into the
    // larger ones: 31 January plus one month becomes 31 February, which comes out as 2 March in a
    // leap year and 3 March otherwise.
    fields.*Field = int(shifted);
    if (!Date_FromFields(fields, false, &instant)) return;
    RValue_MakeReal(result, DateValue_FromTime(instant));
}

// -------------------------------------------------------------------------------------------
// Spans and comparisons: plain arithmetic on the values, no calendar.

template <int Numerator, int Denominator>
TWL_BUILTIN(F_DateSpan)
{
    // The absolute difference makes the argument order irrelevant. The template arguments convert
    // days to the unit: 3.5 days give 84 with 24/1 and 0.5 with 1/7.
    const double difference = std::fabs(PTGetReal(args, 0) - PTGetReal(args, 1));
    RValue_MakeReal(result, difference * double(Numerator) / double(Denominator));
}

// The year and month factors in the form the spans have always used: 1 / 365.25 and 12 / 365.25.
TWL_BUILTIN(F_DateYearSpan)
{
    RValue_MakeReal(result, std::fabs(PTGetReal(args, 0) - PTGetReal(args, 1)) * 0.0027378507871321013);
}

TWL_BUILTIN(F_DateMonthSpan)
{
    // Measures in average months of 30.4375 days, not calendar months, so 31 days give about
    // 1.018.
    RValue_MakeReal(result, std::fabs(PTGetReal(args, 0) - PTGetReal(args, 1)) * 0.03285420944558522);
}

// 0 equal, 1 greater, -1 otherwise (NaN on either side included).
double Compare(double a, double b)
{
    if (a == b) return 0;
    return a > b ? 1 : -1;
}

// The whole-day part, truncated toward zero and held to the 32-bit range (NaN stays NaN).
double WholeDays(double value)
{
    if (std::isnan(value)) return value;
    // Truncation toward zero puts -0.5 and 0.5 on the same day 0, and values beyond the 32-bit
    // range compare equal to the nearest limit.
    return std::clamp(std::trunc(value), double(INT32_MIN), double(INT32_MAX));
}

// Keeps the sign of the value: 45000.75 gives 0.75, which is 18:00 UTC, while -1.25 gives -0.25.
double Fraction(double value)
{
    double whole = 0;
    return std::modf(value, &whole);
}

TWL_BUILTIN(F_DateCompareDatetime)
{
    RValue_MakeReal(result, Compare(PTGetReal(args, 0), PTGetReal(args, 1)));
}

TWL_BUILTIN(F_DateCompareDate)
{
    // Days change at UTC midnight here, whatever the time-zone setting, unlike in date_is_today.
    RValue_MakeReal(result, Compare(WholeDays(PTGetReal(args, 0)), WholeDays(PTGetReal(args, 1))));
}

TWL_BUILTIN(F_DateCompareTime)
{
    RValue_MakeReal(result, Compare(Fraction(PTGetReal(args, 0)), Fraction(PTGetReal(args, 1))));
}

TWL_BUILTIN(F_DateDateOf)
{
    RValue_MakeReal(result, WholeDays(PTGetReal(args, 0)));
}

TWL_BUILTIN(F_DateTimeOf)
{
    RValue_MakeReal(result, Fraction(PTGetReal(args, 0)));
}

// -------------------------------------------------------------------------------------------
// Texts in the user's locale.

template <char Conversion>
TWL_BUILTIN(F_DateString)
{
    const char format[3] = {'%', Conversion, '\0'};
    std::tm fields{};
    std::string text;
    // The text stays empty when the value has no fields, so that case and an empty strftime result
    // both end as the "invalid time" text.
    if (Date_ValueFields(PTGetReal(args, 0), &fields)) text = Date_Format(fields, format);
    RValue_MakeString(result, text.empty() ? kInvalidTime : text.c_str());
}

TWL_BUILTIN(F_DateIsToday)
{
    std::tm fields{};
    std::tm today{};
    // Both sides are broken down under the time-zone setting so they share a calendar: at UTC+2 in
    // local mode, 23:30 UTC already belongs to the next day.
    const bool read = Date_ValueFields(PTGetReal(args, 0), &fields) &&
                      Date_BrokenDown(int64_t(std::time(nullptr)), Date_UseLocalTime(), &today);
    const bool same = read && fields.tm_year == today.tm_year && fields.tm_mon == today.tm_mon &&
                      fields.tm_yday == today.tm_yday;
    RValue_MakeReal(result, same ? 1.0 : 0.0);
}

// 0 reads fields in local time, anything else in UTC.
TWL_BUILTIN(F_DateSetTimezone)
{
    // The setting is shared by the whole process and applies to later calls that read fields. Only
    // zero versus non-zero is kept, so setting 5 reads back as 1.
    Date_SetUseLocalTime(PTGetInt32(args, 0) == 0);
    RValue_MakeReal(result, 0.0);
}

TWL_BUILTIN(F_DateGetTimezone)
{
    RValue_MakeReal(result, Date_UseLocalTime() ? 0.0 : 1.0);
}

// The third column is the argument count and has to cover the highest argument index the function
// reads. For getters, the second template argument is the result for a value without fields.
const BuiltinFunctionRow kDateFunctions[] = {
    {"date_current_datetime", F_DateCurrentDatetime, 0, 0},
    {"date_create_datetime", F_DateCreateDatetime, 6, 0},
    {"date_valid_datetime", F_DateValidDatetime, 6, 0},
    {"date_inc_year", F_DateInc<&std::tm::tm_year, 1>, 2, 0},
    {"date_inc_month", F_DateInc<&std::tm::tm_mon, 1>, 2, 0},
    {"date_inc_week", F_DateInc<&std::tm::tm_mday, 7>, 2, 0},
    {"date_inc_day", F_DateInc<&std::tm::tm_mday, 1>, 2, 0},
    {"date_inc_hour", F_DateInc<&std::tm::tm_hour, 1>, 2, 0},
    {"date_inc_minute", F_DateInc<&std::tm::tm_min, 1>, 2, 0},
    {"date_inc_second", F_DateInc<&std::tm::tm_sec, 1>, 2, 0},
    {"date_get_year", F_DateGet<GetYear, -1>, 1, 0},
    {"date_get_month", F_DateGet<GetMonth, -1>, 1, 0},
    {"date_get_week", F_DateGet<GetWeek, -1>, 1, 0},
    {"date_get_day", F_DateGet<GetDay, -1>, 1, 0},
    {"date_get_hour", F_DateGet<GetHour, -1>, 1, 0},
    {"date_get_minute", F_DateGet<GetMinute, -1>, 1, 0},
    {"date_get_second", F_DateGet<GetSecond, -1>, 1, 0},
    {"date_get_weekday", F_DateGet<GetWeekday, -1>, 1, 0},
    {"date_get_day_of_year", F_DateGet<GetDayOfYear, 0>, 1, 0},
    {"date_get_hour_of_year", F_DateGet<GetHourOfYear, 0>, 1, 0},
    {"date_get_minute_of_year", F_DateGet<GetMinuteOfYear, 0>, 1, 0},
    {"date_get_second_of_year", F_DateGet<GetSecondOfYear, 0>, 1, 0},
    {"date_year_span", F_DateYearSpan, 2, 0},
    {"date_month_span", F_DateMonthSpan, 2, 0},
    {"date_week_span", F_DateSpan<1, 7>, 2, 0},
    {"date_day_span", F_DateSpan<1, 1>, 2, 0},
    {"date_hour_span", F_DateSpan<24, 1>, 2, 0},
    {"date_minute_span", F_DateSpan<1440, 1>, 2, 0},
    {"date_second_span", F_DateSpan<86400, 1>, 2, 0},
    {"date_compare_datetime", F_DateCompareDatetime, 2, 0},
    {"date_compare_date", F_DateCompareDate, 2, 0},
    {"date_compare_time", F_DateCompareTime, 2, 0},
    {"date_date_of", F_DateDateOf, 1, 0},
    {"date_time_of", F_DateTimeOf, 1, 0},
    {"date_datetime_string", F_DateString<'c'>, 1, 0},
    {"date_date_string", F_DateString<'x'>, 1, 0},
    {"date_time_string", F_DateString<'X'>, 1, 0},
    {"date_days_in_month", F_DateGet<GetDaysInMonth, 0>, 1, 0},
    {"date_days_in_year", F_DateGet<GetDaysInYear, 365>, 1, 0},
    {"date_leap_year", F_DateGet<GetLeapYear, 0>, 1, 0},
    {"date_is_today", F_DateIsToday, 1, 0},
    {"date_set_timezone", F_DateSetTimezone, 1, 0},
    {"date_get_timezone", F_DateGetTimezone, 0, 0},
};

} // namespace

void RegisterDateFunctions()
{
    Function_AddTable(kDateFunctions);
}
