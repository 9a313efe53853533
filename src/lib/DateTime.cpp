#include "lib/DateTime.h"

#include <atomic>
#include <clocale>
#include <cmath>
#include <locale.h>

namespace {

constexpr double kSecondsPerDay = 86400.0;

// Read by the main thread's built-ins and by the current_* variables; an atomic so a reader
// on another thread never sees a torn flag.
std::atomic<bool> s_useLocalTime{true};

bool InRange(int64_t instant)
{
    return instant >= DATE_FIRST_INSTANT && instant <= DATE_LAST_INSTANT;
}

// The user's locale as an object of its own, made once; the "C" locale when the environment
// names one that does not exist. Never freed: it lives as long as the process may format.
locale_t UserLocale()
{
    static const locale_t locale = [] {
        locale_t made = newlocale(LC_ALL_MASK, "", locale_t(0));
        return made != locale_t(0) ? made : newlocale(LC_ALL_MASK, "C", locale_t(0));
    }();
    return locale;
}

} // namespace

double DateValue_FromTime(int64_t instant)
{
    return (double(instant) + 0.5) / kSecondsPerDay + DATE_UNIX_EPOCH_DAY;
}

bool DateValue_ToTime(double value, int64_t* instant)
{
    if (!std::isfinite(value)) return false;
    // Checked as a real first: only a number inside the range may become an integer.
    const double seconds = (value - DATE_UNIX_EPOCH_DAY) * kSecondsPerDay;
    if (!(seconds > -1.0 && seconds < double(DATE_LAST_INSTANT) + 1.0)) return false;
    const auto whole = int64_t(seconds);
    if (!InRange(whole)) return false;
    *instant = whole;
    return true;
}

bool Date_BrokenDown(int64_t instant, bool local, std::tm* fields)
{
    if (!InRange(instant)) return false;
    const auto t = std::time_t(instant);
    return (local ? localtime_r(&t, fields) : gmtime_r(&t, fields)) != nullptr;
}

bool Date_ValueFields(double value, std::tm* fields)
{
    int64_t instant = 0;
    return DateValue_ToTime(value, &instant) && Date_BrokenDown(instant, Date_UseLocalTime(), fields);
}

bool Date_FromFields(std::tm fields, bool local, int64_t* instant)
{
    const std::time_t t = local ? mktime(&fields) : timegm(&fields);
    if (!InRange(int64_t(t))) return false;
    *instant = int64_t(t);
    return true;
}

void Date_SetUseLocalTime(bool local)
{
    s_useLocalTime.store(local, std::memory_order_relaxed);
}

bool Date_UseLocalTime()
{
    return s_useLocalTime.load(std::memory_order_relaxed);
}

std::tm GetCurrentTm()
{
    std::tm fields{};
    const std::time_t now = std::time(nullptr);
    if (Date_UseLocalTime()) {
        localtime_r(&now, &fields);
    } else {
        gmtime_r(&now, &fields);
    }
    return fields;
}

bool Date_IsLeapYear(int64_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int32_t Date_DaysInMonth(int64_t year, int32_t month)
{
    static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return kDays[month - 1] + (month == 2 && Date_IsLeapYear(year) ? 1 : 0);
}

int64_t Date_SecondsIntoYear(int64_t year, int32_t month, int64_t day, int64_t hour, int64_t minute, int64_t second)
{
    int64_t days = day - 1;
    for (int32_t m = 1; m < month && m <= 12; ++m) days += Date_DaysInMonth(year, m);
    return ((days * 24 + hour) * 60 + minute) * 60 + second;
}

std::string Date_Format(const std::tm& fields, const char* format)
{
    char text[1024];
    const size_t length = strftime_l(text, sizeof text, format, &fields, UserLocale());
    return std::string(text, length);
}

void Date_Reset()
{
    Date_SetUseLocalTime(true);
}
