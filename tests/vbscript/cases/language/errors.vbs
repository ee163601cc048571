' On Error Resume Next, On Error GoTo 0 and the Err object.
On Error Resume Next
x = 1
x = 1 / 0
Echo x, Err.Number, Err.Description, Err.Source   ' expect: 1 11 Division by zero Microsoft VBScript runtime error
Echo Err                                           ' expect: 11
Err.Clear
Echo Err.Number, "[" & Err.Description & "]"      ' expect: 0 []
Err.Raise 1000, "mine", "my own error"
Echo Err.Number, Err.Source, Err.Description      ' expect: 1000 mine my own error
Err.Raise 1001
Echo Err.Number, Err.Description                  ' expect: 1001 my own error
Err.Clear
Err.Raise 1002, , "left out source"
Echo Err.Number, Err.Source, Err.Description      ' expect: 1002 Microsoft VBScript runtime error left out source
Err.Clear
Err.Raise 5, , , "help.chm", 3
Echo Err.Description, Err.HelpFile, Err.HelpContext ' expect: Invalid procedure call or argument help.chm 3
Err.Clear
Err.Raise , "src"
Echo Err.Number                                   ' expect: 450
Err.Clear
Err.Raise 30000
Echo Err.Description, Err.Source                  ' expect: Unknown runtime error Microsoft VBScript runtime error
Err.Clear
Err.Raise 5
Echo Err.Number, Err.Description                  ' expect: 5 Invalid procedure call or argument
Err.Raise vbObjectError + 1, "app", "custom"
Echo Err.Number, Err.Number - vbObjectError       ' expect: -2147221503 1
Err.Raise &H800A00AA
Echo Err.Number                                   ' expect: 170
Err.Raise 0
Echo Err.Number                                   ' expect: 5
Err.Raise &H10000&
Echo Err.Number                                   ' expect: 5
Err.Clear
Err.Raise
Echo Err.Number                                   ' expect: 450
Err.Number = 7 : Err.Description = "set by hand"
Echo Err.Number, Err.Description                  ' expect: 7 set by hand
On Error Resume Next
Echo Err.Number                                   ' expect: 0

' A failing statement is abandoned; the next one runs.
y = "kept"
y = CLng("not a number")
Echo y, Err.Number                                ' expect: kept 13
Err.Clear
If 1 / 0 = 1 Then Echo "inside the Then block"    ' expect: inside the Then block
Err.Clear
Do While 1 / 0
    Echo "inside the loop" : Exit Do
Loop
' expect: inside the loop
Err.Clear
Do Until 1 / 0
    Echo "inside the Until loop" : Exit Do
Loop
' expect: inside the Until loop
n = 0
Do
    n = n + 1
Loop While 1 / 0
Echo "after the loop", n                          ' expect: after the loop 1
Do
    n = n + 1
Loop Until 1 / 0
Echo "after the loop", n                          ' expect: after the loop 2
Err.Clear
For i = 1 To 1 / 0
    Echo "body once"
Next
' expect: body once
Echo Err.Number                                   ' expect: 92

' An error in a procedure without a handler ends it; the caller's handler continues.
Sub Fails()
    Echo "before"
    z = 1 / 0
    Echo "never"
End Sub
Err.Clear
Fails                                             ' expect: before
Echo "continued", Err.Number                      ' expect: continued 11
Sub Handles()
    On Error Resume Next
    z = 1 / 0
    Echo "handled inside", Err.Number
End Sub
Err.Clear
Handles                                           ' expect: handled inside 11
Echo Err.Number                                   ' expect: 11

On Error GoTo 0
Echo Err.Number                                   ' expect: 0
'---
' Without a handler the first error ends the script at its line.
Echo "runs"                                       ' expect: runs
x = 1 / 0                                         ' expect error 11
Echo "never"
'---
On Error Resume Next
On Error GoTo 0
x = Array(1)(5)                                   ' expect error 9
'---
' The error is reported where it happened, inside the procedure.
Sub Inner() : Err.Raise 12345, "src", "from inner" : End Sub  ' expect error 12345: from inner
Sub Outer() : Inner : End Sub
Outer
