#!/usr/bin/python3
"""The real program, unattended (/a /s) and headless, rates domestic orders
locally: the charges, accessorials and taxes of the three rate sets saved in
SHIPMENT, read back with dbfread and compared with values worked by hand from
the rate fixture (tests/fixtures/rates/host).

usage: local_rating_run_test.py PROGRAM HOSTGEN FIXTURES_DIR
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from dbfread import DBF


def header(ref, service, weight, fields=None):
    """A version-3 H record of a parcel order from Ottawa to Toronto with one package."""
    f = [''] * 104
    f[0], f[1], f[2] = 'H', '3', ref
    values = {4: 'C1', 5: 'Receiver Inc', 6: 'Ann', 7: '6135550100', 8: '1 Main St', 11: 'CA', 12: 'Toronto',
              13: 'M5V 2T6', 14: 'ON', 15: service, 16: 'P', 17: '1', 18: weight}
    values.update(fields or {})
    for pos, value in values.items():
        f[pos - 1] = str(value)
    return ','.join(f)


# Worked by hand: express 2 lb (CAN96T12002) 14.00 / 11.20 / 16.80, standard
# 2 lb (CAN96T15002 single) 9.50 / 7.60 / 11.40; Ontario HST 13 %, rounded up
# to the cent. Saturday delivery 9.00 in Add_chrg, none in Add_chrgn; a
# declared value of 300 is two units of 0.75 raised to the band minimum 2.00.
# Columns: pub_charge, pub_hst, charge, hst, mu_charge, mu_hst, add_charge.
EXPECTED = {
    'EXPRESS-1': (14.00, 1.82, 11.20, 1.46, 16.80, 2.19, 0.00),
    'EXTRAS-1': (14.00, 3.25, 11.20, 1.72, 16.80, 3.62, 2.00),   # 25.00, 13.20 and 27.80 taxed
    'STANDARD-1': (9.50, 1.24, 7.60, 0.99, 11.40, 1.49, 0.00),
}
ORDERS = [
    header('EXPRESS-1', '01', '2'),
    header('EXTRAS-1', '01', '2', {37: '300', 38: '1'}),
    header('STANDARD-1', '11', '2'),
]
COLUMNS = ('PUB_CHARGE', 'PUB_HST', 'CHARGE', 'HST', 'MU_CHARGE', 'MU_HST', 'ADD_CHARGE')


def build_host(root, hostgen, fixtures):
    """The complete installation with the rate fixture's tables (its own service catalogue kept)."""
    host = os.path.join(root, 'host')
    subprocess.run([hostgen, 'build', os.path.join(fixtures, 'complete', 'host'), host], check=True)
    rates = os.path.join(root, 'rates')
    subprocess.run([hostgen, 'build', os.path.join(fixtures, 'rates', 'host'), rates], check=True)
    for name in os.listdir(os.path.join(rates, 'ZNRT')):
        if not name.upper().startswith('SERVICES.'):
            shutil.copy(os.path.join(rates, 'ZNRT', name), os.path.join(host, 'ZNRT', name))
    os.makedirs(os.path.join(host, 'import'))
    ini = os.path.join(host, 'TOLVARIN.INI')
    with open(ini, newline='') as f:
        text = f.read()
    text = re.sub(r'^ImportPath=.*$', 'ImportPath=' + os.path.join(host, 'import'), text, flags=re.M)
    text = re.sub(r'^AutoPrint=.*$', 'AutoPrint=0', text, flags=re.M)
    with open(ini, 'w', newline='') as f:
        f.write(text)
    return host


def run(root, host, program):
    os.symlink(program, os.path.join(host, 'orderproc'))
    order_file = os.path.join(host, 'import', 'ORDER.TXT')
    with open(order_file, 'w', newline='') as f:
        f.write('\r\n'.join(ORDERS) + '\r\n')
    os.makedirs(os.path.join(root, 'run'))
    env = {'QT_QPA_PLATFORM': 'offscreen', 'XDG_RUNTIME_DIR': os.path.join(root, 'run'),
           'ORDERS_LOG': os.path.join(root, 'log.txt'), 'HOME': root, 'PATH': os.environ.get('PATH', '/usr/bin')}
    with open(os.path.join(root, 'program.out'), 'w') as out:
        proc = subprocess.Popen([os.path.join(host, 'orderproc'), '/a', '/s'], env=env, stdout=out,
                                stderr=subprocess.STDOUT)
        for _ in range(600):  # a safety net for a hung program, not a measure
            if not os.path.exists(order_file) or proc.poll() is not None:
                break
            time.sleep(0.05)
        time.sleep(0.3)
        proc.send_signal(signal.SIGTERM)
        try:
            return proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            proc.kill()
            return 'hung'


def main():
    program, hostgen, fixtures = (os.path.abspath(a) for a in sys.argv[1:4])
    root = tempfile.mkdtemp(prefix='local_rating_run_')
    failures = []

    def check(ok, what):
        print(('ok   ' if ok else 'FAIL ') + what)
        if not ok:
            failures.append(what)

    try:
        host = build_host(root, hostgen, fixtures)
        status = run(root, host, program)
        check(status == 0, 'the program ends cleanly (status %s)' % status)
        rows = {r['REFERENCE0']: r for r in
                ({k.upper(): v for k, v in rec.items()}
                 for rec in DBF(os.path.join(host, 'SHIPMENT.DBF'), ignorecase=True, load=True,
                                ignore_missing_memofile=True).records)}
        for ref, expected in EXPECTED.items():
            row = rows.get(ref)
            check(row is not None, '%s: saved' % ref)
            if row is None:
                continue
            got = tuple(round(float(row[c] or 0), 2) for c in COLUMNS)
            check(got == expected, '%s: %s = %s (got %s)' % (ref, ', '.join(COLUMNS), expected, got))
            check(all(float(row[c] or 0) == 0 for c in ('PUB_GST', 'PUB_QST', 'GST', 'QST', 'MU_GST', 'MU_QST')),
                  '%s: Ontario pays HST only' % ref)
            check(row['BILL_WGT'] == 2 and not row['EXT_A_SCHG'], '%s: billable weight 2, no extended area' % ref)
        if failures and os.path.exists(os.path.join(root, 'log.txt')):
            print(open(os.path.join(root, 'log.txt')).read())
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print('%d failure(s)' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
