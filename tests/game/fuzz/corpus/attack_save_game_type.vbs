Game.FileSystem.SaveFile "Classic.gtf", "x", False
