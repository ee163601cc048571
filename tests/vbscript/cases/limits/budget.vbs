' One budget of steps and time covers everything a call starts: code run
' by Eval, Execute and ExecuteGlobal, and the work inside built-ins. A step
' that does much work uses up the budget as fast as a loop doing it would.
' engine: maxTime=200 maxSteps=1000000000000000
h = String(16000000, "a") : Do : x = StrComp(h, h & "", 1) : Loop   ' expect error 9001: more than 200 milliseconds
'---
' engine: maxSteps=10000
Execute "For i = 1 To 6000 : Next"
ExecuteGlobal "For j = 1 To 6000 : Next"            ' expect error 9001: more than 10000 steps
'---
' engine: maxSteps=10000
' The second call runs out inside Spin, where the error is reported.
Function Spin(n) : For k = 1 To n : Next : Spin = n : End Function   ' expect error 9001: more than 10000 steps
x = Eval("Spin(6000)") + Eval("Eval(""Spin(6000)"")")
'---
' engine: maxTime=200
On Error Resume Next
Do : Execute "Do : Loop" : Loop                     ' expect error 9001
'---
' engine: maxTime=300
' One call over a big array stops at the limit too.
h = String(1000000, "a")
ReDim many(100000)
For i = 0 To 100000 : many(i) = h : Next
x = Filter(many, h & "b")                           ' expect error 9001
'---
' engine: maxTime=1000
' Searches take linear time whatever the texts hold.
h = String(800000, "a") : n = String(400000, "a") & "b"
Echo InStr(h, n), InStr(1, h, n, 1), InStrRev(h, n), InStrRev(h, n, -1, 1)   ' expect: 0 0 0 0
Echo Len(Replace(h, n, "x")), UBound(Split(h, n)), UBound(Filter(Array(h), n))   ' expect: 800000 0 -1
n = "b" & String(400000, "a")
Echo InStr(h, n), InStrRev(h, n), Len(Replace(h, n, "x", 1, -1, 1))   ' expect: 0 0 800000
Echo InStr(h & n, n), InStrRev(n & h, n, -1, 1)     ' expect: 800001 1
