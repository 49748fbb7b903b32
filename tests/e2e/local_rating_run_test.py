#!/usr/bin/python3
"""The real program, unattended (/a /s) and headless, rates domestic orders
locally: the charges, accessorials and taxes of the three rate sets saved in
SHIPMENT, read back with dbfread and compared with values worked by hand from
the rate fixture (tests/fixtures/rates/host).

usage: local_rating_run_test.py PROGRAM HOSTGEN FIXTURES_DIR [--keep DIR]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_host  # noqa: E402

ARGS = e2e_host.Args()
check = e2e_host.check


def header(ref, service, weight, fields=None):
    """An H record of a parcel order from Ottawa to Toronto with one package, that passes the carrier's rules."""
    return e2e_host.domestic(ref, {15: service, 18: weight, **(fields or {})})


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


def main():
    root = e2e_host.work_dir(ARGS, 'local_rating_run_')
    # The complete installation with the rate fixture's tables (its own service catalogue kept).
    host = e2e_host.Host(root, ARGS, [e2e_host.layer(os.path.join('rates', 'host'), 'ZNRT', ['SERVICES.*'])])
    host.set_ini('AutoImport', 'AutoPrint', '0')
    # The installation's catalogue offers no Saturday delivery: EXTRAS-1 is an error shipment, rated all the same.
    e2e_host.expect_run(host, 'rating run', ORDERS, processed=len(ORDERS), errors=1)
    rows = host.by_reference()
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
    if e2e_host.failures:
        print(host.text(host.log))
    return e2e_host.finish(ARGS, root)


if __name__ == '__main__':
    sys.exit(main())
