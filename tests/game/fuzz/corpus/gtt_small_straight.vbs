InRow = 0
For Face = 1 To 6
    If Array.Source(Face) > 0 Then InRow = InRow + 1 Else InRow = 0
    If InRow >= 4 Then Value = 30
Next
