NOTE: AVR Code addresses are word addresses
All other addresses (including ones in FLASH) are byte addresses

Area                               Addr   Size   Decimal Bytes (Attributes)
--------------------------------   ----   ----   ------- ----- ------------
                            text   0000   0004 =      4. bytes (rel,con,rom)

       Addr  Global Symbol
      -----  --------------------------------
       0000  __start
       0001  start
       0002  __text_end

Files Linked      [ module(s) ]

lib/crtAVR.o	[ crt ]
main.o	[ tiny ]
<library>	

