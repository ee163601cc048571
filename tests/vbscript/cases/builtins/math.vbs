' Math built-ins; Hex shows the literal typing (-32768 is a Long).
Echo Hex(-1), Hex(-32767), Hex(-32768), Oct(-1)         ' expect: FFFF 8001 FFFF8000 177777
Echo Hex(255), Hex(Empty), IsNull(Hex(Null))            ' expect: FF 0 True
Echo Int(-1.99), Fix(-1.99), TypeName(Int(True))        ' expect: -2 -1 Integer
Echo Round(2.5), Round(3.5), Round(-2.5), Round(0.5)    ' expect: 2 4 -2 0
Echo Round(1234.5678, 2), TypeName(Round(7)), Round(True) ' expect: 1234.57 Integer True
Echo Abs(-5), Abs(True), TypeName(Abs("-2")), Sgn(-0.1) ' expect: 5 1 Double -1
Echo Sqr(16), Exp(0), Log(1), Atn(1) * 4                ' expect: 4 1 0 3.14159265358979
Echo RGB(255, 0, 0), RGB(1, 2, 3), RGB(300, 0, 0)       ' expect: 255 197121 255

' The generator of a fresh engine.
Echo Rnd(0)                                             ' expect: 1.953125E-02
Echo Rnd, Rnd, Rnd                                      ' expect: 0.7055475 0.533424 0.5795186
Echo Rnd(), Rnd(1)                                      ' expect: 0.2895625 0.301948
Echo Rnd(0)                                             ' expect: 0.301948
Echo Rnd(-1), Rnd(-1)                                   ' expect: 0.224007 0.224007
'---
Randomize 0
Echo Rnd                                                ' expect: 0.7641413
'---
' The same Randomize repeats a sequence only from the same state (Rnd(-1)
' sets a known state).
x = Rnd(-1) : Randomize 123 : a = Rnd
x = Rnd(-1) : Randomize 123 : b = Rnd
x = Rnd(-1) : x = Rnd : Randomize 123 : c = Rnd
Echo a = b, a = c                                       ' expect: True False
'---
' Dice: every face comes up, nothing else.
Randomize
Dim seen(7)
For i = 1 To 600
    f = Int(6 * Rnd + 1)
    seen(f) = seen(f) + 1
Next
ok = True
For f = 1 To 6
    If seen(f) < 50 Then ok = False
Next
Echo ok, IsEmpty(seen(0)), IsEmpty(seen(7))             ' expect: True True True
'---
x = Sqr(-1)        ' expect error 5
'---
x = Log(0)         ' expect error 5
'---
x = Hex(1E10)      ' expect error 6
'---
x = Sgn(Null)      ' expect error 94
