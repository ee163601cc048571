' The safe subset: no objects from outside, no user interface.
On Error Resume Next
Set fso = CreateObject("Scripting.FileSystemObject")
Echo Err.Number, IsEmpty(fso)           ' expect: 429 True
Err.Clear
Set o = GetObject("winmgmts:")
Echo Err.Number                         ' expect: 429
Err.Clear
MsgBox "hello"
Echo Err.Number                         ' expect: 70
Err.Clear
x = InputBox("name?")
Echo Err.Number                         ' expect: 70
'---
x = CreateObject("WScript.Shell")       ' expect error 429: WScript.Shell
'---
MsgBox "no"                             ' expect error 70
'---
' engine: allowUI=1
r = MsgBox("asked")                     ' expect: MsgBox: asked
Echo r                                  ' expect: 1
