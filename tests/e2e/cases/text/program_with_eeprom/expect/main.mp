NOTE: AVR Code addresses are word addresses
All other addresses (including ones in FLASH) are byte addresses

Area                               Addr   Size   Decimal Bytes (Attributes)
--------------------------------   ----   ----   ------- ----- ------------
                          vector   0000   0068 =    104. bytes (rel,con,rom)

       Addr  Global Symbol
      -----  --------------------------------
       0000  __vectors
       0068  __vector_end

Area                               Addr   Size   Decimal Bytes (Attributes)
--------------------------------   ----   ----   ------- ----- ------------
                            text   0068   003C =     60. bytes (rel,con,rom)

       Addr  Global Symbol
      -----  --------------------------------
       0034  __start
       0034  __text_start
       0048  __exit
       004B  __bad_interrupt
       004C  main
       0050  helper
       0052  __text_end

Area                               Addr   Size   Decimal Bytes (Attributes)
--------------------------------   ----   ----   ------- ----- ------------
                           idata   00A4   0002 =      2. bytes (rel,con,rom)

       Addr  Global Symbol
      -----  --------------------------------
       00A4  __idata_start
       00A6  __idata_end

Area                               Addr   Size   Decimal Bytes (Attributes)
--------------------------------   ----   ----   ------- ----- ------------
                            data   0100   0002 =      2. bytes (rel,con,ram)

       Addr  Global Symbol
      -----  --------------------------------
       0100  __data_start
       0100  counter
       0102  __data_end

Area                               Addr   Size   Decimal Bytes (Attributes)
--------------------------------   ----   ----   ------- ----- ------------
                          eeprom   0000   0004 =      4. bytes (rel,con,rom)

       Addr  Global Symbol
      -----  --------------------------------
       0004  __eeprom_end

Files Linked      [ module(s) ]

lib/crtAVR.o	[ crtAVR ]
main.o	[ main ]
util.o	[ util ]
<library>	

User Base Address Definitions

eeprom = 0x0
data = 0x100

