NOTE: AVR Code addresses are word addresses
All other addresses (including ones in FLASH) are byte addresses

Area                               Addr   Size   Decimal Bytes (Attributes)
--------------------------------   ----   ----   ------- ----- ------------
                            text   0000   0014 =     20. bytes (rel,con,rom)

       Addr  Global Symbol
      -----  --------------------------------
       0000  main
       0002  x
       0003  c
       0006  a
       000A  __text_end

Files Linked      [ module(s) ]

main.o	[ main ]
<library>	[ modx, modc, moda ]

