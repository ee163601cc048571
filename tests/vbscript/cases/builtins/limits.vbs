' Built-ins that build big strings or arrays stop at the engine's limits with
' an ordinary, catchable error.
' engine: maxString=1000 maxArray=100
On Error Resume Next
s = Space(2000000000)
Echo Err.Number <> 0, IsEmpty(s)       ' expect: True True
Err.Clear
s = String(5000, "x")
Echo Err.Number <> 0, IsEmpty(s)       ' expect: True True
Err.Clear
s = Replace(String(500, "a"), "a", "bbb")
Echo Err.Number <> 0                   ' expect: True
Err.Clear
a = Split(String(300, ","), ",")
Echo Err.Number <> 0, IsEmpty(a)       ' expect: True True
Err.Clear
s = Space(10)
Echo Err.Number, Len(s)                ' expect: 0 10
