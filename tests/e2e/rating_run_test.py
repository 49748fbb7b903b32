#!/usr/bin/python3
"""The real program, unattended (/a /s) and headless, with the rating-engine
stand-ins in its program folder: a domestic, two cross-border parcel and two
freight orders saved with the service, zone, weights and charges that the
stand-ins' tables and the rules give, read back with dbfread; the engines'
call journal; and a run without the parcel engine.

usage: rating_run_test.py PROGRAM HOSTGEN FIXTURES_DIR STANDINS_DIR [--keep DIR]
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_host  # noqa: E402

ARGS = e2e_host.Args()
check = e2e_host.check
expect_run = e2e_host.expect_run


def header(ref, fields=None):
    """A version-5 H record: a receiver in Boston, one package of 10 lb, 20 x 10 x 10 in, prepaid."""
    values = {4: 'C1', 5: 'Receiver Inc', 6: 'Ann', 7: '6175550100', 8: '1 Main St', 11: 'US', 12: 'Boston',
              13: '01234', 14: 'MA', 15: 'U1', 16: 'P', 17: '1', 18: '10', 20: '20', 21: '10', 22: '10',
              23: 'P/P', 37: '100', 111: '1'}
    values.update(fields or {})
    return e2e_host.record('H', 5, ref, 165, values)


class Host(e2e_host.Host):
    def __init__(self, root):
        # The zone charts, the rating tables with the stand-ins' own, and the shipper's zone table.
        layers = [e2e_host.layer(name, 'ZNRT') for name in ('zones', 'rating', 'rating_run')]
        super().__init__(root, ARGS, layers, engines=True)
        self.set_ini('AutoImport', 'AutoPrint', '0')


def near(a, b):
    return a is not None and abs(a - b) < 0.005


def expect_charges(row, name, pub, charge, mu, add):
    got = (row['PUB_CHARGE'], row['CHARGE'], row['MU_CHARGE'], row['ADD_CHARGE'])
    check(all(near(g, w) for g, w in zip(got, (pub, charge, mu, add))),
          '%s: charges published %s, negotiated %s, marked-up %s, extra %s (got %s)' % (name, pub, charge, mu, add, got))


def main():
    root = e2e_host.work_dir(ARGS, 'rating_run_')
    host = Host(root)
    rating_dir = os.path.join(host.dir, 'ZNRT')
    host.set_ini('System Directories', 'Rating', rating_dir + '/')

    # Run 1: the order's own service, no re-selection for cross-border parcels.
    expect_run(host, 'rating run', [
        header('DOM-1', {11: 'CA', 12: 'Toronto', 13: 'M5V 3L9', 14: 'ON', 15: '02', 111: '0'}),
        header('XB-1', {38: '1'}),
        header('XB-FAIL', {13: '99999'}),
        header('LTL-1', {14: 'NY', 15: '', 18: '500', 20: '', 21: '', 22: '', 111: '2'}),
        header('LTL-COL', {14: 'NY', 15: '', 18: '500', 20: '', 21: '', 22: '', 23: 'F/C', 111: '2'}),
    ], processed=5, errors=4)  # the cross-border orders carry no PRO number or invoice: error shipments, rated
    ships = host.by_reference()
    check(set(ships) >= {'DOM-1', 'XB-1', 'XB-FAIL', 'LTL-1', 'LTL-COL'}, 'rating run: every order saved')
    dom = ships.get('DOM-1', {})
    # Zone table 5 to Toronto: express saver in zone 13, service zone 500 + 13.
    check((dom.get('SRV_LVL'), dom.get('ZONE'), dom.get('SERV_ZONE')) == ('02', 13, '513'),
          'domestic: express saver reaches Toronto in zone 13 (%s)' % [dom.get(k) for k in ('SRV_LVL', 'ZONE', 'SERV_ZONE')])
    check((dom.get('BILL_OPT'), dom.get('BILL_FRT'), dom.get('BILL_DT')) == ('PRE', 1, 0),
          'domestic: P/P is prepaid by the shipper')

    # 20 x 10 x 10 in: 2000 / 139 = 14.4, rounded up to 15 lb; billable 15 lb.
    # Boston, express (slot 1), zone 2, Saturday delivery:
    #   published 40 + 2 x 15 + 1.5 x 2 = 73, negotiated 68, marked-up 83; extra: the Saturday charge 22.
    xb = ships.get('XB-1', {})
    check((xb.get('SRV_LVL'), xb.get('TOT_WGT'), xb.get('TOT_DIM'), xb.get('BILL_WGT')) == ('U1', 10, 15, 15),
          'cross-border: U1, 10 lb actual, 15 lb dimensional and billable (%s)' %
          [xb.get(k) for k in ('SRV_LVL', 'TOT_WGT', 'TOT_DIM', 'BILL_WGT')])
    pkgs = host.packages(xb) if xb else []
    check(len(pkgs) == 1 and pkgs[0]['DIM_WGT'] == 15 and not pkgs[0]['ADD_HAND'] and not pkgs[0]['OVER_SIZE'],
          'cross-border: the package has its US dimensional weight')
    expect_charges(xb, 'cross-border', 73, 68, 83, 22)
    expect_charges(ships.get('XB-FAIL', {}), 'failing destination', 0, 0, 0, 0)
    log = host.text(host.log)
    check('order XB-FAIL: not rated with USPRATES: 1201: Destination 99999 is closed to parcel service' in log,
          'failing destination: its error lines are in the log with its reference')
    check(re.search(r'order XB-FAIL: not rated with USPRATES: 1202: Routing detail: #{240}\n', log) is not None,
          'failing destination: the long error line is cut at the 256 characters of the buffer')

    # 500 lb to NY, class 0 (no freight shipper class): 40 x 5 = 200, 34 x 5 = 170, 46 x 5 = 230, extra 25.
    ltl = ships.get('LTL-1', {})
    check((ltl.get('TOT_WGT'), ltl.get('BILL_WGT'), ltl.get('TOT_DIM')) == (500, 500, 0),
          'freight: 500 lb, billable 500, no dimensional weight')
    expect_charges(ltl, 'freight prepaid', 200, 170, 230, 25)
    expect_charges(ships.get('LTL-COL', {}), 'freight collect', 0, 0, 0, 0)

    starts = host.rating_lines('StartQORRating')
    check([l[0] for l in starts] == ['Quenby', 'Marlevo'], 'journal: each engine started once for the run')
    check([l[0] for l in host.rating_lines('CloseQORRating')] == ['Quenby', 'Marlevo'],
          'journal: each engine closed once, at the end')
    check([l[2] for l in host.rating_lines('SetQORRateDir')] == [rating_dir, rating_dir],
          'journal: the rating directory without a trailing separator')
    rates = host.rating_lines('Rate')
    check(len(rates) == 1 and rates[0][3:6] == ['NY', '0', '500'],
          'journal: LTL rated once, for the prepaid order (%s)' % rates)
    lines = host.rating_lines()
    xb_lines = lines[[i for i, l in enumerate(lines) if l[1] == 'NewShipment' and l[3] == '01234'][0]:]
    order = [l[1] for l in xb_lines[:5]]
    check(order == ['NewShipment', 'ClearPackages', 'SetShipPkgDetails', 'AddPackage', 'Calculate'],
          'journal: ClearPackages, details, one package, then rates (%s)' % order)

    # Run 2: "VelmarchNB": the service is chosen for the destination, and the
    # shipment rated for the slot finally chosen. New York has slots 5 and 6
    # only: express falls back to standard (slot 5), zone 7, service zone 207.
    # 2000 / 139 (the air divisor, chosen by the order's express) = 14.4 lb.
    # Standard: 12 + 0.8 x 15 + 0.5 x 7 = 27.5, negotiated 22.5, marked-up 37.5.
    host.set_ini('System Settings', 'VelmarchNB', '1')
    expect_run(host, 'selection run', [header('XB-NY', {12: 'New York', 13: '10001', 14: 'NY'})],
               processed=1, errors=1)
    ny = host.by_reference().get('XB-NY', {})
    # The cross-border rules leave the parcel zone itself as the service zone.
    check((ny.get('SRV_LVL'), ny.get('ZONE'), ny.get('SERV_ZONE')) == ('U5', 7, '7'),
          'selection: express to New York falls back to standard in zone 7 (%s)' %
          [ny.get(k) for k in ('SRV_LVL', 'ZONE', 'SERV_ZONE')])
    pkgs = host.packages(ny) if ny else []
    check(len(pkgs) == 1 and near(pkgs[0]['DIM_WGT'], 14.4), 'selection: the Canadian air divisor gives 14.4 lb')
    expect_charges(ny, 'selection', 27.5, 22.5, 37.5, 0)
    details = host.rating_lines('SetShipPkgDetails')
    check(details and details[-1][3] == '5', 'selection: set up again for slot 5 before it is rated')
    host.set_ini('System Settings', 'VelmarchNB', '0')

    # A damaged rate table: the parcel engine answers NaN, a negative charge and
    # billions, one order each. None is a charge: each order is saved once, not
    # rated by the engine, with its reference in the log; the order after them
    # is rated as ever, and every order draws one id.
    host.env['ORDERS_RATING_ANSWERS'] = 'nan,-123.45,5389763072'
    before, counter = host.shipments(), host.counter()
    expect_run(host, 'damaged answers run', [header('XB-NAN', {38: '1'}), header('XB-NEG', {38: '1'}),
                                             header('XB-BIG', {38: '1'}), header('XB-AFTER', {38: '1'})],
               processed=4, errors=4)
    del host.env['ORDERS_RATING_ANSWERS']
    rows = e2e_host.new_rows(host, before)
    check([r['REFERENCE0'] for r in rows] == ['XB-NAN', 'XB-NEG', 'XB-BIG', 'XB-AFTER'],
          'damaged answers: every order saved once, in order')
    check(host.counter() == counter + 4, 'damaged answers: one id drawn per order')
    log = host.text(host.log)
    for row, said in zip(rows, ('nan for pub_charge, which is no amount', '-123.45 for pub_charge, which is negative',
                                '5389763072 for pub_charge, which does not fit its column (N 10.2)')):
        expect_charges(row, row['REFERENCE0'], 0, 0, 0, 0)
        check('order %s: the parcel engine answered %s' % (row['REFERENCE0'], said) in log,
              '%s: the answer is logged with the order\'s reference' % row['REFERENCE0'])
    if len(rows) == 4:
        expect_charges(rows[3], 'the order after them', 73, 68, 83, 22)

    # Run 3: no parcel engine in the program folder: every order completes,
    # charges 0, one log line naming the file.
    os.remove(os.path.join(host.dir, 'Quenby.so'))
    expect_run(host, 'run without the parcel engine', [header('XB-NONE'), header('XB-NONE-2', {38: '1'})],
               processed=2, errors=2)
    ships = host.by_reference()
    for ref in ('XB-NONE', 'XB-NONE-2'):
        expect_charges(ships.get(ref, {}), ref, 0, 0, 0, 0)
    engine_lines = [l for l in host.text(host.log).splitlines() if 'rating engine' in l]
    check(len(engine_lines) == 1 and os.path.join(host.dir, 'Quenby.so') in engine_lines[0],
          'without the parcel engine: one log line naming its file (%s)' % engine_lines)

    return e2e_host.finish(ARGS, root)


if __name__ == '__main__':
    sys.exit(main())
