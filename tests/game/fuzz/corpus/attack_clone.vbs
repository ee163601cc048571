For i = 1 To 100000 : Set a = Game.Language.Clone : Next
