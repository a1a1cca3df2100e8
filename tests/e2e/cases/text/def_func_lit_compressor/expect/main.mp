NOTE: AVR Code addresses are word addresses
All other addresses (including ones in FLASH) are byte addresses

Area                               Addr   Size   Decimal Bytes (Attributes)
--------------------------------   ----   ----   ------- ----- ------------
                            text   0200   0002 =      2. bytes (rel,con,rom)

       Addr  Global Symbol
      -----  --------------------------------
       0100  main
       0101  __text_end

Area                               Addr   Size   Decimal Bytes (Attributes)
--------------------------------   ----   ----   ------- ----- ------------
                        func_lit   0100   3000 =  12288. bytes (rel,con,rom)

       Addr  Global Symbol
      -----  --------------------------------
       0100  __func_lit_start
       3100  __func_lit_end

Files Linked      [ module(s) ]

main.o	[ main ]

User Base Address Definitions

func_lit = 0x100
text = 0x200

