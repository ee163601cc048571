' The fast paths of arithmetic and comparison give what the general one
' gives, as the names they read change under them.

' Inside a procedure an undeclared name is an implicit local until a global
' of that name appears; from then on the global is read and written.
Function Steps()
    t = 1
    For n = 1 To 3
        t = t * 10 + n
        If n = 2 Then ExecuteGlobal "t = 500"
    Next
    Steps = t & " " & TypeName(t)
End Function
Echo Steps()                             ' expect: 5003 Integer
Echo t                                   ' expect: 5003
'---
' A global that is no number leaves the whole-number path.
Function Mixed()
    u = 2
    ExecuteGlobal "u = ""3"""
    Mixed = TypeName(u * 2 + 1) & " " & (u * 2 + 1)
End Function
Echo Mixed()                             ' expect: Double 7
'---
' Empty counts as 0 against a number; against Empty it is equal.
e = Empty : d = 2.5 : k = 3
Echo e < 1, e = 0, e = e, e >= -1        ' expect: True True True True
Echo d > e, k > e, e <> d, CDbl(0) = e   ' expect: True True True True
Echo e = "", e < "a", e = Null           ' expect: True True Null
