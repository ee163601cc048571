For i = 1 To 100 : Game.FileSystem.SaveFile "x.txt", Space(16000000), True : Next
