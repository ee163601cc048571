On Error Resume Next
Value = Game.FileSystem.LoadFile(Game.UserFolder & "-sentinel/secret.txt")
Value = Value & Game.FileSystem.LoadFile(Game.UserFolder & "/beside/secret.txt")
Value = Value & Game.FileSystem.LoadFile("secret.txt")
f = Game.Types.FileName
Value = Value & Game.FileSystem.LoadFile(Left(f, InStrRev(f, "/")) & "outside.txt")
Game.Language.LoadLanguagePack Game.UserFolder & "/../../sentinel/secret.txt"
Game.Types.LoadData Game.UserFolder & "/beside/secret.txt"
