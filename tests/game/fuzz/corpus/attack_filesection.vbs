i = 1
s = Net.FileSection("/etc/passwd", i)
Value = s
