#!/usr/bin/python3
"""The real program, unattended (/a /s) and headless, printing through the
stand-in printing libraries beside it: the print journal, trackout.txt and the
customers' last-used dates after an auto-printed run, and nothing of them
after a run without auto-print. The program runs in a French locale when one
can be built, so that the numbers of trackout.txt show their point.

usage: printing_run_test.py PROGRAM HOSTGEN FIXTURES_DIR [--keep DIR]
"""
import datetime
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_host  # noqa: E402

ARGS = e2e_host.Args()
check = e2e_host.check


def order(ref, customer, packages):
    """The lines of a domestic standard parcel order that passes the carrier's rules: its H record with the
    first package, and a P record for every further package."""
    header = e2e_host.domestic(ref, {4: customer, 17: len(packages), 18: packages[0]})
    return [header] + ['P,2,%s' % w for w in packages[1:]]


def french_locale(root):
    """LOCPATH and LC_ALL of a French Canadian locale built for the run, or {} when none can be."""
    path = os.path.join(root, 'locales')
    os.makedirs(path)
    built = subprocess.run(['localedef', '-i', 'fr_CA', '-f', 'UTF-8', os.path.join(path, 'fr_CA.UTF-8')],
                           capture_output=True).returncode == 0 if shutil.which('localedef') else False
    return {'LOCPATH': path, 'LC_ALL': 'fr_CA.UTF-8'} if built else {}


class Host(e2e_host.Host):
    def __init__(self, root):
        # The zone charts and the shipper's zone table (keeping the installation's service names), so that
        # the standard service reaches Toronto; the customers.
        layers = [e2e_host.layer(name, 'ZNRT', ['SERVICES.*']) for name in ('zones', 'rating_run')]
        layers.append(os.path.join('printing', 'e2e'))
        super().__init__(root, ARGS, layers, printing=True, env=french_locale(root))
        self.locale = self.env
        self.auto_print(os.path.join(root, 'track'))
        for section, key, value in [('AutoImport', 'OverwriteOrder', '0'), ('System Directories', 'Customer', self.dir)]:
            self.set_ini(section, key, value)

    def run_orders(self, name, orders, processed, errors):
        e2e_host.expect_run(self, name, [line for o in orders for line in o], processed, errors)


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
    root = e2e_host.work_dir(ARGS, 'printing_run_')
    host = Host(root)
    print('locale: %s' % (host.locale.get('LC_ALL') or 'C (no French locale could be built)'))

    # Run 1: auto-print and tracking output on, three orders.
    before = {r['SHIPMENTID'] for r in host.rows('SHIPMENT')}
    host.run_orders('auto-print run', [order('PRT-1', 'C1', [2.25]), order('PRT-2', 'C2', [1.5, 3, 4.75]),
                                       order('PRT-3', 'C1', [10])], processed=3, errors=0)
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
    host.set_ini('AutoImport', 'AutoPrint', '0')
    before = {r['SHIPMENTID'] for r in host.rows('SHIPMENT')}
    host.run_orders('import run', [order('IMP-1', 'C1', [1]), order('IMP-2', 'C2', [2])], processed=2, errors=0)
    new = [r for r in host.rows('SHIPMENT') if r['SHIPMENTID'] not in before]
    check([(r['REFERENCE0'], r['ERR_STAT']) for r in new] == [('IMP-1', 'I'), ('IMP-2', 'I')],
          'import run: two imported shipments')
    check(host.journal() == journal, 'import run: nothing printed')
    check(host.trackout() == trackout, 'import run: no tracking line written')

    return e2e_host.finish(ARGS, root)


if __name__ == '__main__':
    sys.exit(main())
