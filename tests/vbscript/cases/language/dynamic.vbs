' Eval, Execute, ExecuteGlobal, GetRef.
x = 5
Echo Eval("x + 1"), Eval("x = 5"), Eval("x = 6")    ' expect: 6 True False
Execute "x = 7"
Echo x                                              ' expect: 7
Execute "y = 1 : z = 2"
Echo y + z                                          ' expect: 3
Sub Local()
    Dim c
    c = 1
    Execute "c = c + 10"
    Echo c, Eval("c * 2")
    ExecuteGlobal "c = 100"
    Echo c
End Sub
Local
' expect: 11 22
' expect: 11
Echo c                                              ' expect: 100
ExecuteGlobal "Function Added(n) : Added = n * 3 : End Function"
Echo Added(4)                                       ' expect: 12
Execute "Sub AlsoGlobal() : Echo ""from Execute"" : End Sub"
AlsoGlobal                                          ' expect: from Execute
For i = 1 To 3 : Execute "total = total + i" : Next
Echo total                                          ' expect: 6
Function Square(n) : Square = n * n : End Function
Set f = GetRef("Square")
Echo f(7)                                           ' expect: 49
Class Klass
    Public v
    Public Sub Run() : Execute "v = 9" : Echo Eval("v + Me.v") : End Sub
End Class
Set k = New Klass
k.Run                                               ' expect: 18
Echo Eval("1 +" & " 2")                             ' expect: 3
'---
x = Eval("1 +")                                     ' expect error 1023
'---
Execute "x = (1"                                    ' expect error 1006
'---
Set f = GetRef("NoSuchProcedure")                   ' expect error 5
'---
' An error in Execute code is reported at the statement that ran it.
code = "a = 1" & vbCrLf & "b = 1 / 0"
Execute code                                        ' expect error 11
