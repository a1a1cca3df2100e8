NOTE: AVR Code addresses are word addresses
All other addresses (including ones in FLASH) are byte addresses

Area                               Addr   Size   Decimal Bytes (Attributes)
--------------------------------   ----   ----   ------- ----- ------------
                            text   0000   002E =     46. bytes (rel,con,rom)

       Addr  Global Symbol
      -----  --------------------------------
       0000  main
       0008  loop
       0012  f1
       0013  f2
       0014  putc
       0017  __text_end

Area                               Addr   Size   Decimal Bytes (Attributes)
--------------------------------   ----   ----   ------- ----- ------------
                             bss   0100   000C =     12. bytes (rel,con,ram)

       Addr  Global Symbol
      -----  --------------------------------
       0100  buf
       0108  tailbuf
       010C  __bss_end

Area                               Start  End    Decimal Bytes (Attributes)
--------------------------------   ----   ----   ------- ----- ------------
                           iotab   0040   0004 =      4. bytes (abs,ovr,rom)

       Addr  Global Symbol
      -----  --------------------------------
       0040  io_a
       0042  io_b

Area                               Addr   Size   Decimal Bytes (Attributes)
--------------------------------   ----   ----   ------- ----- ------------
                           zpage   0300   0020 =     32. bytes (rel,con,pag,rom)

       Addr  Global Symbol
      -----  --------------------------------
       0304  zp0
       0320  __zpage_end

Area                               Start  End    Decimal Bytes (Attributes)
--------------------------------   ----   ----   ------- ----- ------------
                            abs0   0000   0000 =      0. bytes (abs,ovr,rom)

Files Linked      [ module(s) ]

main.o	[ main ]
mods.o	[ a_module_with_thirty_chars_001, a_module_with_thirty_chars_002, a_module_of_25_characters ]
[ tail ]
<library>	[ uart ]

User Global Definitions

stack_top = 0x8ff
twice = 0x11fe

User Base Address Definitions

bss = 0x100
zpage = 0x300
nosuch=0x10

