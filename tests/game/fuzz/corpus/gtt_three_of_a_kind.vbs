If Array.Condition("Value = Array >= 3") Then Value = Array.Summarize
