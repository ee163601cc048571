Game.Language.Constant("Congratulations") & Game.LocalInfo.DecimalSeparator & Game.Language.Clone.HasConstant("x")
