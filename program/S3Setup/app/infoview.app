Dayweave 1998 Useful Information viewer for the Psion 3a, 3c and Siena.
