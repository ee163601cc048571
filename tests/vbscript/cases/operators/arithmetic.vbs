' + - * / \ Mod ^ and negation: values and result types.
Function T(v) : T = TypeName(v) & " " & v : End Function
Echo -3 ^ 2, -2 ^ 2, 2 ^ 3 ^ 2, 2 ^ -1          ' expect: 9 4 64 0.5
Echo 5 \ 4 / 2, 12 / 3 \ 2, 7 Mod 4 + 2          ' expect: 2 2 5
Echo 1 + 2 * 3 - 4 / 2                          ' expect: 5
Echo T(32767 + 1), T(200 * 200), T(-32768 - 1)  ' expect: Long 32768 Long 40000 Long -32769
Echo T(2147483647 + 1), T(65536 * 65536)        ' expect: Double 2147483648 Double 4294967296
Echo T(1 + 1), T(True + True), T(Empty + Empty) ' expect: Integer 2 Integer -2 Integer 0
Echo T(CByte(255) + CByte(255)), T(CByte(2) * CByte(3))   ' expect: Integer 510 Byte 6
Echo T(CSng(1.5) + 1), T(CSng(1.5) + 100000)    ' expect: Single 2.5 Double 100001.5
Echo T("1" + 2), T("3" * "4"), T("a" + "b"), T("a" + Empty)   ' expect: Double 3 Double 12 String ab String a
Echo T(1 + 0.5), T(CCur(1.5) + 1), T(CCur(2.5) * 2)   ' expect: Double 1.5 Currency 2.5 Currency 5
Echo T(#1/1/2000# + 1), T(#1/2/2000# - #1/1/2000#)    ' expect: Date 1/2/2000 Double 1
Echo #12/31/9999# + 0.5, -#1/1/2000#, #1/1/100# - 0.5 ' expect: 12/31/9999 12:00:00 PM 12/28/1799 1/1/100 12:00:00 PM
Echo T(10 / 4), T(10 / 5), T(CSng(1) / 2), T(CCur(3) / 2)   ' expect: Double 2.5 Double 2 Single 0.5 Double 1.5
Echo 4.6 \ 1.5, 4.6 \ 1.49, 11.6 Mod 5.5, 19 Mod 6.7, 7.5 \ 2   ' expect: 2 5 0 5 4
Echo -7 \ 2, -7 Mod 3, 7 Mod -3                 ' expect: -3 -1 1
Echo T(7 \ 2), T(7.5 \ 2), T(True \ 1), T(CByte(7) Mod CByte(4))   ' expect: Integer 3 Long 4 Integer -1 Byte 3
Echo T(2 ^ 2), 0 ^ 0, 5 ^ Empty, True ^ 3       ' expect: Double 4 1 1 -1
Echo T(-Empty), -(-1), T(-True), T(-(-32768))   ' expect: Integer 0 1 Integer 1 Long 32768
Echo +"true", T(+"1")                           ' expect: true String 1
Echo 0.1 + 0.2, 1 / 3, 9.2 * 100                ' expect: 0.3 0.333333333333333 920
Echo IsNull(Null + 1), IsNull("a" + Null), IsNull(Null / 0), IsNull(Null \ 0), IsNull(-Null), IsNull(Null ^ 2)   ' expect: True True True True True True
'---
x = 1 / 0                                       ' expect error 11
'---
x = 0 / 0                                       ' expect error 6
'---
x = 5 \ 0                                       ' expect error 11
'---
x = 5 Mod 0.4                                   ' expect error 11
'---
x = 5 Mod Empty                                 ' expect error 11
'---
x = "a" + 1                                     ' expect error 13
'---
x = "a" * 2                                     ' expect error 13
'---
x = Array(1) + 1                                ' expect error 13
'---
x = 1E308 * 10                                  ' expect error 6
'---
x = #12/31/9999# + 1                            ' expect error 6
'---
x = #1/1/2000# - 1E7                            ' expect error 6
'---
x = 3000000000 \ 1                              ' expect error 6
'---
x = (-8) ^ 0.5                                  ' expect error 5
