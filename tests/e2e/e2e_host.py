"""The harness of the end-to-end scripts: a hostgen installation built from
tests/fixtures/complete/host with further fixture folders laid over it, the
program and the stand-in libraries it asks for linked into its folder, INI
edits, unattended /a /s passes, and the rows of its tables read with dbfread.

The scripts take PROGRAM HOSTGEN FIXTURES_DIR [STANDINS_DIR] [--keep DIR];
the stand-ins lie beside the program when no folder is given."""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from dbfread import DBF

ENGINES = ('Quenby.so', 'Marlevo.so')
PRINTING = ('Tovik32A.so', 'Vardel32F.so', 'Jorin32A.so', 'RLXPrn32.so')

failures = []


def check(ok, what):
    print(('ok   ' if ok else 'FAIL ') + what)
    if not ok:
        failures.append(what)


class Args:
    """The script's arguments."""
    def __init__(self, argv=None):
        argv = list(sys.argv[1:] if argv is None else argv)
        self.keep = None
        if '--keep' in argv:
            i = argv.index('--keep')
            self.keep = os.path.abspath(argv[i + 1])
            del argv[i:i + 2]
        self.program, self.hostgen, self.fixtures = (os.path.abspath(a) for a in argv[:3])
        self.standins = os.path.abspath(argv[3]) if len(argv) > 3 else os.path.dirname(self.program)


def work_dir(args, prefix):
    """A fresh folder for the run: the --keep folder, or a temporary one."""
    if not args.keep:
        return tempfile.mkdtemp(prefix=prefix)
    if os.path.exists(args.keep):
        shutil.rmtree(args.keep)
    os.makedirs(args.keep)
    return args.keep


def finish(args, root):
    """Removes the run's folder unless it is kept; answers the exit status."""
    if not args.keep:
        shutil.rmtree(root, ignore_errors=True)
    print('%d failed' % len(failures))
    return 1 if failures else 0


def record(kind, version, ref, size, values):
    """An order-file record of size fields: kind, version, reference, then values by position (from 1)."""
    f = [''] * max([size] + list(values))
    f[0], f[1], f[2] = kind, str(version), ref
    for pos, value in values.items():
        f[pos - 1] = str(value)
    return ','.join(f)


def domestic(ref, fields=None, version=4):
    """An H record of a prepaid domestic parcel order to Toronto, standard service, one package of 2.25 lb,
    billed to the shipper, that passes the carrier's rules."""
    values = {4: 'C1', 5: 'Receiver Inc', 6: 'Ann', 7: '6135550100', 8: '1 Main St', 11: 'CA', 12: 'Toronto',
              13: 'M5V 2T6', 14: 'ON', 15: '11', 16: 'P', 17: '1', 18: '2.25',
              23: 'PRE', 25: 'Main Shipper', 26: '4RT52X', 29: '1 Sussex Dr', 32: 'CA', 33: 'K1A 0B1',
              34: 'Ottawa', 35: 'ON', 111: '0', 141: '1', 142: '1'}
    values.update(fields or {})
    return record('H', version, ref, 145, values)


def layer(fixture, part='', ignore=()):
    """A fixture folder to lay over the installation: all of it, or one of its folders, without the names
    matching ignore."""
    return fixture, part, tuple(ignore)


class Host:
    """layers: fixture folder names (laid whole) or layer() values, in order. engines, printing: link the
    rating-engine or the printing stand-ins into the program folder."""
    def __init__(self, root, args, layers=(), engines=False, printing=False, env=None):
        self.root = root
        self.args = args
        self.dir = os.path.join(root, 'host')
        self.env = dict(env or {})
        subprocess.run([args.hostgen, 'build', os.path.join(args.fixtures, 'complete', 'host'), self.dir],
                       check=True)
        for item in layers:
            fixture, part, ignore = layer(item) if isinstance(item, str) else item
            built = os.path.join(root, 'layer-' + fixture.replace(os.sep, '-'))
            subprocess.run([args.hostgen, 'build', os.path.join(args.fixtures, fixture), built], check=True)
            shutil.copytree(os.path.join(built, part), os.path.join(self.dir, part), dirs_exist_ok=True,
                            ignore=shutil.ignore_patterns(*ignore))
        self.imports = os.path.join(self.dir, 'import')
        os.makedirs(self.imports)
        os.makedirs(os.path.join(root, 'run'))
        os.symlink(args.program, os.path.join(self.dir, 'orderproc'))
        for name in (ENGINES if engines else ()) + (PRINTING if printing else ()):
            os.symlink(os.path.join(args.standins, name), os.path.join(self.dir, name))
        self.log = os.path.join(root, 'log.txt')
        self.rating_journal = os.path.join(root, 'rating-journal.txt')
        self.set_ini('AutoImport', 'ImportPath', self.imports)

    def set_ini(self, section, key, value):
        """Sets one key of TOLVARIN.INI, adding the section or key when missing."""
        path = os.path.join(self.dir, 'TOLVARIN.INI')
        with open(path, newline='') as f:
            text = f.read()
        block = re.search(r'^\[%s\][^\[]*' % re.escape(section), text, re.M)
        if not block:
            text = text.rstrip('\r\n') + '\r\n\r\n[%s]\r\n' % section
            block = re.search(r'^\[%s\][^\[]*' % re.escape(section), text, re.M)
        body = block.group(0)
        pattern = re.compile(r'^(%s=).*$' % re.escape(key), re.M)
        if pattern.search(body):
            body = pattern.sub(lambda m: m.group(1) + value, body, count=1)
        else:
            body = body.rstrip('\r\n') + '\r\n%s=%s\r\n' % (key, value)
        with open(path, 'w', newline='') as f:
            f.write(text[:block.start()] + body + text[block.end():])

    def run(self, orders):
        """One unattended pass over the order-file lines; answers (status, processed, errors, order file gone)."""
        order_file = os.path.join(self.imports, 'ORDER.TXT')
        with open(order_file, 'w', newline='') as f:
            f.write('\r\n'.join(orders) + '\r\n')
        for path in (self.log, self.rating_journal):
            if os.path.exists(path):
                os.remove(path)
        env = {'QT_QPA_PLATFORM': 'offscreen', 'XDG_RUNTIME_DIR': os.path.join(self.root, 'run'),
               'ORDERS_LOG': self.log, 'ORDERS_RATING_JOURNAL': self.rating_journal,
               'HOME': self.root, 'PATH': os.environ.get('PATH', '/usr/bin'), **self.env}
        # The sanitizer build's settings reach the program.
        env.update({k: v for k, v in os.environ.items() if k in ('ASAN_OPTIONS', 'UBSAN_OPTIONS', 'LSAN_OPTIONS')})
        with open(os.path.join(self.root, 'program.out'), 'w') as out:
            proc = subprocess.Popen([os.path.join(self.dir, 'orderproc'), '/a', '/s'], env=env, stdout=out,
                                    stderr=subprocess.STDOUT)
            # A safety net for a hung program, not a measure.
            for _ in range(600):
                if not os.path.exists(order_file) or proc.poll() is not None:
                    break
                time.sleep(0.05)
            gone = not os.path.exists(order_file)
            time.sleep(0.3)  # the driver's wait between passes
            proc.send_signal(signal.SIGTERM)
            try:
                status = proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                proc.kill()
                status = 'hung'
        text = self.text(self.log)
        m = re.search(r'Run ended: (\d+) processed, (\d+) errors', text)
        if not m:
            print(text)
        processed, errors = (int(m.group(1)), int(m.group(2))) if m else (None, None)
        return status, processed, errors, gone

    def text(self, path):
        return open(path).read() if os.path.exists(path) else ''

    def rating_lines(self, routine=None):
        """The rating stand-ins' journal of the last run, a list of fields a call."""
        lines = [l.split('\t') for l in self.text(self.rating_journal).splitlines()]
        return [l for l in lines if routine is None or l[1] == routine]

    def rows(self, table):
        path = os.path.join(self.dir, table + '.DBF')
        return [{k.upper(): v for k, v in r.items()}
                for r in DBF(path, ignorecase=True, load=True, ignore_missing_memofile=True).records]

    def shipments(self):
        return {r['SHIPMENTID']: r for r in self.rows('SHIPMENT')}

    def by_reference(self):
        return {r['REFERENCE0']: r for r in self.rows('SHIPMENT')}

    def packages(self, shipment):
        return [p for p in self.rows('PACKAGE') if p['SHIPMENTID'] == shipment['SHIPMENTID']]


def expect_run(host, name, orders, processed, errors):
    status, p, e, gone = host.run(orders)
    check(status == 0, '%s: SIGTERM ends the program cleanly (status %s)' % (name, status))
    check(gone, '%s: the order file is gone' % name)
    check((p, e) == (processed, errors), '%s: %s processed, %s errors (got %s, %s)' % (name, processed, errors, p, e))


def new_rows(host, before):
    """The shipments saved since before (shipments() then), by id."""
    return [r for i, r in sorted(host.shipments().items()) if i not in before]
