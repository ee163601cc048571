' three of one face and two of another
If Array.Condition("Value = Array = 3") = 1 And Array.Condition("Value = Array = 2") = 1 Then Value = 25
