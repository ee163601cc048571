// Date, time and formatting built-ins.
#include <cmath>

#include "test_builtins_fixture.h"

using namespace vbs;
using namespace vbs::testing;

using DateBuiltins = BuiltinTest;

namespace {
// A Date of a calendar date and time.
Value at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return Dt(secondsToDate(daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s));
}
} // namespace

TEST_F(DateBuiltins, PartsOfADate)
{
    const Value d = at(2000, 1, 2, 13, 45, 30);
    check({
        {"Year", {I(2)}, "Integer 1900"},
        {"Hour", {D(2.75)}, "Integer 18"},
        {"Year", {d}, "Integer 2000"},
        {"Month", {d}, "Integer 1"},
        {"Day", {d}, "Integer 2"},
        {"Hour", {d}, "Integer 13"},
        {"Minute", {d}, "Integer 45"},
        {"Second", {d}, "Integer 30"},
        {"Year", {S("1/2/2000")}, "Integer 2000"},
        {"Minute", {S("13:45")}, "Integer 45"},
        {"Year", {Null}, "Null"},
        {"Year", {S("x")}, "error 13"},
        {"Day", {D(-1.25)}, "Integer 29"},
        {"Hour", {D(-1.25)}, "Integer 6"},
        {"Weekday", {at(2000, 1, 1)}, "Integer 7"},
        {"Weekday", {at(2000, 1, 2)}, "Integer 1"},
        {"Weekday", {at(2000, 1, 1), I(2)}, "Integer 6"},
        {"Weekday", {at(2000, 1, 1), I(7)}, "Integer 1"},
        {"Weekday", {at(2000, 1, 1), I(0)}, "Integer 7"},
        {"Weekday", {at(2000, 1, 1), I(8)}, "error 5"},
        {"Weekday", {D(-1)}, "Integer 6"},
        {"Weekday", {Null}, "Null"},
    });
}

TEST_F(DateBuiltins, SerialsRollOver)
{
    check({
        {"DateSerial", {I(2000), I(14), I(2)}, "Date 2/2/2001"},
        {"DateSerial", {I(2000), I(3), I(0)}, "Date 2/29/2000"},
        {"DateSerial", {I(2000), I(1), I(-1)}, "Date 12/30/1999"},
        {"DateSerial", {I(2000), I(-1), I(1)}, "Date 11/1/1999"},
        {"DateSerial", {I(0), I(1), I(1)}, "Date 1/1/2000"},
        {"DateSerial", {I(50), I(1), I(1)}, "Date 1/1/1950"},
        {"DateSerial", {I(99), I(1), I(1)}, "Date 1/1/1999"},
        {"DateSerial", {I(100), I(1), I(1)}, "Date 1/1/100"},
        {"DateSerial", {I(10000), I(1), I(1)}, "error 5"},
        {"DateSerial", {I(9999), I(13), I(1)}, "error 5"},
        {"DateSerial", {Null, I(1), I(1)}, "error 94"},
        {"DateSerial", {S("2000"), D(1.5), I(1)}, "Date 2/1/2000"},
        {"TimeSerial", {I(25), I(2), I(1)}, "Date 12/31/1899 1:02:01 AM"},
        {"TimeSerial", {I(13), I(30), I(0)}, "Date 1:30:00 PM"},
        {"TimeSerial", {I(0), I(90), I(0)}, "Date 1:30:00 AM"},
        {"TimeSerial", {I(0), I(0), I(0)}, "Date 12:00:00 AM"},
        {"TimeSerial", {I(1), Null, I(0)}, "error 94"},
        {"DateValue", {S("1/2/2000 1:30 PM")}, "Date 1/2/2000"},
        {"DateValue", {at(2000, 1, 2, 12)}, "Date 1/2/2000"},
        {"DateValue", {D(-1.25)}, "Date 12/29/1899"},
        {"TimeValue", {S("1/2/2000 1:30 PM")}, "Date 1:30:00 PM"},
        {"TimeValue", {S("13:30:15")}, "Date 1:30:15 PM"},
        {"DateValue", {Null}, "Null"},
        {"DateValue", {S("noon")}, "error 13"},
    });
}

TEST_F(DateBuiltins, DateAddClampsMonthEnds)
{
    check({
        {"DateAdd", {S("m"), I(1), at(2010, 1, 31)}, "Date 2/28/2010"},
        {"DateAdd", {S("m"), I(1), at(2000, 1, 31)}, "Date 2/29/2000"},
        {"DateAdd", {S("yyyy"), I(1), at(2000, 2, 29)}, "Date 2/28/2001"},
        {"DateAdd", {S("q"), I(-1), at(2000, 5, 31)}, "Date 2/29/2000"},
        {"DateAdd", {S("m"), I(-13), at(2000, 1, 15, 6)}, "Date 12/15/1998 6:00:00 AM"},
        {"DateAdd", {S("d"), I(1), at(1999, 12, 31)}, "Date 1/1/2000"},
        {"DateAdd", {S("D"), I(1), S("1/1/2000")}, "Date 1/2/2000"},
        {"DateAdd", {S("y"), I(2), at(2000, 1, 1)}, "Date 1/3/2000"},
        {"DateAdd", {S("w"), I(2), at(2000, 1, 1)}, "Date 1/3/2000"},
        {"DateAdd", {S("ww"), I(2), at(2000, 1, 1)}, "Date 1/15/2000"},
        {"DateAdd", {S("h"), I(25), at(2000, 1, 1)}, "Date 1/2/2000 1:00:00 AM"},
        {"DateAdd", {S("n"), I(-1), at(2000, 1, 1)}, "Date 12/31/1999 11:59:00 PM"},
        {"DateAdd", {S("s"), I(30), at(2000, 1, 1)}, "Date 1/1/2000 12:00:30 AM"},
        {"DateAdd", {S("h"), I(1), D(-1.25)}, "Date 12/29/1899 7:00:00 AM"},
        {"DateAdd", {S("h"), I(18), D(-1.25)}, "Date 12:00:00 AM"},
        {"DateAdd", {S("x"), I(1), at(2000, 1, 1)}, "error 5"},
        {"DateAdd", {S("d"), I(1), Null}, "Null"},
        {"DateAdd", {S("d"), Null, at(2000, 1, 1)}, "error 94"},
        {"DateAdd", {S("yyyy"), I(8000), at(2000, 1, 1)}, "error 5"},
        {"DateAdd", {S("d"), L(3000000), at(2000, 1, 1)}, "error 5"},
    });
}

TEST_F(DateBuiltins, DateDiffCountsBoundaries)
{
    check({
        {"DateDiff", {S("yyyy"), at(1999, 12, 31), at(2000, 1, 1)}, "Long 1"},
        {"DateDiff", {S("yyyy"), at(2000, 1, 1), at(2000, 12, 31)}, "Long 0"},
        {"DateDiff", {S("d"), at(2000, 1, 2), at(2000, 1, 1)}, "Long -1"},
        {"DateDiff", {S("d"), at(2000, 1, 1, 23), at(2000, 1, 2, 1)}, "Long 1"},
        {"DateDiff", {S("m"), at(2000, 1, 31), at(2000, 2, 1)}, "Long 1"},
        {"DateDiff", {S("q"), at(2000, 3, 31), at(2000, 4, 1)}, "Long 1"},
        {"DateDiff", {S("h"), at(2000, 1, 1, 23, 59), at(2000, 1, 2, 0, 1)}, "Long 1"},
        {"DateDiff", {S("n"), at(2000, 1, 1, 23, 59), at(2000, 1, 2, 0, 1)}, "Long 2"},
        {"DateDiff", {S("s"), at(2000, 1, 1, 23, 59), at(2000, 1, 2, 0, 1)}, "Long 120"},
        {"DateDiff", {S("w"), at(2000, 1, 1), at(2000, 1, 14)}, "Long 1"},
        {"DateDiff", {S("w"), at(2000, 1, 14), at(2000, 1, 1)}, "Long -1"},
        {"DateDiff", {S("ww"), at(2000, 1, 1), at(2000, 1, 2)}, "Long 1"},
        {"DateDiff", {S("ww"), at(2000, 1, 1), at(2000, 1, 2), I(2)}, "Long 0"},
        {"DateDiff", {S("h"), D(-1.25), D(0)}, "Long 18"},
        {"DateDiff", {S("s"), D(kMinDate), D(kMaxDate)}, "error 6"},
        {"DateDiff", {S("d"), Null, at(2000, 1, 1)}, "Null"},
        {"DateDiff", {S("z"), at(2000, 1, 1), at(2000, 1, 1)}, "error 5"},
    });
}

TEST_F(DateBuiltins, DatePartAndWeeks)
{
    check({
        {"DatePart", {S("yyyy"), at(2000, 5, 15)}, "Integer 2000"},
        {"DatePart", {S("q"), at(2000, 5, 15)}, "Integer 2"},
        {"DatePart", {S("m"), at(2000, 5, 15)}, "Integer 5"},
        {"DatePart", {S("y"), at(2000, 2, 1)}, "Integer 32"},
        {"DatePart", {S("d"), at(2000, 5, 15)}, "Integer 15"},
        {"DatePart", {S("w"), at(2000, 1, 1)}, "Integer 7"},
        {"DatePart", {S("w"), at(2000, 1, 1), I(2)}, "Integer 6"},
        {"DatePart", {S("ww"), at(2000, 1, 1)}, "Integer 1"},
        {"DatePart", {S("ww"), at(2000, 1, 2)}, "Integer 2"},
        {"DatePart", {S("ww"), at(2000, 12, 31)}, "Integer 54"},
        // Week 1 holds four days of the year: Jan 1 2000 is in week 52 of 1999.
        {"DatePart", {S("ww"), at(2000, 1, 1), I(2), I(2)}, "Integer 52"},
        {"DatePart", {S("ww"), at(2000, 1, 3), I(2), I(2)}, "Integer 1"},
        // ... and there is no rolling forward into week 1 of the next year.
        {"DatePart", {S("ww"), at(2007, 12, 31), I(2), I(2)}, "Integer 53"},
        {"DatePart", {S("ww"), at(2000, 1, 8), I(1), I(3)}, "Integer 1"},
        {"DatePart", {S("ww"), at(2000, 1, 1), I(1), I(3)}, "Integer 52"},
        {"DatePart", {S("h"), at(2000, 1, 1, 13, 45, 30)}, "Integer 13"},
        {"DatePart", {S("n"), at(2000, 1, 1, 13, 45, 30)}, "Integer 45"},
        {"DatePart", {S("s"), at(2000, 1, 1, 13, 45, 30)}, "Integer 30"},
        {"DatePart", {S("ww"), at(2000, 1, 1), I(1), I(4)}, "error 5"},
        {"DatePart", {S("x"), at(2000, 1, 1)}, "error 5"},
        {"DatePart", {S("d"), Null}, "Null"},
    });
}

TEST_F(DateBuiltins, NamesAndFormats)
{
    const Value d = at(2000, 1, 2, 13, 30);
    check({
        {"WeekdayName", {I(1)}, "\"Sunday\""},
        {"WeekdayName", {I(1), B(true)}, "\"Sun\""},
        {"WeekdayName", {I(1), B(false), I(2)}, "\"Monday\""},
        {"WeekdayName", {I(7), Missing, I(2)}, "\"Sunday\""},
        {"WeekdayName", {I(8)}, "error 5"},
        {"WeekdayName", {I(0)}, "error 5"},
        {"MonthName", {I(12)}, "\"December\""},
        {"MonthName", {I(12), B(true)}, "\"Dec\""},
        {"MonthName", {I(13)}, "error 5"},
        {"MonthName", {Null}, "error 94"},
        {"FormatDateTime", {d}, "\"1/2/2000 1:30:00 PM\""},
        {"FormatDateTime", {d, I(1)}, "\"Sunday, January 2, 2000\""},
        {"FormatDateTime", {d, I(2)}, "\"1/2/2000\""},
        {"FormatDateTime", {d, I(3)}, "\"1:30:00 PM\""},
        {"FormatDateTime", {d, I(4)}, "\"13:30\""},
        {"FormatDateTime", {at(2000, 1, 2), I(3)}, "\"12:00:00 AM\""},
        {"FormatDateTime", {S("1/2/2000"), I(4)}, "\"00:00\""},
        {"FormatDateTime", {d, I(5)}, "error 5"},
        {"FormatDateTime", {Null}, "error 13"},
    });
}

TEST_F(DateBuiltins, ClockFunctionsAgree)
{
    const Value now = call("Now"), today = call("Date"), time = call("Time"), timer = call("Timer");
    EXPECT_EQ(now.type(), Type::Date);
    EXPECT_EQ(today.type(), Type::Date);
    EXPECT_EQ(time.type(), Type::Date);
    EXPECT_EQ(timer.type(), Type::Single);
    EXPECT_EQ(today.asDouble(), std::floor(today.asDouble()));
    EXPECT_GE(time.asDouble(), 0);
    EXPECT_LT(time.asDouble(), 1);
    EXPECT_GT(today.asDouble(), dateSerial(2020, 1, 1));
    // Allow for a tick between the calls, and for midnight.
    const double drift = std::fabs(now.asDouble() - today.asDouble() - time.asDouble()) * 86400;
    EXPECT_TRUE(drift < 3 || drift > 86397) << drift;
    const double timerDrift = std::fabs(timer.asDouble() - time.asDouble() * 86400);
    EXPECT_TRUE(timerDrift < 3 || timerDrift > 86397) << timerDrift;
}

using FormatBuiltins = BuiltinTest;

TEST_F(FormatBuiltins, NumbersRoundHalfAwayAndGroup)
{
    check({
        {"FormatNumber", {D(2.5), I(0)}, "\"3\""},
        {"FormatNumber", {D(-2.5), I(0)}, "\"-3\""},
        {"FormatNumber", {D(1234.5)}, "\"1,234.50\""},
        {"FormatNumber", {D(-1234.5)}, "\"-1,234.50\""},
        {"FormatNumber", {D(1234567.891), I(2)}, "\"1,234,567.89\""},
        {"FormatNumber", {D(2.675), I(2)}, "\"2.68\""},
        {"FormatNumber", {D(999.995), I(2)}, "\"1,000.00\""},
        {"FormatNumber", {D(0.5), I(2), I(0)}, "\".50\""},
        {"FormatNumber", {D(0.5), I(2), I(-1)}, "\"0.50\""},
        {"FormatNumber", {D(-0.5), I(2), I(-1), I(-1)}, "\"(0.50)\""},
        {"FormatNumber", {L(1234567), I(0), Missing, Missing, I(0)}, "\"1234567\""},
        {"FormatNumber", {D(1234.5), I(-1)}, "\"1,234.50\""},
        {"FormatNumber", {D(-0.001), I(2)}, "\"0.00\""},
        {"FormatNumber", {D(0.000001), I(2)}, "\"0.00\""},
        {"FormatNumber", {D(0.4), I(0)}, "\"0\""},
        {"FormatNumber", {D(1e20), I(0)}, "\"100,000,000,000,000,000,000\""},
        {"FormatNumber", {S("1000")}, "\"1,000.00\""},
        {"FormatNumber", {Cur(12345), I(3)}, "\"1.235\""},
        {"FormatNumber", {Empty}, "\"0.00\""},
        {"FormatNumber", {Null}, "error 13"},
        {"FormatNumber", {S("abc")}, "error 13"},
        {"FormatNumber", {I(1), Null}, "error 94"},
        {"FormatNumber", {I(1), I(-3)}, "error 5"},
        {"FormatCurrency", {D(1234.5)}, "\"$1,234.50\""},
        {"FormatCurrency", {D(-1234.5)}, "\"($1,234.50)\""},
        {"FormatCurrency", {I(-1), I(2), I(-1), I(0)}, "\"-$1.00\""},
        {"FormatCurrency", {D(0.5), I(0)}, "\"$1\""},
        {"FormatPercent", {D(0.5)}, "\"50.00%\""},
        {"FormatPercent", {D(0.12345), I(1)}, "\"12.3%\""},
        {"FormatPercent", {D(-0.5)}, "\"-50.00%\""},
        {"FormatPercent", {I(20), I(0)}, "\"2,000%\""},
    });
}
