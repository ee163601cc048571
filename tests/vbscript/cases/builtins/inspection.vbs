' Inspection built-ins and arrays as scripts see them.
Class Thing
End Class
Set t = New Thing
Dim a(3), m(2, 4), dyn()
Echo TypeName(t), TypeName(Nothing), IsObject(t), IsObject(Nothing) ' expect: Thing Nothing True True
Echo VarType(Nothing), VarType(a), TypeName(a)          ' expect: 9 8204 Variant()
Echo VarType(1), VarType(32768), VarType(1.5), VarType("")  ' expect: 2 3 5 8
Echo TypeName(Empty), TypeName(Null), TypeName(True)    ' expect: Empty Null Boolean
Echo IsEmpty(x), IsNull(Null), IsArray(a), IsArray(t)   ' expect: True True True False
Echo IsNumeric(Empty), IsNumeric("1,000"), IsNumeric(""), IsNumeric(#1/1/2000#) ' expect: True True False False
Echo UBound(a), LBound(a), UBound(m, 2), UBound(Array()) ' expect: 3 0 4 -1
b = Array(1, "two", Array(3, 4))
Echo UBound(b), b(1), b(2)(1)                           ' expect: 2 two 4
Echo vbTextCompare, vbObjectError, Len(vbCrLf), vbRed   ' expect: 1 -2147221504 2 255
Echo TypeName(vbTrue), ScriptEngine                     ' expect: Integer VBScript
'---
Dim d()
x = UBound(d)        ' expect error 9
'---
x = UBound(Empty)    ' expect error 13
'---
Dim a(3)
x = UBound(a, 2)     ' expect error 9
