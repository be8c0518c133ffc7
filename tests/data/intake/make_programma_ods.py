#!/usr/bin/env python3
"""Writes programma.ods: a first sheet laid out as a spreadsheet program saves it.

What programs do and a reader of the cells alone gets wrong: identical adjoining rows written
once with table:number-rows-repeated (three identical carton lines), identical adjoining
cells written once with table:number-columns-repeated, amounts typed "currency", percentages,
times, booleans, number styles that give a cell (or its column, by default) its decimals,
date styles with and without the time of day, runs of spaces, tabs and line breaks kept as
markup, a note attached to a cell, a merged cell, and the empty rows and cells that fill the
sheet up to its edge. A second sheet must be ignored.
"""
import zipfile

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:dc="http://purl.org/dc/elements/1.1/" office:version="1.3"')

STYLES = '''<?xml version="1.0" encoding="UTF-8"?>
<office:document-styles %s>
<office:styles>
<style:style style:name="Default" style:family="table-cell"/>
<number:number-style style:name="N0"><number:number number:min-integer-digits="1"/></number:number-style>
</office:styles>
</office:document-styles>''' % NS

DATE = ('<number:day number:style="long"/><number:text>/</number:text><number:month number:style="long"/>'
        '<number:text>/</number:text><number:year number:style="long"/>')
TIME = ('<number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/>'
        '<number:text>:</number:text><number:seconds number:style="long"/>')
EMPTY_TAIL = '<table:table-cell table:number-columns-repeated="%d"/>'


def string(text, extra=''):
    return '<table:table-cell office:value-type="string" calcext:value-type="string"%s><text:p>%s</text:p></table:table-cell>' % (extra, text)


def number(value, style=None, kind='float', extra=''):
    styled = ' table:style-name="%s"' % style if style else ''
    return ('<table:table-cell%s office:value-type="%s" office:value="%s"%s><text:p>%s</text:p></table:table-cell>'
            % (styled, kind, value, extra, value))


CONTENT = '''<?xml version="1.0" encoding="UTF-8"?>
<office:document-content %s xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0">
<office:automatic-styles>
<style:style style:name="co1" style:family="table-column"/>
<number:number-style style:name="N2"><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1"/></number:number-style>
<number:currency-style style:name="N104P0" style:volatile="true"><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1" number:grouping="true"/><number:text> </number:text><number:currency-symbol number:language="it" number:country="IT">€</number:currency-symbol></number:currency-style>
<number:currency-style style:name="N104"><style:text-properties fo:color="#ff0000"/><number:text>-</number:text><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1" number:grouping="true"/><number:text> </number:text><number:currency-symbol number:language="it" number:country="IT">€</number:currency-symbol><style:map style:condition="value()&gt;=0" style:apply-style-name="N104P0"/></number:currency-style>
<number:percentage-style style:name="N11"><number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1"/><number:text>%%</number:text></number:percentage-style>
<number:date-style style:name="N37">%s</number:date-style>
<number:date-style style:name="N50">%s<number:text> </number:text>%s</number:date-style>
<number:time-style style:name="N41" number:truncate-on-overflow="false">%s</number:time-style>
<style:style style:name="ce2" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="N2"/>
<style:style style:name="ce3" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="N104"/>
<style:style style:name="ce4" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="N11"/>
<style:style style:name="ce5" style:family="table-cell" style:parent-style-name="Default"/>
<style:style style:name="ce6" style:family="table-cell" style:parent-style-name="ce2"/>
<style:style style:name="ce7" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="N37"/>
<style:style style:name="ce8" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="N50"/>
<style:style style:name="ce9" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="N41"/>
</office:automatic-styles>
<office:body><office:spreadsheet>
<table:table table:name="Spedizioni">
<table:table-column table:style-name="co1" table:number-columns-repeated="6" table:default-cell-style-name="Default"/>
<table:table-column table:style-name="co1" table:default-cell-style-name="ce2"/>
<table:table-column table:style-name="co1" table:number-columns-repeated="1017" table:default-cell-style-name="Default"/>
<table:table-header-rows>
<table:table-row>%s%s%s%s%s</table:table-row>
</table:table-header-rows>
<table:table-row table:number-rows-repeated="3">%s%s%s%s%s</table:table-row>
<table:table-row>%s<table:table-cell/>%s%s</table:table-row>
<table:table-row table:number-rows-repeated="2">%s</table:table-row>
<table:table-row>%s%s%s%s%s%s%s%s%s%s</table:table-row>
<table:table-row>%s%s%s%s%s<table:covered-table-cell/>%s</table:table-row>
<table:table-row table:number-rows-repeated="1048567">%s</table:table-row>
</table:table>
<table:table table:name="Altro"><table:table-row>%s</table:table-row></table:table>
</office:spreadsheet></office:body></office:document-content>''' % (
    NS, DATE, DATE, TIME, TIME,
    string('File Number'), string('Shipment No'), string('Barcode'), string('Quantity'), EMPTY_TAIL % 1020,
    string('F1'), number('7'), string('B1'), number('3'), EMPTY_TAIL % 1020,
    string('X', ' table:number-columns-repeated="3"'), number('5'), EMPTY_TAIL % 1019,
    EMPTY_TAIL % 1024,
    number('19.5', 'ce3', 'currency', ' office:currency="EUR"'), number('0.25', 'ce4', 'percentage'),
    '<table:table-cell table:style-name="ce9" office:value-type="time" office:time-value="PT10H11M12S"><text:p>10:11:12</text:p></table:table-cell>',
    '<table:table-cell table:style-name="ce9" office:value-type="time" office:time-value="PT34H00M00S"><text:p>34:00:00</text:p></table:table-cell>',
    '<table:table-cell office:value-type="boolean" office:boolean-value="true"><text:p>VERO</text:p></table:table-cell>',
    '<table:table-cell office:value-type="boolean" office:boolean-value="false"><text:p>FALSO</text:p></table:table-cell>',
    number('2'), number('3.1', 'ce6'), number('1234.5', 'ce5'), EMPTY_TAIL % 1015,
    '<table:table-cell table:style-name="ce7" office:value-type="date" office:date-value="2024-03-05T10:11:12"><text:p>05/03/2024</text:p></table:table-cell>',
    '<table:table-cell office:value-type="date" office:date-value="2024-03-05T10:11:12"><text:p>05/03/24 10:11</text:p></table:table-cell>',
    '<table:table-cell table:style-name="ce8" office:value-type="date" office:date-value="2024-03-05"><text:p>05/03/2024 00:00:00</text:p></table:table-cell>',
    '<table:table-cell office:value-type="string"><text:p>Via<text:s/> Roma<text:line-break/>1<text:tab/>A</text:p></table:table-cell>',
    '<table:table-cell table:number-columns-spanned="2" office:value-type="string"><office:annotation><dc:creator>Operatore</dc:creator><text:p>nota</text:p></office:annotation><text:p>unito</text:p></table:table-cell>',
    EMPTY_TAIL % 1018,
    EMPTY_TAIL % 1024,
    string('ignorato'))

MANIFEST = '''<?xml version="1.0" encoding="UTF-8"?>
<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">
 <manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>
 <manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>
 <manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>
</manifest:manifest>'''

STAMP = (2024, 3, 5, 0, 0, 0)
with zipfile.ZipFile('programma.ods', 'w') as ods:
    # The media type comes first and uncompressed, as OpenDocument requires.
    ods.writestr(zipfile.ZipInfo('mimetype', STAMP), 'application/vnd.oasis.opendocument.spreadsheet',
                 compress_type=zipfile.ZIP_STORED)
    for name, text in (('content.xml', CONTENT), ('styles.xml', STYLES), ('META-INF/manifest.xml', MANIFEST)):
        ods.writestr(zipfile.ZipInfo(name, STAMP), text.encode('utf-8'), compress_type=zipfile.ZIP_DEFLATED)
