' Dim, ReDim [Preserve], Erase; arrays are values.
Dim a(3), m(2, 3), d()
Echo UBound(a), LBound(a), UBound(m, 1), UBound(m, 2), IsArray(d)   ' expect: 3 0 2 3 True
a(0) = "x" : m(2, 3) = "corner"
Echo a(0), m(2, 3), IsEmpty(a(1))                   ' expect: x corner True
ReDim d(2) : d(2) = "kept"
ReDim Preserve d(4)
Echo UBound(d), d(2), IsEmpty(d(4))                 ' expect: 4 kept True
ReDim Preserve d(1)
Echo UBound(d)                                      ' expect: 1
ReDim d(2)
Echo IsEmpty(d(0))                                  ' expect: True
ReDim d(-1)
Echo UBound(d)                                      ' expect: -1
ReDim g(1, 1) : g(1, 1) = "grid"
ReDim Preserve g(1, 3)
Echo g(1, 1), UBound(g, 2)                          ' expect: grid 3
ReDim undeclared(2)
Echo UBound(undeclared)                             ' expect: 2
x = Array(1, 2, 3) : y = x : x(1) = "changed"
Echo y(1), x(1)                                     ' expect: 2 changed
Sub Change(arr) : arr(0) = "by ref" : End Sub
Change x : Echo x(0)                                ' expect: by ref
Sub ChangeCopy(ByVal arr) : arr(0) = "by val" : End Sub
ChangeCopy x : Echo x(0)                            ' expect: by ref
nested = Array(Array(1, 2), Array(3, 4))
Echo nested(1)(0)                                   ' expect: 3
nested(1)(0) = 30
Echo nested(1)(0)                                   ' expect: 30
For i = 0 To 3 : a(i) = i * i : Next
Erase a
Echo UBound(a), IsEmpty(a(3))                       ' expect: 3 True
Erase d
Echo IsArray(d)                                     ' expect: True
Function MakeArray(n) : Dim r() : ReDim r(n) : MakeArray = r : End Function
Echo UBound(MakeArray(5))                           ' expect: 5
Echo a(1.5), UBound(Array(, ))                      ' expect:  1
e = Array()
Echo UBound(e)                                      ' expect: -1
'---
Dim a(2)
x = a(3)                                            ' expect error 9
'---
Dim a(2)
ReDim a(5)                                          ' expect error 10
'---
d = Array(1)
ReDim Preserve d(1, 1)                              ' expect error 9
'---
Dim m(1, 1)
x = m(1)                                            ' expect error 9
'---
x = 5
y = x(0)                                            ' expect error 13
'---
Erase notAnArray                                    ' expect error 13
'---
Dim d()
x = d(0)                                            ' expect error 9
'---
a = Array(1)
x = a(Null)                                         ' expect error 94
