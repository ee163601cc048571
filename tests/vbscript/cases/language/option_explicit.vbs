Option Explicit
Dim declared
declared = 1
Echo declared                            ' expect: 1
Sub UsesLocal() : Dim l : l = 2 : Echo l : End Sub
UsesLocal                                ' expect: 2
Echo Len("builtins still work")          ' expect: 19
undeclared = 3                           ' expect error 500: undeclared
'---
Option Explicit
Sub S
    y = 1                                ' expect error 500: 'y'
End Sub
S
'---
Option Explicit
Echo "reading" & undeclaredToo           ' expect error 500
