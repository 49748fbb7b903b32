#!/usr/bin/python3
"""The real program, unattended (/a /s) and headless, on a hostgen installation:
order files become SHIPMENT, PACKAGE, DANGER and INVOICE rows and counter
values, read back with dbfread and index_dump, run after run.

usage: orders_run_test.py PROGRAM HOSTGEN FIXTURES_DIR [--keep DIR]
"""
import datetime
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from dbfread import DBF

PROGRAM, HOSTGEN, FIXTURES = sys.argv[1:4]
KEEP = sys.argv[sys.argv.index('--keep') + 1] if '--keep' in sys.argv else None

failures = []
# A return's pickup date a little ahead of today, so the rules never see it in the past.
PICKUP = (datetime.date.today() + datetime.timedelta(days=11)).strftime('%Y%m%d')


def check(ok, what):
    print(('ok   ' if ok else 'FAIL ') + what)
    if not ok:
        failures.append(what)


def header(ref, fields=None, version='4'):
    """An H record (version 4 unless asked) of a prepaid domestic parcel order with one 2.25 lb package,
    billed to the shipper, that passes the carrier's rules."""
    values = {4: 'C1', 5: 'Receiver Inc', 6: 'Ann', 7: '6135550100', 8: '1 Main St', 11: 'CA', 12: 'Toronto',
              13: 'M5V 2T6', 14: 'ON', 15: '11', 16: 'P', 17: '1', 18: '2.25',
              23: 'PRE', 25: 'Main Shipper', 26: '4RT52X', 29: '1 Sussex Dr', 32: 'CA', 33: 'K1A 0B1',
              34: 'Ottawa', 35: 'ON', 111: '0', 141: '1', 142: '1'}
    if 99 in (fields or {}):
        # A return names its shipper: the installation's own is filled in only without one.
        values.update({81: '4RT52X', 82: 'Main Shipper', 83: 'Sam', 84: '6135550199', 86: '1 Sussex Dr', 89: 'CA', 90: 'Ottawa',
                       91: 'K1A 0B1', 92: 'ON'})
    values.update(fields or {})
    f = [''] * max([145] + list(values))
    f[0], f[1], f[2] = 'H', version, ref
    for pos, value in values.items():
        f[pos - 1] = str(value)
    return ','.join(f)


class Host:
    def __init__(self, root):
        self.root = root
        self.dir = os.path.join(root, 'host')
        subprocess.run([HOSTGEN, 'build', os.path.join(FIXTURES, 'complete', 'host'), self.dir], check=True)
        self.imports = os.path.join(self.dir, 'import')
        os.makedirs(self.imports)
        os.makedirs(os.path.join(root, 'run'))
        os.symlink(PROGRAM, os.path.join(self.dir, 'orderproc'))
        # The printing libraries lie beside the program, as in an installation.
        for name in ('Tovik32A.so', 'Vardel32F.so', 'Jorin32A.so', 'RLXPrn32.so'):
            os.symlink(os.path.join(os.path.dirname(PROGRAM), name), os.path.join(self.dir, name))
        self.set_ini('AutoImport', 'ImportPath', self.imports)

    def set_ini(self, section, key, value):
        path = os.path.join(self.dir, 'TOLVARIN.INI')
        with open(path, newline='') as f:
            text = f.read()
        pattern = re.compile(r'^(%s=).*$' % re.escape(key), re.M)
        block = re.search(r'^\[%s\][^\[]*' % re.escape(section), text, re.M)
        assert block, section
        body = pattern.sub(lambda m: m.group(1) + value, block.group(0), count=1)
        with open(path, 'w', newline='') as f:
            f.write(text[:block.start()] + body + text[block.end():])

    def run(self, orders, stop=signal.SIGTERM):
        """Runs one unattended pass over orders; answers (status, processed, errors, order file gone)."""
        order_file = os.path.join(self.imports, 'ORDER.TXT')
        with open(order_file, 'w', newline='') as f:
            f.write('\r\n'.join(orders) + '\r\n')
        log = os.path.join(self.root, 'log.txt')
        if os.path.exists(log):
            os.remove(log)
        env = {'QT_QPA_PLATFORM': 'offscreen', 'XDG_RUNTIME_DIR': os.path.join(self.root, 'run'),
               'ORDERS_LOG': log, 'HOME': self.root, 'PATH': os.environ.get('PATH', '/usr/bin')}
        out = open(os.path.join(self.root, 'program.out'), 'w')
        proc = subprocess.Popen([os.path.join(self.dir, 'orderproc'), '/a', '/s'], env=env, stdout=out,
                                stderr=subprocess.STDOUT)
        # A safety net for a hung program, not a measure: the pass takes well under a second.
        for _ in range(600):
            if not os.path.exists(order_file) or proc.poll() is not None:
                break
            time.sleep(0.05)
        gone = not os.path.exists(order_file)
        time.sleep(0.3)  # the driver's wait between passes
        proc.send_signal(stop)
        try:
            status = proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            proc.kill()
            status = 'hung'
        text = open(log).read() if os.path.exists(log) else ''
        m = re.search(r'Run ended: (\d+) processed, (\d+) errors', text)
        processed, errors = (int(m.group(1)), int(m.group(2))) if m else (None, None)
        if not m:
            print(text)
        return status, processed, errors, gone

    def rows(self, table):
        path = os.path.join(self.dir, table + '.DBF')
        return [{k.upper(): v for k, v in r.items()}
                for r in DBF(path, ignorecase=True, load=True, ignore_missing_memofile=True).records]

    def shipments(self):
        return {r['SHIPMENTID']: r for r in self.rows('SHIPMENT')}

    def tag(self, table, tag, kind):
        out = subprocess.run(['index_dump', '--type', kind, os.path.join(self.dir, table + '.CDX'), tag],
                             check=True, capture_output=True, text=True).stdout
        return [line.rsplit(' ', 1)[0] for line in out.splitlines() if line.strip()]

    def counter(self):
        return int(self.rows('SHIPNO')[0]['SHIPMENTID'])

    def serial(self):
        return int([r for r in self.rows('SHIPPER') if r['MAIN']][0]['TRACK_NUM'])


def overwrite_kept(host):
    with open(os.path.join(host.dir, 'TOLVARIN.INI'), newline='') as f:
        return re.search(r'^OverwriteOrder=1', f.read(), re.M) is not None


def expect_run(host, name, orders, processed, errors):
    status, p, e, gone = host.run(orders)
    check(status == 0, '%s: SIGTERM ends the program cleanly (status %s)' % (name, status))
    check(gone, '%s: the order file is gone' % name)
    check((p, e) == (processed, errors), '%s: %s processed, %s errors (got %s, %s)' % (name, processed, errors, p, e))


def new_rows(host, before):
    return [r for i, r in sorted(host.shipments().items()) if i not in before]


def main():
    root = KEEP or tempfile.mkdtemp(prefix='orders_run_')
    if KEEP and os.path.exists(root):
        shutil.rmtree(root)
    os.makedirs(root, exist_ok=True)
    host = Host(root)

    # Run 1: auto-print on, error shipments kept, overwrite by first reference on.
    host.set_ini('AutoImport', 'AutoPrint', '1')
    host.set_ini('AutoImport', 'SaveErrors', '1')
    host.set_ini('AutoImport', 'OverwriteOrder', '1')
    before, first_id, first_serial = host.shipments(), host.counter(), host.serial()
    expect_run(host, 'auto-print run', [
        header('PRINTED-1'),
        header('COD-1', {40: '25'}),                                   # express C.O.D.: imported, an error
        header('PAIR-1', {99: 'PRL', 100: PICKUP, 101: '1'}),      # return pair: two legs
        header('ORD-7'),                                               # printed: no overwrite by reference
    ], processed=5, errors=1)
    rows = new_rows(host, before)
    check([r['REFERENCE0'] for r in rows] == ['PRINTED-1', 'COD-1', 'PAIR-1', 'PAIR-1', 'ORD-7'],
          'auto-print run: one row per leg, in order')
    check([r['SHIPMENTID'] for r in rows] == list(range(first_id + 1, first_id + 6)),
          'auto-print run: shipment ids drawn one by one from SHIPNO')
    check(host.counter() == first_id + 5, 'auto-print run: SHIPNO holds the last id drawn')
    check([r['ERR_STAT'] for r in rows] == ['', 'I', '', '', ''], 'auto-print run: statuses blank, I, blank, blank, blank')
    printed = [r for r in rows if r['ERR_STAT'] == '']
    check(all(r['TRACK_NO'] for r in printed), 'auto-print run: printed shipments have tracking numbers')
    check(rows[1]['TRACK_NO'] == '' and rows[1]['X_COD_AMT'] == 25, 'auto-print run: the C.O.D. shipment has none')
    check(host.serial() == first_serial + 4, 'auto-print run: one tracking serial per printed package')
    out, back = rows[2], rows[3]
    check(out['RS'] == 0 and back['RS'] == 4, 'return pair: outbound without, return leg with its service (PRL)')
    check(back['SH_NAME'] == out['ST_NAME'] == 'RECEIVER INC' and back['SH_POSTAL'] == out['ST_POSTAL'],
          'return pair: the return leg is shipped by the receiver')
    check(host.shipments()[501]['REFERENCE0'] == 'ORD-7', 'auto-print run: the earlier imported ORD-7 stays')
    packages = {r['SHIPMENTID']: r for r in host.rows('PACKAGE')}
    check(all(packages[r['SHIPMENTID']]['WGT'] == 2.3 and packages[r['SHIPMENTID']]['PKG_NO'] == 1 for r in rows),
          'auto-print run: one package per shipment, weight rounded up to 2.3')
    check(all(packages[r['SHIPMENTID']]['TRACK_NO'] == r['TRACK_NO'] for r in printed),
          'auto-print run: the package carries the tracking number')

    # Run 2: auto-print off: imported, ids only, overwrite by first reference.
    host.set_ini('AutoImport', 'AutoPrint', '0')
    before, serial = host.shipments(), host.serial()
    expect_run(host, 'import run', [
        header('IMPORT-1'),
        header('ord-7'),                                               # overwrites the earlier imported ORD-7
        header('PAIR-2', {99: 'PRL', 100: PICKUP, 101: '1'}),      # only its outbound leg
    ], processed=3, errors=0)
    rows = new_rows(host, before)
    check([(r['REFERENCE0'], r['ERR_STAT'], r['TRACK_NO'], r['RS']) for r in rows] ==
          [('IMPORT-1', 'I', '', 0), ('ORD-7', 'I', '', 0), ('PAIR-2', 'I', '', 0)],
          'import run: three imported rows without tracking numbers or return service')
    check(host.serial() == serial, 'import run: no tracking serial drawn')
    ships = host.shipments()
    check(overwrite_kept(host), 'import run: the unattended run keeps OverwriteOrder as stored')
    check(ships[501]['REFERENCE0'] == 'DELETE', 'import run: the earlier imported ORD-7 is renamed DELETE')
    check(sum(1 for r in ships.values() if r['REFERENCE0'] == 'ORD-7') == 2,
          'import run: the printed ORD-7 and the new one keep their reference')
    check(all(p['TRACK_NO'] == '' for p in host.rows('PACKAGE') if p['SHIPMENTID'] in [r['SHIPMENTID'] for r in rows]),
          'import run: packages numbered without tracking numbers')

    # Runs 3 and 4: the tracking serial cannot be drawn (no SHIPPER table), so
    # auto-printed orders become error shipments, kept or dropped.
    host.set_ini('AutoImport', 'AutoPrint', '1')
    for ext in ('DBF', 'CDX'):
        os.rename(os.path.join(host.dir, 'SHIPPER.' + ext), os.path.join(host.root, 'SHIPPER.' + ext))
    before = host.shipments()
    expect_run(host, 'error run', [header('ORD-70')], processed=1, errors=1)
    rows = new_rows(host, before)
    check(len(rows) == 1 and rows[0]['ERR_STAT'] == 'E' and rows[0]['ERR_CODE'] != '' and rows[0]['TRACK_NO'] == '',
          'error run: saved as E with its message and no tracking number (%s)' % (rows[0]['ERR_CODE'] if rows else ''))
    check(host.shipments()[502]['REFERENCE0'] == 'DELETE', 'error run: the earlier error ORD-70 is renamed DELETE')
    host.set_ini('AutoImport', 'SaveErrors', '0')
    before, packages_before = host.shipments(), len(host.rows('PACKAGE'))
    expect_run(host, 'dropping run', [header('DROP-1')], processed=1, errors=1)
    check(host.shipments().keys() == before.keys(), 'dropping run: the error order with a package is not saved')
    check(len(host.rows('PACKAGE')) == packages_before, 'dropping run: nor are its packages')

    # Independent readers: every row is found through its tags.
    ships = host.shipments()
    ids = host.tag('SHIPMENT', 'SHIPMENTID', 'num')
    check(sorted(int(k) for k in ids) == sorted(ships), 'index_dump: SHIPMENTID tag holds every shipment')
    refs = host.tag('SHIPMENT', 'REFERENCE0', 'char')
    check(sorted(refs) == sorted(r['REFERENCE0'].upper() for r in ships.values() if r['REFERENCE0']),
          'index_dump: REFERENCE0 tag follows the renames')
    pkg_ids = host.tag('PACKAGE', 'SHIPMENTID', 'num')
    check(sorted(int(k) for k in pkg_ids) == sorted(p['SHIPMENTID'] for p in host.rows('PACKAGE')),
          'index_dump: PACKAGE SHIPMENTID tag holds every package')
    check(host.rows('DANGER') == [], 'no dangerous goods were ordered: DANGER stays empty')
    check([r['PART_NUM'] for r in host.rows('INVOICE')] == ['KEPT'], 'domestic orders add no invoice lines')

    if not KEEP:
        shutil.rmtree(root)
    print('%d failed' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
