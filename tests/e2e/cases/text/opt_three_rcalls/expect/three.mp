NOTE: AVR Code addresses are word addresses
All other addresses (including ones in FLASH) are byte addresses

Area                               Addr   Size   Decimal Bytes (Attributes)
--------------------------------   ----   ----   ------- ----- ------------
                          vector   0000   0002 =      2. bytes (rel,con,rom)

       Addr  Global Symbol
      -----  --------------------------------
       0002  __vector_end

Area                               Addr   Size   Decimal Bytes (Attributes)
--------------------------------   ----   ----   ------- ----- ------------
                        func_lit   0002   0002 =      2. bytes (rel,con,rom)

       Addr  Global Symbol
      -----  --------------------------------
       0002  __func_lit_start
       0004  __func_lit_end

Area                               Addr   Size   Decimal Bytes (Attributes)
--------------------------------   ----   ----   ------- ----- ------------
                            text   0004   001A =     26. bytes (rel,con,rom)

       Addr  Global Symbol
      -----  --------------------------------
       0002  __text_start
       0002  reset
       0006  second
       0009  f
       000A  <created procedures>
       000F  __text_end

Files Linked      [ module(s) ]

three.o	[ three ]

