#!/usr/bin/python3
"""The real program, unattended (/a /s), with its data folder on a small tmpfs that fills up while orders wait:
the orders stay in the order file, look after look, drawing no new ids; a stop while the disk is full leaves
every table as a reader expects it (header count, file length and end mark agreeing); once there is room again
every order is saved once. Then the folder read-only: the refusal is said to be one of a read-only table, and
the order waits for it. Needs root to mount the tmpfs; skipped (status 77) otherwise.

usage: full_disk_run_test.py PROGRAM HOSTGEN FIXTURES_DIR [--keep DIR]
"""
import errno
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_host  # noqa: E402
from e2e_host import check  # noqa: E402

ARGS = e2e_host.Args()
SKIPPED = 77


def fill(folder):
    """Writes a file into folder until the file system refuses; answers its path."""
    path = os.path.join(folder, 'FILLER.BIN')
    with open(path, 'wb', buffering=0) as f:
        block = b'\0' * 4096
        try:
            while True:
                f.write(block)
        except OSError as e:
            if e.errno != errno.ENOSPC:
                raise
    return path


def tables_as_readers_expect(data, name):
    shapes = e2e_host.table_shapes(data)
    check(not shapes, '%s: every table\'s header count, length and end mark agree %s' % (name, shapes))


def main():
    if os.geteuid() != 0:
        print('skipped: mounting a tmpfs needs root')
        return SKIPPED
    root = e2e_host.work_dir(ARGS, 'full_disk_run_')
    data = os.path.join(root, 'data')
    os.makedirs(data)
    if subprocess.run(['mount', '-t', 'tmpfs', '-o', 'size=4m', 'tmpfs', data]).returncode != 0:
        print('skipped: no tmpfs could be mounted')
        return SKIPPED
    try:
        e2e_host.build(ARGS, os.path.join(ARGS.fixtures, 'complete', 'host'), data)
        host = e2e_host.Host(root, ARGS, printing=True, data=data, name='ws')
        host.set_ini('AutoImport', 'AutoPrint', '1')
        # Started while there is room: the settings object writes the data folder's INI file at start.
        host.start()
        time.sleep(1.5)
        counter = host.counter()
        filler = fill(data)
        refs = ['FULL-%02d' % i for i in range(5)]
        e2e_host.write_orders(host.order_file, [e2e_host.domestic(r) for r in refs])
        # What little room the tables' last pages had takes an order or two; then the disk refuses.
        deadline = time.time() + 30
        while time.time() < deadline and 'it stays in the order file for the next pass' not in host.text(host.log):
            time.sleep(0.05)
        refused, serial = host.counter(), host.serial()
        time.sleep(4)  # looks a second apart while the disk is full
        saved = [r['REFERENCE0'].strip() for r in host.rows('SHIPMENT') if (r['REFERENCE0'] or '').startswith('FULL-')]
        pending = e2e_host.order_refs(host.order_file)
        check(pending and saved + pending == refs,
              'full disk: the orders not saved stay in the order file (%d saved, %d kept)' % (len(saved), len(pending)))
        check(host.counter() == refused, 'full disk: no id drawn per look (SHIPNO %d at the refusal, %d after 4 s)' %
              (refused, host.counter()))
        check(host.serial() == serial, 'full disk: no tracking serial drawn per look (%d at the refusal, %d after 4 s)' %
              (serial, host.serial()))
        tables_as_readers_expect(data, 'full disk')
        status = host.stop(signal.SIGTERM)
        check(status == 0, 'stop while full: clean exit (status %s)' % status)
        tables_as_readers_expect(data, 'stop while full')

        os.remove(filler)
        host.start()
        gone = host.wait_done(60)
        host.stop()
        check(gone, 'room again: the order file is done')
        faults, notes = e2e_host.check_data(data, refs)
        check(not any(faults.values()), 'room again: every order saved once, tables sound %s %s' % (faults, notes[:3]))
        check(host.counter() == counter + len(refs), 'room again: one id per order (SHIPNO %d, was %d)' %
              (host.counter(), counter))
        tables_as_readers_expect(data, 'room again')

        # A read-only data folder: a refusal said as such, the order kept until it can be written.
        host.start()
        time.sleep(1.5)
        subprocess.run(['mount', '-o', 'remount,ro', data], check=True)
        counter = host.counter()
        e2e_host.write_orders(host.order_file, [e2e_host.domestic('READONLY-1')])
        time.sleep(3)
        log = host.text(host.log)
        check(e2e_host.order_refs(host.order_file) == ['READONLY-1'], 'read-only: the order stays in the order file')
        check('SHIPNO is read-only' in log and 'locked by another' not in log,
              'read-only: said to be read-only, not locked')
        subprocess.run(['mount', '-o', 'remount,rw', data], check=True)
        gone = host.wait_done(30)
        host.stop()
        check(gone and host.counter() == counter + 1, 'read-only mended: the order saved with one id')
    finally:
        subprocess.run(['umount', '-l', data])
    return e2e_host.finish(ARGS, root)


if __name__ == '__main__':
    sys.exit(main())
