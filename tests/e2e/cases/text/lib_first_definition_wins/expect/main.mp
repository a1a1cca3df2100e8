NOTE: AVR Code addresses are word addresses
All other addresses (including ones in FLASH) are byte addresses

Area                               Addr   Size   Decimal Bytes (Attributes)
--------------------------------   ----   ----   ------- ----- ------------
                            text   0000   0008 =      8. bytes (rel,con,rom)

       Addr  Global Symbol
      -----  --------------------------------
       0000  main
       0001  dup
       0002  util
       0003  both
       0004  __text_end

Files Linked      [ module(s) ]

main.o	[ main ]
util.o	[ util ]
<library>	[ p1 ]

