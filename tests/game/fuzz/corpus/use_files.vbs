Game.FileSystem.SaveFile Game.UserFolder & "/scores.txt", "Bob," & Array.Summarize & vbCrLf, True
Value = Len(Game.FileSystem.LoadFile(Game.UserFolder & "/scores.txt"))
Game.Types.LoadData Game.UserFolder & "/Received.gtf"
Value = Value + Game.Types.GameCount
