' Procedures: ByRef by default, ByVal, the parenthesis rules, the function
' name as its return variable, hoisting, recursion.
' The later Twice below wins: definitions are hoisted before anything runs.
Echo Twice(4)                               ' expect: 80
Function Twice(n) : Twice = n * 2 : End Function

Sub Bump(n) : n = n + 1 : End Sub
Sub BumpVal(ByVal n) : n = n + 1 : End Sub
a = 1
Bump a : Echo a                             ' expect: 2
Call Bump(a) : Echo a                       ' expect: 3
Bump (a) : Echo a                           ' expect: 3
Call Bump((a)) : Echo a                     ' expect: 3
BumpVal a : Echo a                          ' expect: 3
Bump a + 0 : Echo a                         ' expect: 3
Dim arr(2)
arr(1) = 10
Bump arr(1) : Echo arr(1)                   ' expect: 11
Bump 5                                      ' a literal passes a temporary
Function Add(x, y) : Add = x + y : End Function
Echo Add(2, 3), Add((2), 3)                 ' expect: 5 5
r = Add(1, 2) + Add(3, 4) : Echo r          ' expect: 10
Add 1, 2                                    ' a function called as a statement
Call Add(1, 2)

Sub Show(x, y) : Echo "[" & x & "|" & y & "]" : End Sub
Show 1 = 1, 2                               ' expect: [True|2]
Show (1) + 2, 3                             ' expect: [3|3]
Show "a", Add(1, 1)                         ' expect: [a|2]

Function Last() : Last = "last" : End Function
Echo Last, Last()                           ' expect: last last
Function SelfRead()
    SelfRead = 5
    SelfRead = SelfRead + 1
End Function
Echo SelfRead()                             ' expect: 6
Function Fact(n)
    If n <= 1 Then Fact = 1 Else Fact = n * Fact(n - 1)
End Function
Echo Fact(12)                               ' expect: 479001600
Function Nothing1() : End Function
Echo IsEmpty(Nothing1())                    ' expect: True
Function EarlyOut(n)
    EarlyOut = "start"
    If n > 0 Then Exit Function
    EarlyOut = "end"
End Function
Echo EarlyOut(1), EarlyOut(0)               ' expect: start end
Sub SubOut() : Echo "in" : Exit Sub : Echo "never" : End Sub
SubOut                                      ' expect: in
Function Pair() : Pair = Array("x", "y") : End Function
Echo Pair()(1), UBound(Pair)                ' expect: y 1

' Locals, globals and implicit variables.
g = "global"
Sub UsesGlobal() : Echo g : g = "changed" : End Sub
UsesGlobal                                  ' expect: global
Echo g                                      ' expect: changed
Sub ShadowsGlobal() : Dim g : g = "local" : Echo g : End Sub
ShadowsGlobal                               ' expect: local
Echo g                                      ' expect: changed
Sub MakesImplicit() : implicitLocal = 5 : End Sub
MakesImplicit
Echo IsEmpty(implicitLocal)                 ' expect: True
Const Limit = 10
Sub ParamShadowsConst(Limit) : Echo Limit : End Sub
ParamShadowsConst 3                         ' expect: 3
Sub DimAnywhere()
    x = 1
    Dim x
    Echo x
End Sub
DimAnywhere                                 ' expect: 1
Function Counter()
    Dim calls
    calls = calls + 1
    Counter = calls
End Function
Echo Counter(), Counter()                   ' expect: 1 1

' A later definition of the same name wins; a definition in a dead branch counts.
Function Twice(n) : Twice = n * 20 : End Function
Echo Twice(1)                               ' expect: 20
If False Then
    Function Hidden() : Hidden = "hoisted" : End Function
End If
Echo Hidden()                               ' expect: hoisted
'---
Sub Two(a, b) : End Sub
Two 1                                       ' expect error 450
'---
Function One(a) : One = a : End Function
x = One(1, 2)                               ' expect error 450: One
'---
x = NotDefined(1)                           ' expect error 13: NotDefined
'---
NotDefinedEither                            ' expect error 13
'---
Sub S(a, b) : End Sub
S(1, 2)                                     ' expect error 1044 at column 2
'---
' Script-level Public and Private are Dim; Public/Private Sub and Const work as well.
Public shared, other(2)
Private hidden
Public Const Greeting = "hi", Times = 3
Private Const Secret = -32768
shared = Greeting & Times : other(2) = TypeName(Secret)
Private Sub Helper() : hidden = "set" : End Sub
Public Function Api() : Helper : Api = hidden : End Function
Echo shared, other(2), Api()                ' expect: hi3 Long set
