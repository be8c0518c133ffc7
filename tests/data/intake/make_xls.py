#!/usr/bin/env python3
"""Writes spedizione.xls: a tiny Excel 97-2003 (BIFF8) workbook for the spreadsheet input tests.

The same content as spedizione.ods: a heading row, a shipment line with a date, numbers and
accented text, an empty row, a second line; a second sheet that must be ignored. The records
are the few a reader needs, in an OLE2 compound file with a single "Workbook" stream.
"""
import struct

END_OF_CHAIN, FAT_SECTOR, FREE, NO_STREAM = 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFF, 0xFFFFFFFF


def record(kind, data=b''):
    return struct.pack('<HH', kind, len(data)) + data


def bof(kind):
    return record(0x0809, struct.pack('<HHHHII', 0x0600, kind, 0x0DBB, 0x07CC, 0, 0x06))


def xf(number_format, style):
    flags = 0xFFF5 if style else 0x0001
    return record(0x00E0, struct.pack('<HHHBBBBIIH', 0, number_format, flags, 0x20, 0, 0, 0, 0, 0, 0x20C0))


def unicode_string(text, long_count):
    try:
        raw, flag = text.encode('latin-1'), 0
    except UnicodeEncodeError:
        raw, flag = text.encode('utf-16-le'), 1
    count = struct.pack('<H', len(text)) if long_count else struct.pack('<B', len(text))
    return count + bytes([flag]) + raw


def dimensions(rows, columns):
    return record(0x0200, struct.pack('<IIHHH', 0, rows, 0, columns, 0))


def label(row, column, index):
    return record(0x00FD, struct.pack('<HHHI', row, column, 15, index))


def number(row, column, value, xf_index=15):
    return record(0x0203, struct.pack('<HHHd', row, column, xf_index, value))


def rk(row, column, integer):
    return record(0x027E, struct.pack('<HHHI', row, column, 15, (integer << 2) | 2))


strings = ['File Number', 'Date', 'Shipment No', 'F1', 'Citt\u00e0 \u20ac', 'ignorato']
DATE_XF, DECIMALS_XF = 16, 17
sheets = [
    bof(0x0010) + dimensions(4, 6)
    + label(0, 0, 0) + label(0, 1, 1) + label(0, 2, 2)
    + label(1, 0, 3) + number(1, 1, 45356.0, DATE_XF) + number(1, 2, 7.0) + number(1, 3, 12.5, DECIMALS_XF)
    + label(1, 5, 4)
    + label(3, 0, 3) + rk(3, 2, 8)
    + record(0x000A),
    bof(0x0010) + dimensions(1, 1) + label(0, 0, 5) + record(0x000A),
]


def globals_stream(sheet_offsets):
    body = bof(0x0005) + record(0x0042, struct.pack('<H', 1200)) + record(0x0022, struct.pack('<H', 0))
    body += record(0x0031, struct.pack('<HHHHHBBBB', 200, 0, 0x7FFF, 400, 0, 0, 0, 0, 0) + unicode_string('Arial', False))
    body += b''.join(xf(0, True) for _ in range(15)) + xf(0, False) + xf(14, False) + xf(2, False)
    for offset, name in zip(sheet_offsets, ['Spedizioni', 'Altro']):
        body += record(0x0085, struct.pack('<IBB', offset, 0, 0) + unicode_string(name, False))
    sst = struct.pack('<II', len(strings), len(strings)) + b''.join(unicode_string(s, True) for s in strings)
    body += record(0x00FC, sst)
    # Streams shorter than 4096 bytes would go to the mini stream: some filler keeps it simple.
    while len(body) < 4200:
        body += record(0x005C, b'corvelane'.ljust(112, b' '))
    return body + record(0x000A)


# The sheet offsets depend on the length of the globals, which does not depend on them.
first = len(globals_stream([0, 0]))
workbook = globals_stream([first, first + len(sheets[0])]) + sheets[0] + sheets[1]
workbook += b'\0' * (-len(workbook) % 512)
stream_sectors = len(workbook) // 512

fat = [FAT_SECTOR, END_OF_CHAIN] + [2 + i + 1 for i in range(stream_sectors - 1)] + [END_OF_CHAIN]
fat += [FREE] * (128 - len(fat))
header = (b'\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1' + b'\0' * 16 + struct.pack('<HHHHH', 0x3E, 3, 0xFFFE, 9, 6)
          + b'\0' * 6 + struct.pack('<IIIIIIIII', 0, 1, 1, 0, 4096, END_OF_CHAIN, 0, END_OF_CHAIN, 0)
          + struct.pack('<I', 0) + struct.pack('<I', FREE) * 108)


def entry(name, kind, child, start, size):
    encoded = name.encode('utf-16-le') + b'\0\0'
    return (encoded.ljust(64, b'\0') + struct.pack('<HBBIII', len(encoded), kind, 1, NO_STREAM, NO_STREAM, child)
            + b'\0' * 16 + struct.pack('<I', 0) + b'\0' * 16 + struct.pack('<III', start, size, 0))


directory = (entry('Root Entry', 5, 1, END_OF_CHAIN, 0) + entry('Workbook', 2, NO_STREAM, 2, len(workbook))
             + b'\0' * 256)
assert len(header) == 512 and len(directory) == 512
with open('spedizione.xls', 'wb') as out:
    out.write(header + struct.pack('<128I', *fat) + directory + workbook)
