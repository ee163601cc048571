' Lexical rules: case, comments, separators, continuation, literals, names.
DIM Abc : abc = 5 : Echo ABC            ' expect: 5
x = 1 : Rem a remark : not code
Echo x                                   ' expect: 1
Rem a remark on its own line
x = 2 ::: Echo x :                       ' expect: 2
y = 1 + _
    2 _
    + 3
Echo y                                   ' expect: 6
z =_
4
Echo z                                   ' expect: 4
Echo "say ""hi"""                        ' expect: say "hi"
Echo "it's"                              ' expect: it's
Echo Len("")                             ' expect: 0
Echo 010, .5, 10., 34e2, 34E+2, 56.789e-2  ' expect: 10 0.5 10 3400 3400 0.56789
Echo 1e-94938484                         ' expect: 0
Echo &Hff, &HFFFF, &H8000, &HFFFF&, &HFFFFFFFF&, &O17, &o177777  ' expect: 255 -1 -32768 65535 -1 15 -1
Echo TypeName(32767), TypeName(32768), TypeName(2147483648), TypeName(1.0)  ' expect: Integer Long Double Double
Echo TypeName(-32768), Hex(-32768), Hex(-32767)   ' expect: Long FFFF8000 8001
Echo VarType(&H10&), VarType(&HFFFFFFFF&), VarType(&HFFFF&)  ' expect: 2 2 3
Echo TypeName(#1/1/2000#), CDbl(#1/1/2000#)       ' expect: Date 36526
Echo # 1/1/2011 # = #2011-01-01#                  ' expect: True
Echo True, False, -True, TypeName(Empty), IsNull(Null), TypeName(Nothing)  ' expect: True False 1 Empty True Nothing
[my var] = 3 : Echo [My Var] + 1                  ' expect: 4
[Dim] = "reserved" : Echo [dim]                    ' expect: reserved
Property = 1 : Default = 2 : Step = 3 : Explicit = 4 : Error = 5
Echo Property + Default + Step + Explicit + Error  ' expect: 15
Echo "a" & _
  "b"                                              ' expect: ab
Function EndsOnTheLine(n) : EndsOnTheLine = n * 2 End Function
Echo EndsOnTheLine(4)                              ' expect: 8
Echo 1 Eqv 1, 3 >< 4, 3 =< 3, 3 => 4               ' expect: -1 True True False
Hello = "there" : Echo "a"&Hello, &H10&                      ' expect: athere 16
