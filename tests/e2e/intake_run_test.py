#!/usr/bin/python3
"""The real program, unattended (/a /s) and headless: SIGTERM in the middle of
a long pass ends it after the order in hand and keeps exactly the orders not
completed; a dangerous-goods order is saved and counted as one that passed.

usage: intake_run_test.py PROGRAM HOSTGEN FIXTURES_DIR [--keep DIR]
"""
import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_host  # noqa: E402
from e2e_host import check  # noqa: E402

ARGS = e2e_host.Args()


def stop_in_the_middle(root):
    ws = e2e_host.Host(root, ARGS, printing=True, name='stop')
    refs = ['S-%05d' % i for i in range(3000)]
    e2e_host.write_orders(ws.order_file, [e2e_host.domestic(r) for r in refs])
    ws.start()
    # A few orders in, so that the signal falls inside the pass.
    deadline = time.time() + 60
    while time.time() < deadline and len(ws.rows('SHIPMENT')) < 2 + 20:
        time.sleep(0.02)
    sent = time.time()
    status = ws.stop(signal.SIGTERM)
    took = time.time() - sent
    saved = {r['REFERENCE0'].strip() for r in ws.rows('SHIPMENT')}
    done = [r for r in refs if r in saved]
    check(status == 0, 'SIGTERM mid-pass: clean exit (status %s)' % status)
    check(0 < len(done) < len(refs), 'SIGTERM mid-pass: the pass stopped part-way (%d of %d saved)' %
          (len(done), len(refs)))
    check(took < 5, 'SIGTERM mid-pass: acted on after the order in hand (%.2f s)' % took)
    check(done == refs[:len(done)], 'SIGTERM mid-pass: the orders saved are the first ones, in order')
    check(e2e_host.order_refs(ws.order_file) == refs[len(done):],
          'SIGTERM mid-pass: the order file keeps exactly the unsaved orders')
    started = [line for line in open(ws.log) if 'Order run started: ' in line]
    check(bool(started) and started[0].rstrip().endswith(': ' + ws.order_file),
          'the log names the order file by its file-system path (%s)' % started[:1])
    faults, notes = e2e_host.check_data(ws.data, done)
    check(not any(faults.values()), 'SIGTERM mid-pass: tables sound %s %s' % (faults, notes[:3]))


def dangerous_goods_order(root):
    ws = e2e_host.Host(root, ARGS, printing=True, name='dg')
    e2e_host.set_ini(os.path.join(ws.data, 'TVSystem.ini'), 'IDG', 'Show IDG', '1')
    h = e2e_host.domestic('DG-1').split(',') + [''] * 51
    h[1] = '5'
    h[79] = 'SH1'  # a shipper allowed to ship dangerous goods
    h[148] = '1'  # position 149: the order carries dangerous goods
    d = ['D', '5', 'UN1845', 'SOLID', '', 'III', 'DRY ICE', '2.5', 'KG', 'BOX', '954', '', 'GROUND', '', '6135550100',
         'Sam']
    status, processed, errors, gone = ws.run([','.join(h), ','.join(d)])
    check(gone and status == 0, 'dangerous goods: the pass ran (status %s)' % status)
    check((processed, errors) == (1, 0), 'dangerous goods: 1 processed, 0 errors (got %s, %s)' % (processed, errors))
    danger = ws.rows('DANGER')
    check(len(danger) == 1 and danger[0]['IDG_REF_NO'].strip() == 'UN1845',
          'dangerous goods: its DANGER row is saved (%s)' % [r['IDG_REF_NO'] for r in danger])


def main():
    root = e2e_host.work_dir(ARGS, 'intake_run_')
    stop_in_the_middle(root)
    dangerous_goods_order(root)
    return e2e_host.finish(ARGS, root)


if __name__ == '__main__':
    sys.exit(main())
