#!/usr/bin/env python3
"""Writes spedizione.ods: a tiny OpenDocument spreadsheet for the spreadsheet input tests.

First sheet: a heading row, a shipment line with a date, numbers, a date-time and accented
text, an empty row, and a second line; a second sheet that must be ignored.
"""
import zipfile

CONTENT = '''<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" office:version="1.2">
<office:body><office:spreadsheet>
<table:table table:name="Spedizioni">
<table:table-row>
<table:table-cell office:value-type="string"><text:p>File Number</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>Date</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>Shipment No</text:p></table:table-cell>
</table:table-row>
<table:table-row>
<table:table-cell office:value-type="string"><text:p>F1</text:p></table:table-cell>
<table:table-cell office:value-type="date" office:date-value="2024-03-05"><text:p>05/03/2024</text:p></table:table-cell>
<table:table-cell office:value-type="float" office:value="7"><text:p>7</text:p></table:table-cell>
<table:table-cell office:value-type="float" office:value="12.5"><text:p>12,5</text:p></table:table-cell>
<table:table-cell office:value-type="date" office:date-value="2024-03-05T10:11:12"><text:p>05/03/2024 10:11:12</text:p></table:table-cell>
<table:table-cell office:value-type="string"><text:p>Citt\u00e0 \u20ac</text:p></table:table-cell>
</table:table-row>
<table:table-row><table:table-cell table:number-columns-repeated="3"/></table:table-row>
<table:table-row>
<table:table-cell office:value-type="string"><text:p>F1</text:p></table:table-cell>
<table:table-cell/>
<table:table-cell office:value-type="float" office:value="8"><text:p>8</text:p></table:table-cell>
</table:table-row>
</table:table>
<table:table table:name="Altro"><table:table-row><table:table-cell office:value-type="string"><text:p>ignorato</text:p></table:table-cell></table:table-row></table:table>
</office:spreadsheet></office:body></office:document-content>'''

MANIFEST = '''<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">
 <manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>
 <manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>
</manifest:manifest>'''

with zipfile.ZipFile('spedizione.ods', 'w') as ods:
    # The media type comes first and uncompressed, as OpenDocument requires.
    ods.writestr(zipfile.ZipInfo('mimetype', (2024, 3, 5, 0, 0, 0)),
                 'application/vnd.oasis.opendocument.spreadsheet', compress_type=zipfile.ZIP_STORED)
    ods.writestr(zipfile.ZipInfo('content.xml', (2024, 3, 5, 0, 0, 0)), CONTENT.encode('utf-8'),
                 compress_type=zipfile.ZIP_DEFLATED)
    ods.writestr(zipfile.ZipInfo('META-INF/manifest.xml', (2024, 3, 5, 0, 0, 0)), MANIFEST,
                 compress_type=zipfile.ZIP_DEFLATED)
