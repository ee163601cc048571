Game.Types.AddType 0, "T", Space(16000000)
