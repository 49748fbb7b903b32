#!/usr/bin/python3
"""The real program, unattended (/a /s) and headless, printing through the
stand-in printing libraries beside it: the print journal, trackout.txt and the
customers' last-used dates after an auto-printed run, and nothing of them
after a run without auto-print. The program runs in a French locale when one
can be built, so that the numbers of trackout.txt show their point.

usage: printing_run_test.py PROGRAM HOSTGEN FIXTURES_DIR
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

LIBRARIES = ('Tovik32A.so', 'Vardel32F.so', 'Jorin32A.so', 'RLXPrn32.so')
failures = []


def check(ok, what):
    print(('ok   ' if ok else 'FAIL ') + what)
    if not ok:
        failures.append(what)


def order(ref, customer, packages):
    """A version-3 H record of a domestic standard parcel order with its first package, and a P record for
    every further package."""
    f = [''] * 104
    values = {1: 'H', 2: '3', 3: ref, 4: customer, 5: 'Receiver Inc', 6: 'Ann', 7: '6135550100', 8: '1 Main St',
              11: 'CA', 12: 'Toronto', 13: 'M5V 2T6', 14: 'ON', 15: '11', 16: 'P', 17: str(len(packages)),
              18: str(packages[0])}
    for pos, value in values.items():
        f[pos - 1] = value
    return [','.join(f)] + ['P,2,%s' % w for w in packages[1:]]


def set_ini(path, section, key, value):
    """Sets one key of an INI file, adding the section or key when missing."""
    with open(path, newline='') as f:
        text = f.read()
    block = re.search(r'^\[%s\]\r?\n([^\[]*)' % re.escape(section), text, re.M)
    if not block:
        text = text.rstrip('\r\n') + '\r\n\r\n[%s]\r\n%s=%s\r\n' % (section, key, value)
    else:
        body = block.group(1)
        line = re.compile(r'^%s=.*$' % re.escape(key), re.M)
        body = line.sub(lambda m: '%s=%s' % (key, value), body, count=1) if line.search(body) \
            else '%s=%s\r\n' % (key, value) + body
        text = text[:block.start(1)] + body + text[block.end(1):]
    with open(path, 'w', newline='') as f:
        f.write(text)


def french_locale(root):
    """LOCPATH and LC_ALL of a French Canadian locale built for the run, or {} when none can be."""
    path = os.path.join(root, 'locales')
    os.makedirs(path)
    built = subprocess.run(['localedef', '-i', 'fr_CA', '-f', 'UTF-8', os.path.join(path, 'fr_CA.UTF-8')],
                           capture_output=True).returncode == 0 if shutil.which('localedef') else False
    return {'LOCPATH': path, 'LC_ALL': 'fr_CA.UTF-8'} if built else {}


class Host:
    def __init__(self, root, program, hostgen, fixtures):
        self.root = root
        self.dir = os.path.join(root, 'host')
        subprocess.run([hostgen, 'build', os.path.join(fixtures, 'complete', 'host'), self.dir], check=True)
        # The zone charts and the shipper's zone table (keeping the installation's service names), so that the standard service reaches Toronto.
        for layer in ('zones', 'rating_run'):
            built = os.path.join(root, 'layer-' + layer)
            subprocess.run([hostgen, 'build', os.path.join(fixtures, layer), built], check=True)
            shutil.copytree(os.path.join(built, 'ZNRT'), os.path.join(self.dir, 'ZNRT'), dirs_exist_ok=True,
                            ignore=shutil.ignore_patterns('SERVICES.*'))
        extra = os.path.join(root, 'extra')
        subprocess.run([hostgen, 'build', os.path.join(fixtures, 'printing', 'e2e'), extra], check=True)
        for name in os.listdir(extra):
            shutil.copy(os.path.join(extra, name), self.dir)
        os.symlink(program, os.path.join(self.dir, 'orderproc'))
        for name in LIBRARIES:
            os.symlink(os.path.join(os.path.dirname(program), name), os.path.join(self.dir, name))
        self.imports = os.path.join(self.dir, 'import')
        self.track = os.path.join(root, 'track')
        os.makedirs(self.imports)
        os.makedirs(self.track)
        os.makedirs(os.path.join(root, 'run'))
        ini = os.path.join(self.dir, 'TOLVARIN.INI')
        for section, key, value in [('AutoImport', 'ImportPath', self.imports), ('AutoImport', 'TrackOut', '1'),
                                    ('AutoImport', 'TrackOutPath', self.track), ('AutoImport', 'AutoPrint', '1'),
                                    ('AutoImport', 'OverwriteOrder', '0'),
                                    ('System Directories', 'Customer', self.dir),
                                    # A thermal printer driven directly needs no printer installed.
                                    ('Printer Setup', 'PackagePrinter', 'Direct To Eltron'),
                                    ('Printer Setup', 'ReportPrinter', 'Direct To Eltron')] + [
                                    # The other papers on no printer, whatever the machine has installed.
                                    ('Printer Setup', key, '<< none >>') for key in (
                                        'CommInvoicePrinter', 'KeyentryPrinter', 'IntlReturnsPrinter',
                                        'RLXPackagePrinter', 'ShipReceiptPrinter', 'IDGDocumentPrinter')]:
            set_ini(ini, section, key, value)
        self.locale = french_locale(root)

    def run(self, orders):
        """One unattended pass over the orders; answers the log of the run."""
        order_file = os.path.join(self.imports, 'ORDER.TXT')
        with open(order_file, 'w', newline='') as f:
            f.write('\r\n'.join(line for o in orders for line in o) + '\r\n')
        log = os.path.join(self.root, 'log.txt')
        if os.path.exists(log):
            os.remove(log)
        env = {'QT_QPA_PLATFORM': 'offscreen', 'XDG_RUNTIME_DIR': os.path.join(self.root, 'run'),
               'ORDERS_LOG': log, 'HOME': self.root, 'PATH': os.environ.get('PATH', '/usr/bin')}
        env.update(self.locale)
        with open(os.path.join(self.root, 'program.out'), 'w') as out:
            proc = subprocess.Popen([os.path.join(self.dir, 'orderproc'), '/a', '/s'], env=env, stdout=out,
                                    stderr=subprocess.STDOUT)
            # A safety net for a hung program, not a measure.
            for _ in range(600):
                if not os.path.exists(order_file) or proc.poll() is not None:
                    break
                time.sleep(0.05)
            time.sleep(0.3)
            proc.send_signal(signal.SIGTERM)
            try:
                status = proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                proc.kill()
                status = 'hung'
        check(status == 0, 'the program ends cleanly (status %s)' % status)
        check(not os.path.exists(order_file), 'the order file was read')
        return open(log).read() if os.path.exists(log) else ''

    def rows(self, table):
        return [{k.upper(): v for k, v in r.items()}
                for r in DBF(os.path.join(self.dir, table + '.DBF'), ignorecase=True, load=True,
                             ignore_missing_memofile=True).records]

    def journal(self):
        path = os.path.join(self.dir, 'print-journal.txt')
        return open(path, encoding='utf-8').read().splitlines() if os.path.exists(path) else []

    def trackout(self):
        path = os.path.join(self.track, 'trackout.txt')
        return open(path, 'rb').read() if os.path.exists(path) else None


def expected_journal(host, ship):
    """Labels (type 1 for a thermal printer of the default length) and the report, both on the thermal printer."""
    # The data folder is the program folder with its backslash, so its tables have two.
    data, rating = host.dir + '\\\\', host.dir + '\\ZNRT'
    ini = host.dir + '\\TOLVARIN.INI'
    sid = str(int(ship['SHIPMENTID']))
    labels = ['Vardel32F.DLL', '8', 'Labels', 'db', ini, data + 'SHIPMENT', data + 'PACKAGE', data + 'DANGER',
              data + 'INVOICE', rating + '\\COUNTRY', rating + '\\POSTAL', '0', sid, '-3',
              'err_stat=' + ship['ERR_STAT'], 'track_no=' + ship['TRACK_NO']]
    report = ['Tovik32A.DLL', '24', 'ShipmentReport', 'db', ini, data + 'SHIPMENT', data + 'PACKAGE', sid, '-1', '-3']
    return ['\t'.join(labels), '\t'.join(report)]


def expected_trackout(ship, packages):
    total = ship['ADD_CHARGE'] + ship['CHARGE'] + ship['GST'] + ship['PST'] + ship['QST']
    lines = []
    for p in packages:
        lines.append('"%s","%s","%s",%d,%d,"STANDARD","%s","%s",%.2f,%.1f,%.1f\r\n' % (
            ship['REFERENCE0'], p['TRACK_NO'], ship['REFERENCE1'], p['PKG_NO'], ship['PKG_COUNT'], ship['ST_NAME'],
            ship['ST_ADDR1'], total, p['WGT'], p['DIM_WGT']))
    return ''.join(lines).encode('cp1252')


def main():
    program, hostgen, fixtures = (os.path.abspath(a) for a in sys.argv[1:4])
    root = tempfile.mkdtemp(prefix='printing_run_')
    host = Host(root, program, hostgen, fixtures)
    print('locale: %s' % (host.locale.get('LC_ALL') or 'C (no French locale could be built)'))

    # Run 1: auto-print and tracking output on, three orders.
    before = {r['SHIPMENTID'] for r in host.rows('SHIPMENT')}
    log = host.run([order('PRT-1', 'C1', [2.25]), order('PRT-2', 'C2', [1.5, 3, 4.75]),
                    order('PRT-3', 'C1', [10])])
    check('Run ended: 3 processed, 0 errors' in log, 'auto-print run: 3 processed, 0 errors')
    ships = [r for r in host.rows('SHIPMENT') if r['SHIPMENTID'] not in before]
    check([r['REFERENCE0'] for r in ships] == ['PRT-1', 'PRT-2', 'PRT-3'], 'auto-print run: three shipments saved')
    packages = host.rows('PACKAGE')
    journal = host.journal()
    expected = [line for s in ships for line in expected_journal(host, s)]
    check(journal == expected, 'auto-print run: labels and report of each shipment, in order, each after its save')
    if journal != expected:
        print('\n'.join(['journal:'] + journal + ['expected:'] + expected))
    check(all(s['TRACK_NO'] and s['ERR_STAT'] == '' for s in ships),
          'auto-print run: the label routine found each shipment saved, processed, with its tracking number')
    own = {s['SHIPMENTID']: [p for p in packages if p['SHIPMENTID'] == s['SHIPMENTID']] for s in ships}
    counts = [len(own[s['SHIPMENTID']]) for s in ships]
    check(counts == [1, 3, 1], 'auto-print run: 1, 3 and 1 packages (%s)' % counts)
    trackout = host.trackout()
    want = b''.join(expected_trackout(s, own[s['SHIPMENTID']]) for s in ships)
    check(trackout == want, 'auto-print run: trackout.txt holds one line per package, byte for byte')
    if trackout != want:
        print('trackout:\n%r\nexpected:\n%r' % (trackout, want))
    check(b',' in want and re.search(rb',\d+\.\d\d,\d+\.\d,\d+\.\d\r\n', trackout or b'') is not None,
          "auto-print run: numbers written with '.'")
    today = datetime.date.today()
    stamps = {r['CUST_ID']: r['LAST_USED'] for r in host.rows('CUSTOMER')}
    check(stamps == {'C1': today, 'C2': today}, "auto-print run: both customers' last-used dates are today")

    # Run 2: auto-print off: saved as imported, nothing printed, no line written.
    set_ini(os.path.join(host.dir, 'TOLVARIN.INI'), 'AutoImport', 'AutoPrint', '0')
    before = {r['SHIPMENTID'] for r in host.rows('SHIPMENT')}
    log = host.run([order('IMP-1', 'C1', [1]), order('IMP-2', 'C2', [2])])
    check('Run ended: 2 processed, 0 errors' in log, 'import run: 2 processed, 0 errors')
    new = [r for r in host.rows('SHIPMENT') if r['SHIPMENTID'] not in before]
    check([(r['REFERENCE0'], r['ERR_STAT']) for r in new] == [('IMP-1', 'I'), ('IMP-2', 'I')],
          'import run: two imported shipments')
    check(host.journal() == journal, 'import run: nothing printed')
    check(host.trackout() == trackout, 'import run: no tracking line written')

    shutil.rmtree(root)
    print('%d failed' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
