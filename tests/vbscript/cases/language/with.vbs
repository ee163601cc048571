' With blocks.
Class Box
    Public Width, Height
    Public Inner
    Public Function Area() : Area = Width * Height : End Function
End Class
Set b = New Box
With b
    .Width = 3
    .Height = 4
    Echo .Area()                        ' expect: 12
    Set .Inner = New Box
    With .Inner
        .Width = 10
    End With
    Echo .Inner.Width, .Width           ' expect: 10 3
End With
Sub ShowWidth(x) : Echo "width " & x : End Sub
With b
    ShowWidth .Width                    ' expect: width 3
End With
Function Fresh() : Set Fresh = New Box : Fresh.Width = 7 : End Function
With Fresh()
    Echo .Width                         ' expect: 7
End With
With Nothing
End With
Echo "nothing is fine"                  ' expect: nothing is fine
'---
With 42                                 ' expect error 424
End With
'---
With Nothing
    x = .Width                          ' expect error 424
End With
'---
x = .Width                              ' expect error 505
