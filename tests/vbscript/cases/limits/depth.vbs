' Every way the engine recurses counts against the depth limit or the
' stack: calls, Eval and Execute nesting, and the parser's nesting.
s = "Eval(s)" : x = Eval(s)                         ' expect error 28
'---
s = "Execute s" : Execute s                         ' expect error 28
'---
s = "ExecuteGlobal s" : ExecuteGlobal s             ' expect error 28
'---
Sub Again : Execute "Again" : End Sub               ' expect error 28
Again
'---
' engine: maxDepth=20
' Calls and Eval share one limit.
Function Down(n)
    If n = 0 Then Down = 0 Else Down = 1 + Eval("Again(n - 1)")
End Function
Function Again(n) : Again = Down(n) : End Function
Echo Down(6)                                        ' expect: 6
On Error Resume Next
x = Down(7)
Echo Err.Number                                     ' expect: 28
'---
' Deep source compiles and runs, or is error 28 where the stack is smaller
' (sanitizers make every level bigger), even when compiled near the
' deepest call.
Function Nested(n, what)
    If n > 0 Then
        Nested = Nested(n - 1, what)
        Exit Function
    End If
    Dim s, i, x
    s = ""
    On Error Resume Next
    Select Case what
    Case "If"
        For i = 1 To 990 : s = s & "If True Then " : Next
        Execute s & "x = 7"
    Case "Block"
        For i = 1 To 990 : s = s & "If True Then" & vbLf : Next
        Execute s & "x = 7" & vbLf & Replace(Space(990), " ", "End If" & vbLf)
    Case "Paren"
        Execute "x = " & String(490, "(") & "7" & String(490, ")")
    Case "Minus"
        Execute "x = " & String(990, "-") & "7"
    Case "Call"
        Execute "x = " & Replace(Space(490), " ", "Abs(") & "7" & String(490, ")")
    End Select
    Nested = (Err.Number = 0 And x = 7) Or Err.Number = 28
End Function
For Each what In Array("If", "Block", "Paren", "Minus", "Call")
    Echo what, Nested(0, what), Nested(190, what)
Next
' expect: If True True
' expect: Block True True
' expect: Paren True True
' expect: Minus True True
' expect: Call True True
'---
ReDim a(2147483647)                                 ' expect error 7
'---
Dim big(2147483647)                                 ' expect error 7
'---
On Error Resume Next
ReDim a(2147483646)
Echo Err.Number                                     ' expect: 7
Err.Clear
ReDim b(-1, 2147483647)
Echo Err.Number                                     ' expect: 7
Err.Clear
ReDim c(65535, 65535, 65535)
Echo Err.Number                                     ' expect: 7
Err.Clear
ReDim d(2147483647, -1)
Echo Err.Number                                     ' expect: 7
