' String built-ins called from script code: literals, variables, optional
' arguments and objects with a default member.
Echo Len(123), Left(True, 2), Mid("abcdef", 2, 3)       ' expect: 3 Tr bcd
Echo "[" & Right("abc", 9) & "]" & Len(Empty)           ' expect: [abc]0
Echo IsNull(Len(Null)), IsNull(Mid(Null, 1))            ' expect: True True
Echo InStr("abcabc", "c"), InStr(4, "abcabc", "c")      ' expect: 3 6
Echo InStr(1, "aBc", "b", vbTextCompare), InStr("aBc", "b") ' expect: 2 0
Echo InStrRev("abcabc", "bc"), InStrRev("abcabc", "bc", 5) ' expect: 5 2
Echo UCase("mixed Case"), LCase("ÄÖÜ")                   ' expect: MIXED CASE äöü
Echo "[" & Trim("  a b  ") & "][" & LTrim("  x") & "]"  ' expect: [a b][x]
Echo "[" & Space(3) & "]", String(3, "xy"), String(2, 65) ' expect: [   ] xxx AA
Echo StrReverse("dice"), StrComp("a", "B"), StrComp("a", "B", 1) ' expect: ecid 1 -1

' Replace drops the text before start.
Echo Replace("abcabc", "b", "X")                        ' expect: aXcaXc
Echo Replace("abcabc", "b", "X", 3)                     ' expect: caXc
Echo Replace("abcabc", "B", "X", 1, 1, 1)               ' expect: aXcabc

parts = Split("1,2,,3", ",")
Echo UBound(parts), "[" & parts(2) & "]", parts(3)      ' expect: 3 [] 3
Echo UBound(Split("")), Join(Split("a b c"), "-")       ' expect: -1 a-b-c
Echo Join(Split("a,b,c", ",", 2), "|")                  ' expect: a|b,c
Echo Join(Filter(Array("apple", "Banana", "cherry"), "an")) ' expect: Banana
Echo Join(Filter(Array("apple", "Banana"), "A", True, 1), "+") ' expect: apple+Banana

Echo Asc("A"), AscW(ChrW(8364)), Chr(66) & ChrW(67)     ' expect: 65 8364 BC
Echo Escape("a b"), Unescape("%41%u0042")               ' expect: a%20b AB

Class Holder
    Public Default Property Get Value
        Value = "hello"
    End Property
End Class
Set h = New Holder
Echo Len(h), UCase(h), Mid(h, 2, 2)                     ' expect: 5 HELLO el
