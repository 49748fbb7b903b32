#!/usr/bin/python3
"""The real program, unattended (/a /s) and headless, with the rating-engine
stand-ins in its program folder: cross-border parcel and LTL orders saved with
their PRO numbers, freight account and LTL number, the TRUCK rows they open
and join, the bill-of-lading counter, and an order that breaks a cross-border
rule saved as an error shipment; read back with dbfread.

usage: freight_run_test.py PROGRAM HOSTGEN FIXTURES_DIR STANDINS_DIR [--keep DIR]
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_host  # noqa: E402

ARGS = e2e_host.Args()
check = e2e_host.check


def header(ref, fields=None):
    """A version-5 H record: a cross-border parcel (courier 1) to Boston, express, one package of 10 lb,
    prepaid, with its commercial invoice (one line) and the shipper's freight account 1234."""
    values = {4: 'C1', 5: 'Receiver Inc', 6: 'Ann', 7: '6175550100', 8: '1 Main St', 11: 'US', 12: 'Boston',
              13: '01234', 14: 'MA', 15: 'U1', 16: 'P', 17: '1', 18: '10', 23: 'P/P',
              44: 'INV-' + ref, 46: 'BRK1', 58: 'Books', 60: 'USD', 61: 'FOB',
              63: '1', 64: 'P1', 65: '2', 66: 'EA', 67: 'Books', 71: 'CA', 72: '10', 73: '20',
              80: 'SH1', 111: '1', 112: '1234'}
    values.update(fields or {})
    return e2e_host.record('H', 5, ref, 165, values)


def freight(ref, fields=None):
    """The same as LTL freight (courier 2): one pallet line of 5 cartons with its comment, 500 lb."""
    values = {15: '', 18: '500', 76: 'Stack with care', 111: '2', 156: '5'}
    values.update(fields or {})
    return header(ref, values)


class FreightHost(e2e_host.Host):
    def __init__(self, root):
        layers = ('zones', 'rating', 'rating_run', os.path.join('freight', 'e2e'))
        # The printing libraries too: an auto-print run without them stops on its error box.
        super().__init__(root, ARGS, layers, engines=True, printing=True)
        self.set_ini('AutoImport', 'AutoPrint', '1')
        self.set_ini('AutoImport', 'SaveErrors', '1')
        self.set_ini('System Directories', 'Rating', os.path.join(self.dir, 'ZNRT') + '/')

    def by_reference(self):
        return {r['REFERENCE0']: r for r in self.rows('SHIPMENT')}

    def bol_counter(self):
        return int([r for r in self.rows('SHIPPER') if r['MAIN']][0]['BOL_NUM'])

    def truck_rows(self):
        return [(r['TRUCK_NO'], r['SHIPPER_ID'], r['CUR_CODE'], r['B_CODE'], r['ONE_SOLDTO'], r['LTL_NO'])
                for r in self.rows('TRUCK')]


def main():
    root = e2e_host.work_dir(ARGS, 'freight_run_')
    host = FreightHost(root)
    counter = host.bol_counter()
    check(counter == 12, 'the bill-of-lading counter starts at 12')

    # PRO numbers are bill-of-lading numbers: 931, 03, the account padded to six, the counter in five.
    pro_usd, pro_cad, ltl = ('93103001234%05d' % n for n in (13, 14, 15))
    status, processed, errors, gone = host.run([
        header('XB-1', {113: 'OWN-PRO'}),          # its own PRO is replaced by the proposal
        header('XB-2'),                            # same shipper, broker and currency: shares XB-1's PRO
        freight('LTL-1', {46: 'BRK2', 60: 'CAD'}),  # a new PRO and its LTL number
        header('ERR-1', {112: ''}),                # no freight account: a cross-border rule broken
    ])
    check(status == 0 and gone, 'the run ends cleanly and the order file is gone (status %s)' % status)
    check((processed, errors) == (4, 1), 'four orders processed, one error (got %s, %s)' % (processed, errors))

    ships = host.by_reference()
    got = {ref: (ships.get(ref, {}).get('ERR_STAT'), ships.get(ref, {}).get('TRUCK_NO'),
                 ships.get(ref, {}).get('NRV_ACCTNO'), ships.get(ref, {}).get('LTL_NO'))
           for ref in ('XB-1', 'XB-2', 'LTL-1')}
    check(got == {'XB-1': ('', pro_usd, '1234', ''), 'XB-2': ('', pro_usd, '1234', ''),
                  'LTL-1': ('', pro_cad, '1234', ltl)},
          'the parcels share their new PRO number, the freight has its own and its LTL number (%s)' % got)
    packages = {p['SHIPMENTID']: p for p in host.rows('PACKAGE')}
    xb, lt = ships.get('XB-1', {}), ships.get('LTL-1', {})
    check(packages.get(xb.get('SHIPMENTID'), {}).get('TRACK_NO', '').startswith('7K4RT52X'),
          'the parcel has a tracking number of its own service')
    check(re.fullmatch(r'4RT52X\d{7}', packages.get(lt.get('SHIPMENTID'), {}).get('TRACK_NO', '')) is not None,
          'the freight package is numbered by the account and a serial (%s)' %
          packages.get(lt.get('SHIPMENTID'), {}).get('TRACK_NO'))
    check(host.truck_rows() == [(pro_usd, 'SH1', 'USD', 'BRK1', 1, ''), (pro_cad, 'SH1', 'CAD', 'BRK2', 1, ltl)],
          'TRUCK: one row per PRO number, the sold-to kept as one (%s)' % host.truck_rows())
    check(host.bol_counter() == 15, 'the counter advanced once for each new PRO and once for the LTL number (%s)' %
          host.bol_counter())

    err = ships.get('ERR-1', {})
    check((err.get('ERR_STAT'), err.get('ERR_CODE'), err.get('TRUCK_NO')) ==
          ('E', 'JXR Account number required for NACB shipments.', ''),
          'the order without a freight account is an error shipment with its rule\'s message and no PRO (%s)' %
          [err.get(k) for k in ('ERR_STAT', 'ERR_CODE', 'TRUCK_NO')])

    # A second run: the PRO numbers in use are proposed again.
    status, processed, errors, gone = host.run([
        header('XB-3'),
        freight('LTL-2', {46: 'BRK2', 60: 'CAD'}),
    ])
    check((processed, errors) == (2, 0), 'second run: two orders processed, no error (got %s, %s)' %
          (processed, errors))
    ships = host.by_reference()
    got = [(ships.get(r, {}).get('TRUCK_NO'), ships.get(r, {}).get('LTL_NO')) for r in ('XB-3', 'LTL-2')]
    check(got == [(pro_usd, ''), (pro_cad, '93103001234%05d' % 16)],
          'second run: the PRO numbers in use, a new LTL number (%s)' % got)
    check(len(host.truck_rows()) == 2 and host.truck_rows()[1][5] == '93103001234%05d' % 16,
          'second run: no new TRUCK row; the freight row holds the last LTL number')
    check(host.bol_counter() == 16, 'second run: one draw, for the LTL number')

    return e2e_host.finish(ARGS, root)


if __name__ == '__main__':
    sys.exit(main())
