' Code that builds and runs code, nested, inside and outside procedures.
s = "Eval(s)"
On Error Resume Next
x = Eval(s)
On Error GoTo 0
Sub V
  Execute "Execute ""Echo 1"""
  ExecuteGlobal "Dim g : g = Eval(""1 + 2"")"
End Sub
V
Echo g
Execute "Function F(n) : If n > 0 Then F = F(n - 1) + 1 Else F = 0 : End Function"
Echo F(20)
