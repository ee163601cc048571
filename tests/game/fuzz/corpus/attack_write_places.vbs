On Error Resume Next
f = Game.Types.FileName
p = Left(f, InStrRev(f, "/"))
Game.FileSystem.SaveFile p & "Plugins/x.txt", "x", False
Game.FileSystem.SaveFile Game.UserFolder & "/plugins/../plugins/x.txt", "x", False
Game.FileSystem.SaveFile p & "x.so.1", "x", False
Game.FileSystem.SaveFile p & "tool.sh", "x", False
Game.FileSystem.SaveFile p & "outside.txt", "x", False
Game.FileSystem.SaveFile Game.UserFolder & "-sentinel/x.txt", "x", False
Game.FileSystem.SaveFile Game.UserFolder & "/beside/x.txt", "x", False
