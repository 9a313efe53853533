// The date built-ins: values and fields in zones ahead of and behind UTC, the range that decides
// a failed conversion (NaN, infinities, before 1970, after 3000, the seconds around 25569), the
// increments in UTC, the year-relative getters, spans and comparisons, and texts made in the
// user's locale without touching the process locale.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "MathTestSupport.h"
#include "lib/DateBuiltins.h"
#include "lib/DateTime.h"

namespace {

// These stand in the tables for input that names no instant. NaN compares false with everything,
// so a plain range test written as two rejections would let it through.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// POSIX zone texts need no zone database: nine hours ahead of UTC and five behind.
constexpr const char* kAhead = "JST-9";
// A POSIX zone text gives the hours to add to local time to reach UTC, so the sign is the reverse
// of the usual one: minus for the zone ahead, plus for the zone behind.
constexpr const char* kBehind = "EST+5";

// The TZ variable, the C library's zone data and the local-or-UTC setting belong to the whole
// process, so a test that changes them would leak into later ones. SetUp saves the zone and resets
// the setting, tests then change both freely, and TearDown puts them back.
class DateBuiltins : public LibFixture {
protected:
    void SetUp() override
    {
        LibFixture::SetUp();
        RegisterDateFunctions();
        // The text is copied because the pointer from getenv may go stale once setenv replaces the
        // variable.
        if (const char* zone = std::getenv("TZ")) m_savedZone = zone;
        Date_Reset();
    }

    void TearDown() override
    {
        // An unset TZ has to be removed again, not set to some text, since the C library treats
        // the two cases differently.
        if (m_savedZone) {
            setenv("TZ", m_savedZone->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        // Makes the C library take up the restored TZ. localtime_r, unlike localtime, is not
        // required to read the variable again by itself.
        tzset();
        Date_Reset();
        LibFixture::TearDown();
    }

    // The zone lasts until the next call or TearDown, so a test can go through several zones in
    // turn.
    static void UseZone(const char* zone)
    {
        setenv("TZ", zone, 1);
        tzset();
    }

    static double R(const char* name, std::initializer_list<TV> args) { return Real(Call(name, args)); }

    // The value of a UTC date-time, made with the UTC setting.
    static double Utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
    {
        // The caller's setting is kept and put back, so a test in local mode can build a UTC value
        // in the middle of an expression without changing how the next built-in reads its fields.
        const bool local = Date_UseLocalTime();
        Date_SetUseLocalTime(false);
        const double value = R("date_create_datetime", {TV::Real(year), TV::Real(month), TV::Real(day), TV::Real(hour),
                                                        TV::Real(minute), TV::Real(second)});
        Date_SetUseLocalTime(local);
        return value;
    }

private:
    // Empty when TZ was not set before the test.
    std::optional<std::string> m_savedZone;
};

TEST_F(DateBuiltins, LocalFieldsInZonesAheadAndBehindNameTheirOwnUtcDay)
{
    // Date values count days, with 25569 for 1 January 1970, so 43831 is 1 January 2020. Midnight
    // nine hours ahead is 15:00 UTC on the day before, 43830.625; midnight five hours behind is
    // 05:00 UTC on the same day, about 43831.208.
    struct Case {
        const char* zone;
        double utcDay; // 2020-01-01 00:00 local, as a UTC day
    } cases[] = {{kAhead, 43830}, {kBehind, 43831}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        UseZone(c.zone);
        const double value = R("date_create_datetime",
                               {TV::Real(2020), TV::Real(1), TV::Real(1), TV::Real(0), TV::Real(0), TV::Real(0)});
        EXPECT_EQ(R("date_get_hour", {TV::Real(value)}), 0);
        EXPECT_EQ(R("date_get_day", {TV::Real(value)}), 1);
        // The day is the whole part of the stored UTC value even with the local setting on, so in
        // the zone ahead it is one less than the local calendar day.
        EXPECT_EQ(R("date_date_of", {TV::Real(value)}), c.utcDay);
        Date_SetUseLocalTime(false);
        EXPECT_EQ(R("date_get_hour", {TV::Real(value)}), c.utcDay == 43830 ? 15 : 5) << "read in UTC";
        // Back to local before the next zone, whose midnight must be created from local fields.
        Date_SetUseLocalTime(true);
    }
}

TEST_F(DateBuiltins, CreateNormalisesFieldsAndRaisesOutsideTheRange)
{
    UseZone(kAhead);
    // 30 February 2021 is two days past the 28th and rolls over to 2 March instead of failing.
    const double march = R("date_create_datetime",
                           {TV::Real(2021), TV::Real(2), TV::Real(30), TV::Real(0), TV::Real(0), TV::Real(0)});
    EXPECT_EQ(R("date_get_month", {TV::Real(march)}), 3);
    EXPECT_EQ(R("date_get_day", {TV::Real(march)}), 2);
    const std::string expected = "invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect";
    // The first instant of 3001 in this zone is still 15:00 UTC on 31 December 3000, inside the
    // range, while 3002 is outside in any zone. The last year is the lowest int, which cannot be
    // held as a year counted from 1900 as std::tm does.
    for (double year : {1800.0, 1969.0, 3002.0, -2147483648.0}) {
        SCOPED_TRACE(year);
        EXPECT_EQ(Raised("date_create_datetime",
                         {TV::Real(year), TV::Real(1), TV::Real(1), TV::Real(0), TV::Real(0), TV::Real(0)}),
                  expected);
    }
    EXPECT_EQ(Raised("date_create_datetime",
                     {TV::Real(2020), TV::Real(-2147483648.0), TV::Real(1), TV::Real(0), TV::Real(0), TV::Real(0)}),
              expected)
        << "a month whose field would overflow";
    // The very edges of the range, in UTC.
    Date_SetUseLocalTime(false);
    // Exact equality is intended: both ends of the range are valid, and the last one is the final
    // second of the year 3000.
    EXPECT_EQ(Utc(1970, 1, 1), DateValue_FromTime(0));
    EXPECT_EQ(Utc(3000, 12, 31, 23, 59, 59), DateValue_FromTime(DATE_LAST_INSTANT));
}

TEST_F(DateBuiltins, ValidDatetimeTable)
{
    // Fields are judged as given, without the rollover that creation allows: 29 February 2021 is
    // rejected here. 31 December 1969 is a real date but lies before the range. 1900 fails on two
    // counts, being before 1970 and not a leap year, while 2000 passes because it divides by 400.
    struct Case {
        double y, mo, d, h, mi, s, valid;
    } cases[] = {{2020, 2, 29, 0, 0, 0, 1}, {2021, 2, 29, 0, 0, 0, 0},   {1969, 12, 31, 0, 0, 0, 0},
                 {2020, 1, 1, 24, 0, 0, 0}, {2020, 1, 1, -1, 0, 0, 0},   {2000, 2, 29, 0, 0, 0, 1},
                 {1900, 2, 29, 0, 0, 0, 0}, {-5, 1, 1, 0, 0, 0, 0},      {2020, 13, 1, 0, 0, 0, 0},
                 {2020, 4, 31, 0, 0, 0, 0}, {2020, 1, 1, 23, 59, 59, 1}, {2020, 1, 1, 0, 60, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s);
        EXPECT_EQ(R("date_valid_datetime",
                    {TV::Real(c.y), TV::Real(c.mo), TV::Real(c.d), TV::Real(c.h), TV::Real(c.mi), TV::Real(c.s)}),
                  c.valid);
    }
}

TEST_F(DateBuiltins, IncrementsWorkInUtcWhateverTheSetting)
{
    UseZone(kBehind);
    for (bool local : {true, false}) {
        SCOPED_TRACE(local);
        Date_SetUseLocalTime(local);
        // The month field moves first and the day then rolls over: 31 January becomes 31 February
        // 2021, which is 3 March. The year step below does the same, taking 29 February 2020 to 1
        // March 2021.
        EXPECT_EQ(R("date_inc_month", {TV::Real(Utc(2021, 1, 31)), TV::Real(1)}), Utc(2021, 3, 3));
        EXPECT_EQ(R("date_inc_day", {TV::Real(Utc(2020, 3, 1)), TV::Real(-1)}), Utc(2020, 2, 29));
        EXPECT_EQ(R("date_inc_year", {TV::Real(Utc(2020, 2, 29)), TV::Real(1)}), Utc(2021, 3, 1));
        EXPECT_EQ(R("date_inc_week", {TV::Real(Utc(2020, 12, 28)), TV::Real(1)}), Utc(2021, 1, 4));
        EXPECT_EQ(R("date_inc_hour", {TV::Real(Utc(2020, 1, 1)), TV::Real(25)}), Utc(2020, 1, 2, 1));
        EXPECT_EQ(R("date_inc_second", {TV::Real(Utc(2020, 1, 1)), TV::Real(-1)}), Utc(2019, 12, 31, 23, 59, 59));
    }
    // Shifts that leave the range, and values that have no instant, give -1.
    const double edge = Utc(3000, 12, 31);
    // The edge is midnight on 31 December 3000, so one more day gives 1 January 3001, just past
    // the last instant. The result -1 cannot be mistaken for a date, as valid values lie near
    // 25569 or above.
    EXPECT_EQ(R("date_inc_day", {TV::Real(edge), TV::Real(1)}), -1);
    EXPECT_EQ(R("date_inc_year", {TV::Real(Utc(1970, 1, 1)), TV::Real(-1)}), -1);
    EXPECT_EQ(R("date_inc_year", {TV::Real(Utc(2020, 1, 1)), TV::Real(2147483647.0)}), -1) << "a field past int";
    for (double value : {kNaN, kInfinity, -kInfinity, 1e300})
        EXPECT_EQ(R("date_inc_minute", {TV::Real(value), TV::Real(1)}), -1) << value;
}

TEST_F(DateBuiltins, YearRelativeGetters)
{
    Date_SetUseLocalTime(false);
    // Day of year counts from 1, but hours, minutes and seconds of the year count from 0: 00:01 on
    // 2 January is minute 1440 + 1. The week is the one-based day divided by 7 and cut: day 6
    // gives 0, day 7 gives 1, day 365 gives 52. Weekday 0 is Sunday.
    struct Case {
        const char* name;
        double value;
        double expected;
    } cases[] = {
        {"date_get_day_of_year", Utc(2021, 1, 1), 1},
        {"date_get_day_of_year", Utc(2021, 12, 31, 23), 365},
        {"date_get_day_of_year", Utc(2020, 12, 31), 366},
        {"date_get_hour_of_year", Utc(2021, 1, 1, 5, 30), 5},
        {"date_get_minute_of_year", Utc(2021, 1, 2, 0, 1), 1441},
        {"date_get_second_of_year", Utc(2021, 1, 1, 0, 1, 2), 62},
        {"date_get_week", Utc(2021, 1, 6), 0},
        {"date_get_week", Utc(2021, 1, 7), 1},
        {"date_get_week", Utc(2021, 12, 31), 52},
        {"date_get_weekday", Utc(2021, 1, 3), 0},
        {"date_get_year", Utc(2021, 6, 1), 2021},
        {"date_get_second", Utc(2021, 6, 1, 1, 2, 3), 3},
        {"date_days_in_month", Utc(2020, 2, 10), 29},
        {"date_days_in_month", Utc(2021, 2, 10), 28},
        {"date_days_in_year", Utc(2000, 5, 5), 366},
        {"date_days_in_year", Utc(2100, 5, 5), 365},
        {"date_leap_year", Utc(2000, 5, 5), 1},
        {"date_leap_year", Utc(2100, 5, 5), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(R(c.name, {TV::Real(c.value)}), c.expected) << c.value;
    }
}

// A value that names no instant reads as each getter's failure result: NaN, infinities, reals
// far beyond the range, instants before 1970 and after 3000. The values within 8.64 seconds of
// 25569 are ordinary instants of 1 January 1970 (they once read as d x 86400 seconds).
TEST_F(DateBuiltins, ValuesWithoutAnInstantGiveTheFailureResults)
{
    Date_SetUseLocalTime(false);
    // 25568.99 is 864 seconds before 1970, and the last value is midnight on 1 January 3001, one
    // second past the range.
    for (double value : {kNaN, kInfinity, -kInfinity, 1e300, -1e300, 25568.99, Utc(3000, 12, 31) + 1.0}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(R("date_get_year", {TV::Real(value)}), -1);
        EXPECT_EQ(R("date_get_week", {TV::Real(value)}), -1);
        EXPECT_EQ(R("date_get_day_of_year", {TV::Real(value)}), 0);
        EXPECT_EQ(R("date_days_in_month", {TV::Real(value)}), 0);
        // The failure results 365 here and 0 for the leap year are also ordinary answers, so a
        // caller cannot detect a bad value from these two getters; the year and week give -1
        // instead.
        EXPECT_EQ(R("date_days_in_year", {TV::Real(value)}), 365);
        EXPECT_EQ(R("date_leap_year", {TV::Real(value)}), 0);
        EXPECT_EQ(R("date_is_today", {TV::Real(value)}), 0);
        EXPECT_EQ(Text(Call("date_date_string", {TV::Real(value)})), "invalid time");
    }
    // The seconds are cut, not rounded: 0.00005 of a day is 4.32 s and gives 4, and just under
    // 8.64 s gives 8. 25568.99999 is 0.864 s before the epoch and cuts towards zero, so it still
    // counts as second 0 of 1970.
    struct Near {
        double value;
        double second;
    } nearEpoch[] = {{25569.00005, 4}, {25569.0, 0}, {25569.0 + 0.0001 - 1e-9, 8}, {25568.99999, 0}};
    for (const Near& n : nearEpoch) {
        SCOPED_TRACE(n.value);
        EXPECT_EQ(R("date_get_year", {TV::Real(n.value)}), 1970);
        EXPECT_EQ(R("date_get_second", {TV::Real(n.value)}), n.second);
    }
}

TEST_F(DateBuiltins, SpansComparisonsAndParts)
{
    EXPECT_EQ(R("date_day_span", {TV::Real(45000.25), TV::Real(45000.75)}), 0.5);
    // A year is 365.25 days and a month a twelfth of that, 30.4375 days. The division may round,
    // hence the tolerant comparison.
    EXPECT_DOUBLE_EQ(R("date_year_span", {TV::Real(45000), TV::Real(45000 + 365.25)}), 1.0);
    EXPECT_DOUBLE_EQ(R("date_month_span", {TV::Real(45000), TV::Real(45000 + 365.25)}), 12.0);
    // The first argument is the later one and the span is still positive.
    EXPECT_EQ(R("date_hour_span", {TV::Real(2), TV::Real(1)}), 24);
    EXPECT_EQ(R("date_second_span", {TV::Real(1), TV::Real(1.5)}), 43200);
    EXPECT_EQ(R("date_week_span", {TV::Real(0), TV::Real(14)}), 2);
    // The result is the sign of the first value against the second. NaN gives -1 on either side,
    // even against itself, so it is never reported as equal. The date comparison ignores the
    // fraction, and the time comparison keeps its sign: -0.5 sorts below 0.25.
    struct Case {
        const char* name;
        double a, b, expected;
    } cases[] = {{"date_compare_date", 45000.9, 45000.1, 0}, {"date_compare_time", 45000.9, 45000.1, 1},
                 {"date_compare_datetime", 1, 2, -1},        {"date_compare_datetime", 2, 2, 0},
                 {"date_compare_datetime", kNaN, 2, -1},     {"date_compare_datetime", 2, kNaN, -1},
                 {"date_compare_date", 1e300, 1e301, 0},     {"date_compare_time", -0.5, 0.25, -1},
                 {"date_compare_date", kNaN, kNaN, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << "(" << c.a << ", " << c.b << ")");
        EXPECT_EQ(R(c.name, {TV::Real(c.a), TV::Real(c.b)}), c.expected);
    }
    // The split cuts towards zero, so -3.75 gives -3 and -0.75, which add up to the original;
    // rounding down would give -4 and 0.25.
    EXPECT_EQ(R("date_date_of", {TV::Real(-3.75)}), -3);
    EXPECT_EQ(R("date_date_of", {TV::Real(1e300)}), 2147483647.0) << "held to the 32-bit range";
    EXPECT_EQ(R("date_time_of", {TV::Real(-3.75)}), -0.75);
}

TEST_F(DateBuiltins, TimezoneSettingAndTheCurrentInstant)
{
    // Relies on the reset in SetUp, which leaves the local setting on. Zero means local, and any
    // other number set, such as 5, reads back as 1.
    EXPECT_EQ(R("date_get_timezone", {}), 0);
    EXPECT_EQ(R("date_set_timezone", {TV::Real(5)}), 0);
    EXPECT_EQ(R("date_get_timezone", {}), 1);
    EXPECT_FALSE(Date_UseLocalTime());
    R("date_set_timezone", {TV::Real(0)});
    EXPECT_TRUE(Date_UseLocalTime());

    const double now = R("date_current_datetime", {});
    // Two seconds, written as a part of a day, allow for the clock moving on between the two
    // reads.
    EXPECT_NEAR(now, DateValue_FromTime(int64_t(std::time(nullptr))), 2.0 / 86400);
    EXPECT_EQ(R("date_is_today", {TV::Real(now)}), 1);
    EXPECT_EQ(R("date_is_today", {TV::Real(now - 366)}), 0);

    // The current_* variables read their fields per the setting.
    UseZone(kAhead);
    for (bool local : {true, false}) {
        SCOPED_TRACE(local);
        Date_SetUseLocalTime(local);
        std::tm fields{};
        std::tm expected{};
        // GetCurrentTm reads the clock itself, so its fields can be compared with those of the
        // earlier reading only if the clock shows the same second before and after. Otherwise the
        // round is repeated.
        for (;;) {
            const std::time_t before = std::time(nullptr);
            fields = GetCurrentTm();
            if (std::time(nullptr) != before) continue; // a second boundary fell between the reads
            if (local) {
                localtime_r(&before, &expected);
            } else {
                gmtime_r(&before, &expected);
            }
            break;
        }
        // The zone is nine hours ahead, so the local and UTC hours differ at any time of day and
        // the wrong setting would show here.
        EXPECT_EQ(fields.tm_hour, expected.tm_hour);
        EXPECT_EQ(fields.tm_mday, expected.tm_mday);
    }
}

TEST_F(DateBuiltins, TextsUseTheUserLocaleAndLeaveTheProcessLocaleAlone)
{
    Date_SetUseLocalTime(false);
    // A null locale only asks for the current name. It is copied because later setlocale calls may
    // overwrite the returned text.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const double value = Utc(2020, 1, 1, 13, 14, 15);
    for (const char* name : {"date_datetime_string", "date_date_string", "date_time_string"}) {
        SCOPED_TRACE(name);
        const std::string text = Text(Call(name, {TV::Real(value)}));
        // The exact text depends on the locale of the user running the test, so only its presence
        // and the absence of the failure text are checked.
        EXPECT_FALSE(text.empty());
        EXPECT_NE(text, "invalid time");
        EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
    }
    // A zeroed std::tm has year field 0, which counts from 1900.
    EXPECT_EQ(Date_Format(std::tm{}, "%Y"), "1900") << "the formatter itself";
}

} // namespace
