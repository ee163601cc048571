Function Value(Array)
If Array.Count(1) >= 3 Then Value = Array.Sum Else Value = 0
Select Case Array.Max
  Case 5, 6 : Value = Value + 1
  Case Else
End Select
End Function
