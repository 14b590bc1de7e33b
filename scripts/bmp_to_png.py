#!/usr/bin/env python3
"""Turns a 24-bit .bmp (as the KORVATIN test driver's "shot=" writes it) into a
.png, with nothing but the standard library: used for the README's picture."""
import struct, zlib, sys
data=open(sys.argv[1],'rb').read()
off=struct.unpack('<I',data[10:14])[0]; w,h=struct.unpack('<ii',data[18:26]); bpp=struct.unpack('<H',data[28:30])[0]
stride=((w*3+3)//4)*4
raw=b''
for y in range(abs(h)):
    r=data[off+(abs(h)-1-y)*stride: off+(abs(h)-1-y)*stride+w*3]
    px=bytearray()
    for i in range(0,len(r),3): px+=bytes((r[i+2],r[i+1],r[i]))
    raw+=b'\0'+bytes(px)
def chunk(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d)&0xffffffff)
png=b'\x89PNG\r\n\x1a\n'+chunk(b'IHDR',struct.pack('>IIBBBBB',w,abs(h),8,2,0,0,0))+chunk(b'IDAT',zlib.compress(raw,9))+chunk(b'IEND',b'')
open(sys.argv[2],'wb').write(png)
