' Comparisons: numbers, strings, Empty, Null, and the rule for a string
' meeting a number, which depends on literals ("hard") and other values.
Echo 1 = 1 < 0, 1 < 2 = True, "ABC" = "abc"      ' expect: True True False
Echo "10" < "9", "Z" < "a", "a" < "B", "ab" < "abc"   ' expect: True True False True
Echo False > True, #1/1/2000# < #1/2/2000#, 1 = 1.0   ' expect: True True True
Echo Empty = 0, Empty = "", Empty = Empty, Empty < 1  ' expect: True True True True
Echo IsNull(Null = Null), IsNull(1 <> Null), IsNull(Null < "a")   ' expect: True True True
' hard string ~ hard number: as numbers
Echo "1" = 1, 10 < "9", "1.0" = 1                ' expect: True False True
' hard string ~ soft number: the number becomes a string
x = 10
Echo x < "9", x = "10"                           ' expect: True True
' soft string ~ hard number: the string becomes a number
Echo Trim("10") > 9, Trim(" 5") = 5, Trim("abc") > 9   ' expect: True True True
' soft ~ soft: the string is greater
Echo CStr(100) > CLng(1000), CStr(1) = CInt(1)   ' expect: True False
s = "5" : n = 5
Echo s = n, s > n                                ' expect: False True
Set o1 = New C : Set o2 = o1 : Set o3 = New C
Echo o1 Is o2, o1 Is o3, Nothing Is Nothing, o1 Is Nothing   ' expect: True False True False
Class C : End Class
Echo 1 <> 2, 2 <= 2, 3 >= 4, 1 > 0               ' expect: True True False True
'---
x = 42 Is 42                                     ' expect error 424
'---
x = Empty Is Empty                               ' expect error 424
'---
x = "x" Is Nothing                               ' expect error 424
'---
x = Array(1) = 1                                 ' expect error 13
