On Error Resume Next
For i = 1 To 1000
    Game.Players.AddPlayer "P" & i
    Game.Types.AddType 0, "E" & i, "Value = " & i
    Game.DataBase.AddLine -1, 0
Next
Value = Game.Players.PlayerCount + Game.Types.GameCount + Game.DataBase.LineCount
