#!/usr/bin/env python3
"""Makes the damaged-spreadsheet corpus of this folder (run it here).

sound.xls and sound.xlsx were written by the program's own Workbook::save
from the book soundBook() of tests/output/sheet_reader_test.cpp; sound.ods is
written below the way LibreOffice writes one (automatic styles, styled
columns, the trailing empty rows repeated to the end of the sheet). Every
other file is made from them with a fixed seed, so running this again gives
the same files:

  flip-*   bytes of the file overwritten at random (may read as a sound sheet
           with a changed value, or be refused as damaged)
  cut-*    the file cut short at a random point
  xml-*    an XML part of a zip changed and the zip written again with correct
           checksums, as a crafted file would be
  damaged-*  crafted files that must be refused as damaged
  toobig-*   crafted files that must be refused as too big
"""
import random
import re
import zipfile

SEED = 20261212


def ods_content():
    def cell(v, style=None):
        s = f' table:style-name="{style}"' if style else ''
        if isinstance(v, (int, float)):
            return (f'<table:table-cell{s} office:value-type="float" office:value="{v}">'
                    f'<text:p>{v}</text:p></table:table-cell>')
        if v is None:
            return '<table:table-cell/>'
        return f'<table:table-cell{s} office:value-type="string"><text:p>{v}</text:p></table:table-cell>'

    def table(name, rows):
        out = [f'<table:table table:name="{name}" table:style-name="ta1">',
               '<table:table-column table:style-name="co1" table:number-columns-repeated="2" '
               'table:default-cell-style-name="Default"/>',
               '<table:table-column table:style-name="co2" table:number-columns-repeated="1022" '
               'table:default-cell-style-name="Default"/>']
        for i, r in enumerate(rows):
            out.append('<table:table-row table:style-name="ro1">'
                       + ''.join(cell(v, 'ce1' if i == 0 else None) for v in r)
                       + '</table:table-row>')
        out.append('<table:table-row table:style-name="ro1" table:number-rows-repeated="1048500">'
                   '<table:table-cell table:number-columns-repeated="1024"/></table:table-row>')
        out.append('</table:table>')
        return ''.join(out)

    grades = [['学号', '姓名', '班级', '语文', '数学']]
    for i in range(40):
        grades.append([str(1001 + i), f'学生{i}', f'{1 + i % 3}班', 60.5 + i, None if i % 7 == 3 else 90 - i])
    courses = [['课程', '满分'], ['语文', 150], ['数学', 150]]
    styles = ('<office:automatic-styles>'
              '<style:style style:name="co1" style:family="table-column">'
              '<style:table-column-properties fo:break-before="auto" style:column-width="0.889in"/></style:style>'
              '<style:style style:name="co2" style:family="table-column">'
              '<style:table-column-properties fo:break-before="auto" style:column-width="1.2in"/></style:style>'
              '<style:style style:name="ro1" style:family="table-row">'
              '<style:table-row-properties style:row-height="0.178in" fo:break-before="auto" '
              'style:use-optimal-row-height="true"/></style:style>'
              '<style:style style:name="ta1" style:family="table" style:master-page-name="Default">'
              '<style:table-properties table:display="true" style:writing-mode="lr-tb"/></style:style>'
              '<number:number-style style:name="N1"><number:number number:decimal-places="1" '
              'number:min-integer-digits="1"/></number:number-style>'
              '<style:style style:name="ce1" style:family="table-cell" style:parent-style-name="Default" '
              'style:data-style-name="N1"><style:text-properties fo:font-weight="bold"/></style:style>'
              '</office:automatic-styles>')
    ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
          'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
          'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
          'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
          'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
          'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"')
    return ('<?xml version="1.0" encoding="UTF-8"?>'
            f'<office:document-content {ns} office:version="1.2">' + styles
            + '<office:body><office:spreadsheet>' + table('成绩表', grades) + table('sheet1', courses)
            + '</office:spreadsheet></office:body></office:document-content>')


def write_ods(path, content):
    manifest = ('<?xml version="1.0" encoding="UTF-8"?>'
                '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" '
                'manifest:version="1.2">'
                '<manifest:file-entry manifest:full-path="/" '
                'manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>'
                '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
                '</manifest:manifest>')
    with zipfile.ZipFile(path, 'w') as z:
        z.writestr(zipfile.ZipInfo('mimetype', (1980, 1, 1, 0, 0, 0)),
                   'application/vnd.oasis.opendocument.spreadsheet', compress_type=zipfile.ZIP_STORED)
        z.writestr(zipfile.ZipInfo('META-INF/manifest.xml', (1980, 1, 1, 0, 0, 0)), manifest,
                   compress_type=zipfile.ZIP_DEFLATED)
        z.writestr(zipfile.ZipInfo('content.xml', (1980, 1, 1, 0, 0, 0)), content,
                   compress_type=zipfile.ZIP_DEFLATED)


def rezip(src, dst, name, change):
    """Writes src again as dst with part `name` changed, checksums correct."""
    with zipfile.ZipFile(src) as z, zipfile.ZipFile(dst, 'w') as out:
        for info in z.infolist():
            data = z.read(info.filename)
            if info.filename == name:
                data = change(data)
            out.writestr(info, data, compress_type=info.compress_type)


def flip(data, rnd):
    b = bytearray(data)
    for _ in range(rnd.randint(1, 8)):
        b[rnd.randrange(len(b))] = rnd.randrange(256)
    return bytes(b)


def cut(data, rnd):
    return data[:rnd.randrange(16, len(data))]


TOKENS = [b'<', b'>', b'"', b'/', b'=', b'999999999', b'XFD1048576', b'-1', b'&', b'&#0;', b'\x00', b'r="']


def xml_damage(data, rnd):
    b = bytearray(data)
    for _ in range(rnd.randint(1, 5)):
        p = rnd.randrange(len(b))
        if rnd.random() < 0.5:
            b[p] = rnd.randrange(256)
        else:
            b[p:p + rnd.randint(0, 3)] = rnd.choice(TOKENS)
    return bytes(b)


def main():
    write_ods('sound.ods', ods_content())
    rnd = random.Random(SEED)
    sources = {ext: open('sound' + ext, 'rb').read() for ext in ('.xls', '.xlsx', '.ods')}
    counts = {'.xls': (14, 4), '.xlsx': (5, 4), '.ods': (4, 3)}
    for ext, (flips, cuts) in counts.items():
        for i in range(flips):
            open(f'flip-{i:02d}{ext}', 'wb').write(flip(sources[ext], rnd))
        for i in range(cuts):
            open(f'cut-{i:02d}{ext}', 'wb').write(cut(sources[ext], rnd))
    parts = {'.xlsx': ['xl/worksheets/sheet1.xml', 'xl/sharedStrings.xml', 'xl/workbook.xml'],
             '.ods': ['content.xml']}
    for ext, names in parts.items():
        for i in range(6):
            rezip('sound' + ext, f'xml-{i:02d}{ext}', rnd.choice(names), lambda d: xml_damage(d, rnd))

    # One cell in the last column, 3,000 rows down: a 7 KB file whose
    # used area is 3,000 x 16,384 cells.
    rezip('sound.xlsx', 'toobig-xfd.xlsx', 'xl/worksheets/sheet1.xml',
          lambda d: d.replace(b'</sheetData>', b'<row r="3000"><c r="XFD3000"><v>1</v></c></row></sheetData>', 1))
    # A cell beyond the last row and column no program can write.
    rezip('sound.xlsx', 'damaged-beyond.xlsx', 'xl/worksheets/sheet1.xml',
          lambda d: d.replace(b'</sheetData>', b'<row r="99999999"><c r="XFDZZ99999999"><v>1</v></c></row></sheetData>', 1))
    # A value repeated across two billion columns, and two billion empty
    # columns (orcus would step through each of them).
    rezip('sound.ods', 'damaged-repeat-value.ods', 'content.xml',
          lambda d: d.replace(b'<table:table-cell office:value-type="float" office:value="150">',
                              b'<table:table-cell table:number-columns-repeated="2000000000" '
                              b'office:value-type="float" office:value="150">', 1))
    rezip('sound.ods', 'damaged-repeat-empty.ods', 'content.xml',
          lambda d: d.replace(b'table:number-columns-repeated="1024"/>',
                              b'table:number-columns-repeated="2000000000"/>'))
    # A value filled down a billion rows.
    rezip('sound.ods', 'damaged-repeat-rows.ods', 'content.xml',
          lambda d: re.sub(rb'<table:table-row table:style-name="ro1">(<table:table-cell office:value-type="string"><text:p>\xe8\xaf\xad)',
                           rb'<table:table-row table:style-name="ro1" table:number-rows-repeated="1000000000">\1', d, count=1))
    # A zip whose directory claims a part unpacks to 4 GB.
    data = bytearray(sources['.xlsx'])
    at = data.rfind(b'PK\x01\x02')
    data[at + 24:at + 28] = b'\xfe\xff\xff\xff'
    open('damaged-claims-4gb.xlsx', 'wb').write(bytes(data))
    # Sector chains that run in a circle: the directory's chain points back
    # to itself, and the workbook stream's first sector to itself.
    data = bytearray(sources['.xls'])
    fat_sector = int.from_bytes(data[76:80], 'little')
    dir_sector = int.from_bytes(data[48:52], 'little')
    fat_at = 512 * (fat_sector + 1)
    loop = bytearray(data)
    loop[fat_at + 4 * dir_sector:fat_at + 4 * dir_sector + 4] = dir_sector.to_bytes(4, 'little')
    open('damaged-dir-loop.xls', 'wb').write(bytes(loop))
    loop = bytearray(data)
    loop[fat_at:fat_at + 4] = (0).to_bytes(4, 'little')
    open('damaged-stream-loop.xls', 'wb').write(bytes(loop))
    # Five bytes overwritten: FreeXL 1.0.6 crashes on this file.
    open('damaged-flip-706.xls', 'wb').write(flip(sources['.xls'], random.Random(706)))


if __name__ == '__main__':
    main()
