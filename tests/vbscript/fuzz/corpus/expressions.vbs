x = -3 ^ 2 + 7 Mod 4 + 2 & "a" : y = Not 1 = 0 And (2 > 1 Or Null)
z = &HFFFF& + &O17 + 1.5E+3 + .5 + #1/2/2000# - 10.
s = "say ""hi""" & [my var] & vbCrLf : t = x _
  + y
