' If, Select Case and the loops.
x = 5
If x > 3 Then Echo "big" Else Echo "small"          ' expect: big
If x > 9 Then Echo "a" : Echo "b" Else Echo "c" : Echo "d"
' expect: c
' expect: d
If x = 5 Then Echo "one line" End If                 ' expect: one line
If x < 0 Then
    Echo "negative"
ElseIf x < 5 Then Echo "small"
ElseIf x < 10 Then Echo "medium"
Else
    Echo "large"
End If
' expect: medium
If Null Then Echo "null is true" Else Echo "null is false"      ' expect: null is false
If Empty Then Echo "x" Else Echo "empty is false"               ' expect: empty is false
If "0" Then Echo "x" Else Echo "string 0 is false"              ' expect: string 0 is false
If "TRUE" Then Echo "string TRUE is true"                       ' expect: string TRUE is true
If -1 Then If 0 Then Echo "inner" Else Echo "inner else"        ' expect: inner else

Function Kind(v)
    Select Case v
        Case 1, 2, 3 : Kind = "small"
        Case "a" Kind = "letter"
        Case 10
            Kind = "ten"
        Case Else
            Kind = "other"
    End Select
End Function
Echo Kind(2), Kind("a"), Kind(10), Kind(7), Kind("test")         ' expect: small letter ten other other
Select Case 3
    Case "test" : Echo "no"
    Case 3 : Echo "three"
End Select
' expect: three
n = 0
Function Counted() : n = n + 1 : Counted = n : End Function
Select Case Counted()
    Case 0 : Echo "zero"
    Case 1 : Echo "once"
End Select
' expect: once
Echo n                                                            ' expect: 1

For i = 1 To 3 : s = s & i : Next
Echo s, i                                                         ' expect: 123 4
s = ""
For i = 10 To 1 Step -3 : s = s & i & " " : Next
Echo s                                                            ' expect: 10 7 4 1 
s = ""
For i = 0 To 1 Step 0.25 : s = s & i & ";" : Next
Echo s                                                            ' expect: 0;0.25;0.5;0.75;1;
s = ""
For i = 3 To 1 : s = "ran" : Next
Echo "[" & s & "]", i                                             ' expect: [] 3
s = ""
For i = "1" To "3" : s = s & TypeName(i) : Next
Echo s                                                            ' expect: DoubleDoubleDouble
s = ""
For i = 1 To 3 Step True : s = s & i : Next
Echo "[" & s & "]"                                                ' expect: []
For i = 1 To 10
    If i = 4 Then Exit For
Next
Echo i                                                            ' expect: 4
s = ""
For i = 1 To 5
    s = s & i
    i = i + 1
Next
Echo s                                                            ' expect: 135
lim = 3 : s = ""
For i = 1 To lim : lim = 10 : s = s & i : Next
Echo s                                                            ' expect: 123

s = ""
For Each v In Array(1, "two", 3.5) : s = s & TypeName(v) & " " : Next
Echo s                                                            ' expect: Integer String Double 
For Each v In Array() : Echo "never" : Next
arr = Array(1, 2, 3) : s = ""
For Each v In arr : arr(2) = 99 : s = s & v : Next
Echo s, arr(2)                                                    ' expect: 123 99
Dim grid(1, 2)
For r = 0 To 1 : For c = 0 To 2 : grid(r, c) = r & c : Next : Next
s = ""
For Each v In grid : s = s & v & " " : Next
Echo s                                                            ' expect: 00 10 01 11 02 12 

i = 0
Do While i < 3 : i = i + 1 : Loop
Echo i                                                            ' expect: 3
Do Until i = 0 : i = i - 1 : Loop
Echo i                                                            ' expect: 0
Do : i = i + 1 : Loop While i < 5
Echo i                                                            ' expect: 5
Do : i = i + 1 : Loop Until True
Echo i                                                            ' expect: 6
Do
    i = i + 1
    If i > 8 Then Exit Do
Loop
Echo i                                                            ' expect: 9
While i > 0 : i = i - 2 : Wend
Echo i                                                            ' expect: -1
Do
    While True
        Exit Do
    Wend
Loop
Echo "left both"                                                  ' expect: left both
For i = 1 To 3
    Do
        Exit For
    Loop
Next
Echo i                                                            ' expect: 1
