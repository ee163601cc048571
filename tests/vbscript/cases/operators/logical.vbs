' Not And Or Xor Eqv Imp: bitwise with True = -1, types, Null rules, and
' no short-circuit.
Function T(v) : T = TypeName(v) & " " & v : End Function
Echo 5 And 3, 5 Or 3, 5 Xor 3, 5 Eqv 3, 5 Imp 3  ' expect: 1 7 6 -7 -5
Echo Not 0, Not 5, Not True, Not 1 = 0           ' expect: -1 -6 False True
Echo T(True And False), T(True And 1), T(5.5 And 3), T(6 And 3)   ' expect: Boolean False Integer 1 Long 2 Integer 2
Echo T(CByte(6) And CByte(3)), T(Not CByte(1)), T(Not 70000)   ' expect: Byte 2 Byte 254 Long -70001
Echo T("True" And True), T("1" Or 2)             ' expect: Boolean True Long 3
Echo IsNull(Not Null), IsNull(Null Xor True), IsNull(Null Eqv 1)   ' expect: True True True
Echo IsNull(Null Or False), IsNull(Null And True), IsNull(Null And 1)   ' expect: True True True
Echo T(Null And False), T(Null And 0), T(Null Or True), T(False Imp Null), T(Null Imp True)   ' expect: Boolean False Integer 0 Boolean True Boolean True Boolean True
Echo IsNull(True Imp Null), IsNull(Null Imp False)   ' expect: True True
Echo True Or False And False, (True Or False) And False   ' expect: True False
Echo 1 Or 2 Xor 3, 1 Xor 3 Eqv 0, 0 Eqv 0 Imp 0  ' expect: 0 -3 0
n = 0
Function Hit() : n = n + 1 : Hit = True : End Function
x = False And Hit()
x = True Or Hit()
Echo n                                           ' expect: 2
'---
x = "yes" And True                               ' expect error 13
'---
x = 1E10 And 1                                   ' expect error 6
