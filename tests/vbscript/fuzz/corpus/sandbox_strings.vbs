' The string built-ins that search, split and build, with long inputs.
h = String(2000, "a")
n = String(1000, "a") & "b"
Echo InStr(h, n), InStrRev(h, "aa"), InStr(1, h, "A", vbTextCompare)
r = Replace(h, "aa", "b")
Echo Len(r), Len(Join(Split(h, "a"), "--"))
f = Filter(Split("ab ac ba", " "), "a")
Echo UBound(f), StrComp(h, h & "", 1), Len(Space(3000) & String(3, 65))
