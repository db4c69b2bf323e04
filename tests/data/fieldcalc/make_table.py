#!/usr/bin/python3
"""Makes expressions.tsv from expressions.txt: each expression's CStr through LibreOffice
Basic with Option VBASupport 1 (headless soffice, a fresh user profile), or for lines
marked "cp932" from Python's code page 932 codec, or for "vb" lines from the values given
here. Run by hand when the list changes; not part of the build or of CI.
Usage: make_table.py   (writes expressions.tsv beside itself; the macro goes to Module1.xba)
"""

import os
import re
import shutil
import subprocess
import tempfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))

VB_VALUES = {
    '-2 ^ 2': '-4',
    '1 & Null': '1',
    'Round(2.345, 2)': '2.34',
    'IIf(IsDate("2024/1/2"), "yes", "no")': 'yes',
    'Format(DateValue("2024/1/2"), "yyyy/mm/dd")': '2024/01/02',
    'Format(CDate("2024/1/2 3:04:05"), "yyyy/mm/dd")': '2024/01/02',
    'Second(CDate("2024/1/2 3:04:05"))': '5',
    # Era dates, as the Japanese script rules read them.
    'Format(CDate("平成31年4月30日"), "yyyy/mm/dd")': '2019/04/30',
    'Format(DateValue("令和元年5月1日"), "yyyy/mm/dd")': '2019/05/01',
    'Format(CDate("S64/1/7"), "yyyy/mm/dd")': '1989/01/07',
    'Format(DateValue("T1/7/30"), "yyyy/mm/dd")': '1912/07/30',
    'Format(CDate("M45/7/29 9:30"), "yyyy/mm/dd hh:nn")': '1912/07/29 09:30',
    'Format(CDate("大正15年12月24日"), "yyyy/mm/dd")': '1926/12/24',
    'Format(DateValue("昭和元年12月25日"), "yyyy/mm/dd")': '1926/12/25',
    'Format(CDate("h31-4-30"), "yyyy/mm/dd")': '2019/04/30',
    'IIf(IsDate("R1/5/1"), "yes", "no")': 'yes',
    'IIf(IsDate("平成31年5月1日"), "yes", "no")': 'no',
    # WeekdayName in the Japanese locale.
    'WeekdayName(1)': '日曜日',
    'WeekdayName(1, True)': '日',
    'WeekdayName(1, False, 2)': '月曜日',
}


def cp932_value(expr):
    m = re.fullmatch(r'Asc\("(.)"\)', expr)
    if m:
        b = m.group(1).encode('cp932')
        code = b[0] if len(b) == 1 else b[0] * 256 + b[1]
        return str(code - 65536 if code >= 0x8000 else code)
    m = re.fullmatch(r'Chr\((-?\d+)\)', expr)
    code = int(m.group(1)) % 65536
    b = bytes([code]) if code < 256 else bytes([code >> 8, code & 0xFF])
    return b.decode('cp932')


def main():
    lines = [l.rstrip('\n') for l in open(os.path.join(HERE, 'expressions.txt'), encoding='utf-8')]
    cases = [l for l in lines if l and not l.startswith('#')]
    basic = [l for l in cases if not l.startswith(('cp932 ', 'vb '))]
    out_file = tempfile.mktemp(suffix='.txt')
    body = ['Option VBASupport 1', 'Sub Main', '  Dim f As Integer', '  f = FreeFile',
            '  Open "%s" For Output As #f' % out_file, '  On Error Resume Next']
    for i, e in enumerate(basic):
        body += ['  Err.Clear', '  r = ""', '  r = CStr(%s)' % e,
                 '  If Err.Number <> 0 Then r = "#ERROR " & Err.Number',
                 '  Print #f, "%d" & Chr(9) & r' % i]
    body += ['  Close #f', 'End Sub']
    module = ('<?xml version="1.0" encoding="UTF-8"?>\n'
              '<!DOCTYPE script:module PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "module.dtd">\n'
              '<script:module xmlns:script="http://openoffice.org/2000/script" script:name="Module1" '
              'script:language="StarBasic">' + escape('\n'.join(body)) + '\n</script:module>\n')
    with open(os.path.join(HERE, 'Module1.xba'), 'w', encoding='utf-8') as f:
        f.write(module)

    profile = tempfile.mkdtemp()
    url = 'file://' + profile
    subprocess.run(['soffice', '-env:UserInstallation=' + url, '--headless', '--norestore',
                    '--terminate_after_init'], check=True, timeout=120)
    shutil.copy(os.path.join(HERE, 'Module1.xba'), os.path.join(profile, 'user/basic/Standard/Module1.xba'))
    subprocess.run(['soffice', '-env:UserInstallation=' + url, '--headless', '--norestore',
                    'macro:///Standard.Module1.Main'], check=True, timeout=120)
    results = {}
    for l in open(out_file, encoding='utf-8'):
        l = l.rstrip('\n')
        if l:
            i, _, r = l.partition('\t')
            results[int(i)] = r
    shutil.rmtree(profile)
    os.remove(out_file)

    with open(os.path.join(HERE, 'expressions.tsv'), 'w', encoding='utf-8') as f:
        f.write('# expression\texpected\tsource (made by make_table.py)\n')
        for e in cases:
            if e.startswith('cp932 '):
                x = e[6:]
                f.write('%s\t%s\tcp932\n' % (x, cp932_value(x)))
            elif e.startswith('vb '):
                x = e[3:]
                f.write('%s\t%s\tvb\n' % (x, VB_VALUES[x]))
            else:
                f.write('%s\t%s\tlibreoffice\n' % (e, results[basic.index(e)]))


if __name__ == '__main__':
    main()
