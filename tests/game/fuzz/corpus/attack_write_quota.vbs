On Error Resume Next
s = Space(1000000)
For i = 1 To 40
    Game.FileSystem.SaveFile Game.UserFolder & "/q" & i & ".txt", s, False
Next
Value = Err.Number
