On Error Resume Next
Game.FileSystem.SaveFile "Classic.gtf", "x", False
f = Game.Types.FileName
Game.FileSystem.SaveFile f, "x", False
Game.FileSystem.SaveFile Left(f, InStrRev(f, "/")) & "classic.txt", "x", False
Game.FileSystem.SaveFile Game.UserFolder & "/Received.GTF", "x", True
