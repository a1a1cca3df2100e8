NOTE: AVR Code addresses are word addresses
All other addresses (including ones in FLASH) are byte addresses

Area                               Addr   Size   Decimal Bytes (Attributes)
--------------------------------   ----   ----   ------- ----- ------------
                        func_lit   0200   0004 =      4. bytes (rel,con,rom)

       Addr  Global Symbol
      -----  --------------------------------
       0200  __func_lit_start
       0204  __func_lit_end

Area                               Addr   Size   Decimal Bytes (Attributes)
--------------------------------   ----   ----   ------- ----- ------------
                            text   0300   0100 =    256. bytes (rel,con,rom)

       Addr  Global Symbol
      -----  --------------------------------
       0180  main
       0188  loop
       0200  __text_end

Area                               Addr   Size   Decimal Bytes (Attributes)
--------------------------------   ----   ----   ------- ----- ------------
                             lit   1000   1800 =   6144. bytes (rel,con,rom)

       Addr  Global Symbol
      -----  --------------------------------
       1000  table
       2800  __lit_end

Area                               Addr   Size   Decimal Bytes (Attributes)
--------------------------------   ----   ----   ------- ----- ------------
                             bss   0060   0280 =    640. bytes (rel,con,ram)

       Addr  Global Symbol
      -----  --------------------------------
       0060  buf1
       0810  buf2
       0900  __bss_end

Files Linked      [ module(s) ]

main.o	[ main ]
data.o	[ data ]

User Global Definitions

rambase = 0x60

User Base Address Definitions

lit = 0x1000
func_lit = 0x200
text = 0x300
bss = 0x60

