' Instances that point at each other, and terminators that run at teardown.
Class N
  Public other
  Public name
  Private Sub Class_Terminate : Echo "bye " & name : End Sub
End Class
For i = 1 To 3
  Set a = New N : a.name = "a" & i
  Set b = New N : b.name = "b" & i
  Set a.other = b : Set b.other = a
Next
Set a = Nothing
ReDim keep(10)
For i = 0 To 10 : keep(i) = Space(100) : Next
Erase keep
