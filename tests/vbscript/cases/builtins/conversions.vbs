' Conversion functions and CStr's number forms through the engine.
Echo CInt(2.5), CInt(3.5), CInt(-36.5), CLng("1,000")   ' expect: 2 4 -36 1000
Echo CByte(True), CBool("#FALSE#"), CBool("0.1")        ' expect: 255 False True
Echo TypeName(CSng(1)), TypeName(CCur(1)), TypeName(CDate(1)) ' expect: Single Currency Date
Echo CStr(0.1 + 0.2), CStr(1 / 3)                        ' expect: 0.3 0.333333333333333
Echo 1E15, 1.2E15, 999999999999999                       ' expect: 1E+15 1.2E+15 999999999999999
Echo 5.6789E-11, 5.6789E-12                              ' expect: 0.000000000056789 5.6789E-12
Echo CSng(3.14159265), CSng(1E8), 9.2 * 100              ' expect: 3.141593 1E+08 920
Echo CSng("0.01") + 0.01                                 ' expect: 1.99999997764826E-02
Echo CCur(1.5), CCur("0.0001"), CCur("$1,234.5")         ' expect: 1.5 0.0001 1234.5
Echo CCur(0.00005), CCur("-0.00005"), CCur(922337203685477) ' expect: 0 0 922337203685477
Echo CDate("1/2/2000 1:30 PM"), CDate(0), CDate(366)     ' expect: 1/2/2000 1:30:00 PM 12:00:00 AM 12/31/1900
Echo CDbl("&H10"), CDbl("(5)"), CDbl(" 1e3 ")            ' expect: 16 -5 1000
Echo CDbl(#1/1/2000#)                                    ' expect: 36526

Class Num
    Public Default Property Get Value
        Value = 2.5
    End Property
End Class
Set n = New Num
Echo CInt(n), CStr(n)                                    ' expect: 2 2.5
'---
x = CInt(32767.5)    ' expect error 6
'---
x = CInt("")         ' expect error 13
'---
x = CDbl("TRUE")     ' expect error 13
'---
x = CLng("#TRUE#")   ' expect error 13
'---
x = CBool("yes")     ' expect error 13
'---
x = CStr(Null)       ' expect error 94
'---
x = CDate("")        ' expect error 13
'---
x = CInt("abc")      ' expect error 13: Type mismatch: 'CInt'
