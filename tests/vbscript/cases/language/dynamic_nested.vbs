' Eval and Execute nested in code that Eval or Execute runs, inside
' procedures and methods as at global level: the code runs in the scope of
' the procedure that started it.
Sub V : Execute "Execute ""Echo 1""" : End Sub
V                                                   ' expect: 1
Sub Locals()
    Dim c
    c = 1
    Execute "Execute ""c = c + 1"" : Echo Eval(""Eval(""""c * 10"""")"")"
    Echo c, Len("abc"), Eval("Len(""abcd"")")
End Sub
Locals
' expect: 20
' expect: 2 3 4
Function Twice(n)
    Twice = Eval("Eval(""n * 2"")")
End Function
Echo Twice(21)                                      ' expect: 42
Class Box
    Public v
    Public Sub Fill() : Execute "Execute ""v = 5""" : End Sub
End Class
Set b = New Box
b.Fill
Echo b.v                                            ' expect: 5
Sub Implicit()
    Execute "Execute ""w = 3"" : Echo w"
    ExecuteGlobal "Execute ""g = 4"""
End Sub
Implicit                                            ' expect: 3
Echo IsEmpty(w), g                                  ' expect: True 4
