Option Explicit
Dim i, j, a(2, 3), d()
ReDim d(5) : ReDim Preserve d(7)
For i = 10 To 1 Step -2 : j = j + i : Next
Do While j > 0 : j = j - 7 : If j < 3 Then Exit Do
Loop
Do : j = j + 1 : Loop Until j > 5
While j < 10 : j = j + 1 : Wend
For Each i In d : Next
With New C : .x = 1 : End With
Class C
  Public x
  Public Default Property Get P(n) : P = n * 2 : End Property
  Property Let P(n, v) : x = v : End Property
End Class
On Error Resume Next : Err.Raise 5 : Execute "j = 1" : ExecuteGlobal "Sub S : End Sub" : Eval("j + 1")
