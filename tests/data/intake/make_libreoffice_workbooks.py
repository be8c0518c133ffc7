#!/usr/bin/env python3
"""Has LibreOffice itself save the workbooks the spreadsheet input is tested against.

  programma.ods  ->  programma_lo.ods, programma_lo.xlsx, programma_lo.xls
  colli.csv      ->  colli_lo.ods, colli_lo.xlsx, colli_lo.xls

programma.ods (made by make_programma_ods.py) holds repeated rows and cells, styles and every
value type; colli.csv holds carton lines as an operator types them: identical adjoining
lines, amounts with a currency sign, percentages, dates, date-times, booleans and decimals.
LibreOffice types the CSV's values as it imports them (Italian numbers and dates, special
numbers detected) and saves each workbook with its own writers, as a user's copy would be.

The workbooks are committed, so the tests do not need LibreOffice. To make them again, on a
machine with LibreOffice (Debian: apt-get install libreoffice-calc-nogui), run in this folder:

    python3 make_libreoffice_workbooks.py

A private LibreOffice profile in a temporary folder keeps the result independent of the user's
settings: the locale is English (United States), so currency cells carry LibreOffice's default
currency, and no thumbnail is saved, which keeps the files small.
"""
import os
import shutil
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOFFICE = shutil.which('soffice') or shutil.which('libreoffice')

PROFILE = '''<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooSetupSystemLocale" oor:op="fuse"><value>en-US</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Save/Document"><prop oor:name="GenerateThumbnail" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
'''

# Separator ";", text in double quotes, UTF-8, from line 1, no column types, Italian (1040)
# numbers and dates, quoted fields not forced to text, special numbers detected.
CSV_IMPORT = 'CSV:59,34,76,1,,1040,false,true'

# What each source becomes: (source, import filter or None, [(target filter, file name)]).
CONVERSIONS = [
    ('programma.ods', None, [('ods:calc8', 'programma_lo.ods'),
                             ('xlsx:Calc MS Excel 2007 XML', 'programma_lo.xlsx'),
                             ('xls:MS Excel 97', 'programma_lo.xls')]),
    ('colli.csv', CSV_IMPORT, [('ods:calc8', 'colli_lo.ods'),
                               ('xlsx:Calc MS Excel 2007 XML', 'colli_lo.xlsx'),
                               ('xls:MS Excel 97', 'colli_lo.xls')]),
]


def main():
    if not SOFFICE:
        raise SystemExit('LibreOffice (soffice) not found: apt-get install libreoffice-calc-nogui')
    with tempfile.TemporaryDirectory() as work:
        profile = os.path.join(work, 'profile')
        os.makedirs(os.path.join(profile, 'user'))
        with open(os.path.join(profile, 'user', 'registrymodifications.xcu'), 'w', encoding='utf-8') as xcu:
            xcu.write(PROFILE)
        env = dict(os.environ, HOME=work, LC_ALL='C.UTF-8')
        for source, import_filter, targets in CONVERSIONS:
            stem = os.path.splitext(source)[0]
            for target_filter, name in targets:
                command = [SOFFICE, '-env:UserInstallation=file://' + profile, '--headless']
                if import_filter:
                    command.append('--infilter=' + import_filter)
                command += ['--convert-to', target_filter, '--outdir', work, os.path.join(HERE, source)]
                subprocess.run(command, check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                made = os.path.join(work, stem + os.path.splitext(name)[1])
                shutil.move(made, os.path.join(HERE, name))
                print(name, os.path.getsize(os.path.join(HERE, name)), 'bytes')


if __name__ == '__main__':
    main()
