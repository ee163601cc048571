Game.Language.LoadLanguagePack Game.UserFolder & "/German.lpk"
Value = Game.Language.Constant("PlayerWon") & Join(Game.Language.ConstantKeys, ",")
