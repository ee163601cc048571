' Date built-ins with date literals and en-US forms.
d = #1/2/2000 1:30:00 PM#
Echo d, Year(d), Month(d), Day(d), Hour(d), Minute(d)   ' expect: 1/2/2000 1:30:00 PM 2000 1 2 13 30
Echo Year(2), Hour(2.75), Weekday(#1/1/2000#)           ' expect: 1900 18 7
Echo DateSerial(2000, 14, 2), DateSerial(99, 1, 1)      ' expect: 2/2/2001 1/1/1999
Echo TimeSerial(25, 2, 1)                               ' expect: 12/31/1899 1:02:01 AM
Echo DateValue("1/2/2000 1:30 PM"), TimeValue("13:30")  ' expect: 1/2/2000 1:30:00 PM
Echo DateAdd("m", 1, #1/31/2010#), DateAdd("yyyy", 1, #2/29/2000#) ' expect: 2/28/2010 2/28/2001
Echo DateAdd("h", 25, #1/1/2000#)                       ' expect: 1/2/2000 1:00:00 AM
Echo DateDiff("yyyy", #12/31/1999#, #1/1/2000#), DateDiff("d", #1/2/2000#, #1/1/2000#) ' expect: 1 -1
Echo DatePart("q", #5/15/2000#), DatePart("y", #2/1/2000#) ' expect: 2 32
Echo WeekdayName(1), WeekdayName(1, True), MonthName(12), MonthName(12, True) ' expect: Sunday Sun December Dec
Echo FormatDateTime(d, vbLongDate)                      ' expect: Sunday, January 2, 2000
Echo FormatDateTime(d, vbShortDate), FormatDateTime(d, vbShortTime) ' expect: 1/2/2000 13:30
Echo IsDate("1/2/2000"), IsDate("4"), IsDate(4)         ' expect: True False False
Echo TypeName(Now), TypeName(Date), TypeName(Time), TypeName(Timer) ' expect: Date Date Date Single
'---
x = DateAdd("x", 1, #1/1/2000#)   ' expect error 5
'---
x = DateSerial(10000, 1, 1)       ' expect error 5
'---
x = Weekday(#1/1/2000#, 8)        ' expect error 5
