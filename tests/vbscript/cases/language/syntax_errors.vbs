' Syntax errors are reported before anything runs, with their line and column.
Echo "never printed"
x = (1 + 2                       ' expect error 1006 at column 11: Expected ')'
'---
Echo "never printed"
If x Then
    y = 1
' expect error 1014: Expected 'End If' (to close 'If' at line 6)
'---
For i = 1 To 3
    If i Then y = 1
Wend                             ' expect error 1020 at column 1: Expected 'Next' (to close 'For' at line 10)
'---
Do
    x = 1                        
Next                             ' expect error 1019 at column 1: (to close 'Do' at line 14)
'---
While x
Loop                             ' expect error 1018: to close 'While' at line 18
'---
Sub S
    x = 1
End Function                     ' expect error 1016 at column 5: Expected 'End Sub'
'---
Select Case x
    x = 1                        ' expect error 1021 at column 5
End Select
'---
x = "unterminated
' expect error 1033 at column 5
'---
x = 1 +                          ' expect error 1023 at column 8
'---
x = 1 2                          ' expect error 1025 at column 7
'---
Loop                             ' expect error 1038 at column 1
'---
Next                             ' expect error 1055
'---
x = 5 $ 3                        ' expect error 1032 at column 7
'---
Exit Do                          ' expect error 1039
'---
Sub S : Exit Function : End Sub  ' expect error 1039
'---
Dim a
Dim a                            ' expect error 1041
'---
Dim b(n)                         ' expect error 1026
'---
Const c = 1 + 1                  ' expect error 1045
'---
Const c = x                      ' expect error 1045
'---
x = 1
Option Explicit                  ' expect error 1042
'---
Class C
    Public Default Property Let P(v) : End Property  ' expect error 1056
End Class
'---
Class C
    Default Function F() : End Function              ' expect error 1057
End Class
'---
Class C
    Public Default Function F() : End Function
    Public Default Function G() : End Function       ' expect error 1052
End Class
'---
Class C
    Sub Class_Initialize(x) : End Sub                ' expect error 1053
End Class
'---
Class C
    Property Let P() : End Property                  ' expect error 1054
End Class
'---
Property Get P : End Property    ' expect error 1048
'---
Class C
    Public x
' expect error 1014: Expected 'End Class' (to close 'Class' at line 81)
'---
x = Me                           ' expect error 1037
'---
For Each x Of y                  ' expect error 1046
'---
For i = 1 Too 5                  ' expect error 1013
'---
If x Echo 1                      ' expect error 1017
'---
x = a.                           ' expect error 1010
'---
Dim 5                            ' expect error 1010
'---
x = 1
Set = 5                          ' expect error 1010
'---
On Error Goto 1                  ' expect error 1002
'---
x = &H123456789                  ' expect error 1031
'---
' A continuation followed by a comment is no continuation.
x = 1 + _ ' expect error 1032
    2
'---
' Errors are counted on physical lines, continuation lines included.
x = 1 + _
    2 + _
    )                            ' expect error 1023 at column 5
