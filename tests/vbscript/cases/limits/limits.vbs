' Every run has a time and step budget, a recursion limit and size limits.
' Breaking one is an error, never a hang or a crash.
' engine: maxTime=100 maxSteps=1000000000000000
' The step budget is set out of reach: a fast machine would use up the
' default one before the time limit.
Do : Loop                                     ' expect error 9001: more than 100 milliseconds
'---
' engine: maxTime=100
' A handler cannot catch a broken time limit.
On Error Resume Next
Do
    x = x + 1
Loop
Echo "never"
' expect error 9001
'---
' engine: maxSteps=1000
For i = 1 To 100000 : Next                    ' expect error 9001: more than 1000 steps
'---
Function Down(n) : Down = Down(n + 1) : End Function   ' expect error 28
x = Down(1)
'---
' engine: maxDepth=20
Function Depth(n)
    If n = 0 Then Depth = 0 Else Depth = 1 + Depth(n - 1)
End Function
Echo Depth(15)                                ' expect: 15
On Error Resume Next
x = Depth(25)
Echo Err.Number                               ' expect: 28
'---
' Source nested deeper than the parser allows is a compile error, at any depth.
On Error Resume Next
Execute "x = " & String(100000, "(") & "1" & String(100000, ")")
Echo Err.Number                               ' expect: 28
Err.Clear
Execute "x = " & String(100000, "-") & "1"
Echo Err.Number                               ' expect: 28
Err.Clear
Execute "x = 1" & Replace(Space(100000), " ", "+1")
Echo Err.Number                               ' expect: 28
Err.Clear
Execute "x = a" & Replace(Space(100000), " ", ".b")
Echo Err.Number                               ' expect: 28
Err.Clear
s = ""
For i = 1 To 2000 : s = s & "If True Then" & vbCrLf : Next
Execute s
Echo Err.Number                               ' expect: 28
Err.Clear
Execute "x = " & String(400, "(") & "7" & String(400, ")")
Echo Err.Number, x                            ' expect: 0 7
'---
' engine: maxString=1000 maxArray=100
On Error Resume Next
s = String(600, "a")
t = s & s
Echo Err.Number, IsEmpty(t)                   ' expect: 14 True
Err.Clear
t = s + s
Echo Err.Number                               ' expect: 14
Err.Clear
ReDim a(200)
Echo Err.Number                               ' expect: 7
Err.Clear
ReDim b(10, 10)
Echo Err.Number                               ' expect: 7
Err.Clear
Dim c()
ReDim c(99)
Echo Err.Number, UBound(c)                    ' expect: 0 99
'---
' engine: maxTime=30000
' Long chains of nested values are released without deep recursion (the
' time limit is wide: building 200,000 links is slow under the sanitizers,
' and speed is not what this checks).
Class Link
    Public NextLink
End Class
Set head = Nothing
For i = 1 To 200000
    Set n = New Link
    Set n.NextLink = head
    Set head = n
Next
Set n = Nothing
Set head = Nothing
a = Empty
For i = 1 To 200000 : a = Array(a) : Next
a = Empty
Echo "released"                               ' expect: released
'---
' engine: maxArray=100
x = 1
Dim big(10, 10)                               ' expect error 7
