NOTE: AVR Code addresses are word addresses
All other addresses (including ones in FLASH) are byte addresses

Area                               Addr   Size   Decimal Bytes (Attributes)
--------------------------------   ----   ----   ------- ----- ------------
                            text   0000   0004 =      4. bytes (rel,con,rom)

       Addr  Global Symbol
      -----  --------------------------------
       0000  main
       0002  __text_end
       0091  absval

Files Linked      [ module(s) ]

main.o	[ main ]

User Global Definitions

p1 = 0x7
p2 = 0x9
p3 = 0x5
p4 = 0x10
p5 = 0x10
mix = 0x5
neg = 0xffffffff
hi = 0x12
lo = 0x34
chr = 0x41
pair = 0x4241
hex = 0x30
dec = 0xf
bin = 0x5
oct = 0x2d
hash = 0x20
sym = 0x12a
spaced = 0xe
colon = 0x6

