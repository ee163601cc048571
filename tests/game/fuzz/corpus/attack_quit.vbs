Game.Script.Quit
