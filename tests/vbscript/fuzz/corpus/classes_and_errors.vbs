Function Fact(n)
  If n <= 1 Then
    Fact = 1
  Else
    Fact = n * Fact(n - 1)
  End If
End Function
Echo Fact(10)
Dim a(3)
For i = 0 To 3 : a(i) = i * i : Next
Echo a(3), UBound(a)
For Each x In a
  s = s & x & ","
Next
Echo s
Class Foo
  Public Name
  Private Sub Class_Initialize : Name = "init" : End Sub
  Public Default Property Get Value : Value = "V:" & Name : End Property
  Sub Hello(who) : Echo "Hello " & who & " from " & Name : End Sub
End Class
Set f = New Foo
f.Hello "Ann"
Echo f, TypeName(f)
f.Name = "x"
Echo f.Name
On Error Resume Next
x = 1/0
Echo Err.Number, Err.Description
On Error GoTo 0
Echo Err.Number
y = 1 / 0
