#!/usr/bin/python3
"""The real program, unattended (/a /s), on orders that each break one of the carrier's rules:
they become "E" shipments whose err_code is the rule's message while error shipments are kept,
and are dropped (counted all the same) when they are not.

usage: validation_run_test.py PROGRAM HOSTGEN FIXTURES_DIR [--keep DIR]
"""
import os
import sys

from dbfread import DBF

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_host as run  # noqa: E402

ARGS = run.Args()

# To Buffalo, with what a border crossing needs before the rule under test.
BUFFALO = {11: 'US', 12: 'Buffalo', 13: '14201', 14: 'NY', 58: 'Books', 128: 'Main Shipper', 129: '4RT52X',
           132: '1 Sussex Dr', 135: 'CA', 136: 'K1A 0B1', 137: 'Ottawa', 138: 'ON'}

ORDERS = [
    # (reference, header fields, version, the first message)
    ('OK-1', {}, 4, None),
    ('NOSERVICE-1', {12: 'Iqaluit', 13: 'X0A 0H0', 14: 'NU'}, 4,
     'Service not available for this Canadian destination.'),
    # A Canadian postal code also gives the province, so a US order shows the postal rule first.
    ('NOPOSTAL-1', {**BUFFALO, 13: ''}, 4, 'Ship To Postal Code is invalid.'),
    ('TAGLESS-1', {**BUFFALO, 15: '12', 39: '10'}, 4, 'Invalid service level for US Tagless C.O.D. shipment'),
    ('DG-1', {80: 'SH1', 149: '1'}, 5,
     'For Dangerous Goods Shipment, at least one Dangerous Goods Reference for a Package must be entered.'),
]


def orders(suffix=''):
    return [run.domestic(ref + suffix, fields, version) for ref, fields, version, _ in ORDERS]


def main():
    root = run.work_dir(ARGS, 'validation_run_')
    host = run.Host(root, ARGS, printing=True)
    with open(os.path.join(host.dir, 'TVSystem.ini'), 'w', newline='') as f:
        f.write('[IDG]\r\nShow IDG=1\r\n')
    host.set_ini('AutoImport', 'AutoPrint', '1')
    host.set_ini('AutoImport', 'SaveErrors', '1')
    host.set_ini('AutoImport', 'OverwriteOrder', '0')

    before = host.shipments()
    run.expect_run(host, 'errors kept', orders(), processed=len(ORDERS), errors=len(ORDERS) - 1)
    rows = {r['REFERENCE0']: r for r in run.new_rows(host, before)}
    # err_code keeps what its column holds.
    width = next(f.length for f in DBF(os.path.join(host.dir, 'SHIPMENT.DBF'), ignorecase=True).fields
                 if f.name.upper() == 'ERR_CODE')
    for ref, _, _, message in ORDERS:
        row = rows.get(ref)
        if message is None:
            run.check(row is not None and row['ERR_STAT'] == '' and row['TRACK_NO'] != '',
                      '%s: passes every rule and is printed' % ref)
        else:
            got = (row['ERR_STAT'], row['ERR_CODE']) if row else None
            run.check(got == ('E', message[:width]), '%s: saved as E with "%s" (got %s)' % (ref, message, got))
            run.check(row is not None and row['TRACK_NO'] == '', '%s: without a tracking number' % ref)

    host.set_ini('AutoImport', 'SaveErrors', '0')
    before, packages = host.shipments(), len(host.rows('PACKAGE'))
    failing = [h for h, (_, _, _, message) in zip(orders('-B'), ORDERS) if message]
    run.expect_run(host, 'errors dropped', failing, processed=len(failing), errors=len(failing))
    run.check(host.shipments().keys() == before.keys(), 'errors dropped: no shipment saved')
    run.check(len(host.rows('PACKAGE')) == packages, 'errors dropped: nor a package')

    return run.finish(ARGS, root)


if __name__ == '__main__':
    sys.exit(main())
