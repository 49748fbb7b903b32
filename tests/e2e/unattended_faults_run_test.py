#!/usr/bin/python3
"""The real program, unattended and headless, on installations that lack
something: with one printing library missing an auto-print run still completes
its order file and saves its shipments, and says so once without waiting; a
long auto-print run against an installation without a customer table logs
that table once, not once per order.

usage: unattended_faults_run_test.py PROGRAM HOSTGEN FIXTURES_DIR [--keep DIR]
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_host  # noqa: E402
from e2e_host import check  # noqa: E402

ARGS = e2e_host.Args()
MISSING = 'Tovik32A.so'


def without_a_printing_library(root, name):
    """The complete installation (it has no customer table) with the printing stand-ins but one, auto-print on."""
    host = e2e_host.Host(root, ARGS, printing=True, name=name)
    os.remove(os.path.join(host.dir, MISSING))
    host.set_ini('AutoImport', 'AutoPrint', '1')
    host.set_ini('AutoImport', 'TrackOut', '0')
    return host


def shipments_saved(host, refs):
    """The refs saved once each, processed, with a tracking number."""
    saved = {}
    for r in host.rows('SHIPMENT'):
        saved.setdefault(r['REFERENCE0'].strip(), []).append(r)
    return [ref for ref in refs if len(saved.get(ref, [])) == 1 and saved[ref][0]['ERR_STAT'] == '' and
            saved[ref][0]['TRACK_NO'].strip()]


def lines_with(host, text):
    return [line for line in host.text(host.log).splitlines() if text.lower() in line.lower()]


def missing_library(root, name, args):
    host = without_a_printing_library(root, name)
    refs = ['%s-%d' % (name, i) for i in range(3)]
    status, processed, errors, gone = host.run([e2e_host.domestic(r) for r in refs], args=args)
    what = '%s (%s)' % (name, ' '.join(args))
    check(gone, '%s: the order file is done although %s is missing' % (what, MISSING))
    check(status == 0 and (processed, errors) == (3, 0),
          '%s: 3 processed, 0 errors, clean end (got %s, %s, status %s)' % (what, processed, errors, status))
    check(len(shipments_saved(host, refs)) == 3, '%s: each shipment saved once, processed, with its tracking number'
          % what)
    journal = os.path.join(host.dir, 'print-journal.txt')
    check(not os.path.exists(journal) or host.text(journal) == '',
          '%s: nothing printed, as nothing is bound without all four libraries' % what)
    notices = lines_with(host, 'Cannot Find Tovik32A')
    check(len(notices) == 1, '%s: the load error is in the log once (%d lines)' % (what, len(notices)))


def long_run_without_customer_table(root):
    host = without_a_printing_library(root, 'long')
    refs = ['CUST-%04d' % i for i in range(2000)]
    status, processed, errors, gone = host.run([e2e_host.domestic(r) for r in refs], args=('/a', '/s', '/m'),
                                               timeout=600)
    check(gone and status == 0 and (processed, errors) == (2000, 0),
          '2,000 orders without customer.DBF: done, 2000 processed, 0 errors (got %s, %s, status %s)' %
          (processed, errors, status))
    check(len(shipments_saved(host, refs)) == 2000, '2,000 orders without customer.DBF: every shipment saved once')
    about = lines_with(host, 'customer.DBF')
    check(len(about) == 1, '2,000 orders without customer.DBF: the log holds one line about it (%d)' % len(about))
    check(bool(about) and 'No such file or directory' in about[0] and 'last-used dates are not stamped' in about[0],
          '2,000 orders without customer.DBF: the line says which table, why and what is left undone (%s)' %
          (about[:1],))
    repeats = re.findall(r'(\d+) repeated error lines of the run were not logged again', host.text(host.log))
    check(repeats and int(repeats[-1]) >= 1999, 'the run ended saying how many repeats it left out (%s)' % repeats)


def main():
    root = e2e_host.work_dir(ARGS, 'unattended_faults_run_')
    missing_library(root, 'AUTO', ('/a', '/s'))
    missing_library(root, 'MIN', ('/a', '/s', '/m'))
    long_run_without_customer_table(root)
    return e2e_host.finish(ARGS, root)


if __name__ == '__main__':
    sys.exit(main())
