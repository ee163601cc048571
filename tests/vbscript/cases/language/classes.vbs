' Classes: fields, properties, methods, Default, Me, New, Initialize and
' Terminate, Private members.
Class Counter
    Private count_
    Public Name
    Public Items(2)
    Private Sub Class_Initialize() : count_ = 0 : Name = "counter" : Echo "init" : End Sub
    Private Sub Class_Terminate() : Echo "terminate " & Name : End Sub
    Public Sub Add(n) : count_ = count_ + n : End Sub
    Public Function Twice() : Twice = count_ * 2 : End Function
    Public Property Get Count() : Count = count_ : End Property
    Public Property Let Count(v) : count_ = v : End Property
    Public Property Get Self() : Set Self = Me : End Property
    Public Sub AddTwiceViaMe(n) : Me.Add n : Add n : End Sub
    Private Function Secret() : Secret = 42 : End Function
    Public Function Reveal() : Reveal = Secret() + Me.Secret : End Function
End Class

Set c = New Counter                        ' expect: init
c.Add 5
c.AddTwiceViaMe 1
Echo c.Count, c.Twice, c.Twice()           ' expect: 7 14 14
c.Count = 1
Echo c.Count                               ' expect: 1
c.Name = "first"
c.Items(1) = "item"
Echo c.Items(1), UBound(c.Items)           ' expect: item 2
Echo TypeName(c), VarType(c), IsObject(c)  ' expect: Counter 9 True
Echo c.Self Is c, c Is Nothing             ' expect: True False
Echo c.Reveal()                            ' expect: 84
Set d = c
Set c = Nothing
Echo "still alive"                         ' expect: still alive
Set d = Nothing                            ' expect: terminate first
Echo "after"                               ' expect: after
With New Counter : .Add 1 : End With
' expect: init
' expect: terminate counter

Class Money
    Public Amount
    Public Default Property Get Value() : Value = Amount : End Property
End Class
Set m = New Money
m.Amount = 12
Echo m, m + 1, m = 12, "$" & m             ' expect: 12 13 True $12
x = m
Echo TypeName(x)                           ' expect: Integer
If m Then Echo "default in a condition"    ' expect: default in a condition

Class Indexed
    Private data_(3)
    Public Default Property Get Item(i) : Item = data_(i) : End Property
    Public Property Let Item(i, v) : data_(i) = v : End Property
End Class
Set ix = New Indexed
ix(2) = "two"
ix.Item(3) = "three"
Echo ix(2), ix.Item(3)                     ' expect: two three

Class Node
    Public Value
    Public NextNode
    Private Sub Class_Initialize() : Set NextNode = Nothing : End Sub
End Class
Set head = Nothing
For i = 1 To 3
    Set n = New Node
    n.Value = i
    Set n.NextNode = head
    Set head = n
Next
s = ""
Set p = head
Do Until p Is Nothing : s = s & p.Value : Set p = p.NextNode : Loop
Echo s                                     ' expect: 321

Class Holder
    Private obj_
    Public Property Set Obj(o) : Set obj_ = o : End Property
    Public Property Get Obj() : Set Obj = obj_ : End Property
End Class
Set h = New Holder
Set h.Obj = m
Echo h.Obj.Amount                          ' expect: 12
' Arguments of methods are ByRef too; a field passes by reference inside its class.
Class Tally
    Private total_
    Public Sub Twice(x) : x = x * 2 : End Sub
    Public Sub AddOne() : Bump total_ : Bump total_ : End Sub
    Public Property Get Total() : Total = total_ : If total_ > 1 Then Exit Property
        Total = -1
    End Property
End Class
Sub Bump(n) : n = n + 1 : End Sub
Set t = New Tally
v = 21 : t.Twice v : Echo v                ' expect: 42
t.AddOne : Echo t.Total                    ' expect: 2
'---
Class Closed
    Private hidden_
    Private Sub Hide() : End Sub
End Class
Set c = New Closed
c.Hide                                     ' expect error 438: 'Hide'
'---
Class Closed
    Private hidden_
End Class
Set c = New Closed
x = c.hidden_                              ' expect error 438
'---
Class NoDefault
    Public x
End Class
Set o = New NoDefault
y = o + 1                                  ' expect error 438
'---
Set o = New Unknown                        ' expect error 506: Unknown
'---
Class ReadOnly
    Public Property Get P() : P = 1 : End Property
End Class
Set r = New ReadOnly
r.P = 2                                    ' expect error 450
'---
Set x = 5                                  ' expect error 424
'---
x = Nothing                                ' expect error 91
