' Number formatting in the en-US forms, whatever the machine's locale.
Echo FormatNumber(2.5, 0), FormatNumber(1234.5), FormatNumber(-1234.5) ' expect: 3 1,234.50 -1,234.50
Echo FormatNumber(0.5, 2, 0), FormatNumber(-0.5, 2, -1, -1)            ' expect: .50 (0.50)
Echo FormatNumber(1234567, 0, -1, 0, 0)                                ' expect: 1234567
Echo FormatCurrency(1234.5), FormatCurrency(-1234.5)                   ' expect: $1,234.50 ($1,234.50)
Echo FormatPercent(0.5), FormatPercent(0.12345, 1)                     ' expect: 50.00% 12.3%
'---
x = FormatNumber(Null)     ' expect error 13
'---
x = FormatNumber(1, Null)  ' expect error 94
