' & converts both sides to strings; Null is "" unless both are Null.
Echo "a" & 1 + 2, 1 & 100000, TypeName(1 & 2)    ' expect: a3 1100000 String
Echo "ab " & Null & "c", IsNull(Null & Null)     ' expect: ab c True
Echo True & "|" & Empty & "|" & 1.5 & "|" & #1/2/2000#   ' expect: True||1.5|1/2/2000
Echo "x" & CSng(0.1), "y" & 1E15, "z" & 1/3      ' expect: x0.1 y1E+15 z0.333333333333333
Class Named
    Public Default Property Get Name() : Name = "named" : End Property
End Class
Echo "I am " & New Named                         ' expect: I am named
'---
x = "" & Nothing                                 ' expect error 91
'---
x = "a" & Array(1)                               ' expect error 13
