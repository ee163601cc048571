Net.Connect "127.0.0.1", 8100
