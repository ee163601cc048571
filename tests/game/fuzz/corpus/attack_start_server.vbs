Net.StartServer 8100
