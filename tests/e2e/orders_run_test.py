#!/usr/bin/python3
"""The real program, unattended (/a /s) and headless, on a hostgen installation:
order files become SHIPMENT, PACKAGE, DANGER and INVOICE rows and counter
values, read back with dbfread and index_dump, run after run.

usage: orders_run_test.py PROGRAM HOSTGEN FIXTURES_DIR [--keep DIR]
"""
import datetime
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_host  # noqa: E402
from e2e_host import check, expect_run, new_rows  # noqa: E402

ARGS = e2e_host.Args()
header = e2e_host.domestic
# A return's pickup date a little ahead of today, so the rules never see it in the past.
PICKUP = (datetime.date.today() + datetime.timedelta(days=11)).strftime('%Y%m%d')


def overwrite_kept(host):
    with open(os.path.join(host.dir, 'TOLVARIN.INI'), newline='') as f:
        return re.search(r'^OverwriteOrder=1', f.read(), re.M) is not None


def main():
    root = e2e_host.work_dir(ARGS, 'orders_run_')
    # The printing libraries lie beside the program, as in an installation.
    host = e2e_host.Host(root, ARGS, printing=True)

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

    # Run 3: the tracking serial cannot be drawn (no SHIPPER table): a refusal
    # of the installation. The order stays in the file, look after look, with
    # the one id it drew; the table back, the next look saves it once.
    host.set_ini('AutoImport', 'AutoPrint', '1')
    for ext in ('DBF', 'CDX'):
        os.rename(os.path.join(host.dir, 'SHIPPER.' + ext), os.path.join(host.root, 'SHIPPER.' + ext))
    before, counter = host.shipments(), host.counter()
    e2e_host.write_orders(host.order_file, [header('REFUSED-1'), header('REFUSED-2')])
    host.start()
    time.sleep(3.5)  # three looks and more
    status = host.stop()
    check(status == 0, 'refused run: SIGTERM ends the program cleanly (status %s)' % status)
    check(e2e_host.order_refs(host.order_file) == ['REFUSED-1', 'REFUSED-2'],
          'refused run: both orders stay in the order file')
    check(host.shipments().keys() == before.keys(), 'refused run: nothing is saved')
    check(host.counter() == counter + 1, 'refused run: one id drawn for all its tries (SHIPNO %d, was %d)' %
          (host.counter(), counter))
    said = host.text(host.log).count('order REFUSED-1: the shipment could not be numbered')
    check(said == 1, 'refused run: the refusal is logged once (%d times)' % said)
    for ext in ('DBF', 'CDX'):
        os.rename(os.path.join(host.root, 'SHIPPER.' + ext), os.path.join(host.dir, 'SHIPPER.' + ext))
    host.start()
    gone = host.wait_done(30)
    host.stop()
    rows = new_rows(host, before)
    check(gone and [r['REFERENCE0'] for r in rows] == ['REFUSED-1', 'REFUSED-2'],
          'refused run mended: both orders saved once, in order')
    check([r['SHIPMENTID'] for r in rows] == [counter + 1, counter + 2],
          'refused run mended: the first order keeps the id it drew')

    # Runs 4 and 5: an order that breaks a rule is an error shipment, kept or dropped.
    before = host.shipments()
    nowhere = {12: 'Iqaluit', 13: 'X0A 0H0', 14: 'NU'}  # no service reaches it
    expect_run(host, 'error run', [header('ORD-70', nowhere)], processed=1, errors=1)
    rows = new_rows(host, before)
    check(len(rows) == 1 and rows[0]['ERR_STAT'] == 'E' and rows[0]['ERR_CODE'] != '' and rows[0]['TRACK_NO'] == '',
          'error run: saved as E with its message and no tracking number (%s)' % (rows[0]['ERR_CODE'] if rows else ''))
    check(host.shipments()[502]['REFERENCE0'] == 'DELETE', 'error run: the earlier error ORD-70 is renamed DELETE')
    host.set_ini('AutoImport', 'SaveErrors', '0')
    before, packages_before = host.shipments(), len(host.rows('PACKAGE'))
    expect_run(host, 'dropping run', [header('DROP-1', nowhere)], processed=1, errors=1)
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

    return e2e_host.finish(ARGS, root)


if __name__ == '__main__':
    sys.exit(main())
