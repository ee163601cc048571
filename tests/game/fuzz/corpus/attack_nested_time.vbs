For i = 1 To 100000 : x = Game.Script.Execute("t = Timer : Do While Timer - t < 1.9 : Loop", 0) : Next
