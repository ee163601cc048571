Value = Game.Players.PlayerCount + Game.Dices.DiceCount
Game.DataBase.CellText(1, 1) = CStr(Array.Summarize)
Game.Players.PlayerName(0) = "Carl"
s = Net.NetStatus & Net.NetType & Net.Name & Net.ClientCount & Net.Connected
If Form Is Nothing Then Value = Value + Len(s)
Value = Value + Game.Types.CalulateValue("Chance", Game.Dices.DiceArray)
