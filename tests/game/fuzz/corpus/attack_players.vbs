For i = 1 To 1000 : Game.Players.AddPlayer Space(1000000) : Next
