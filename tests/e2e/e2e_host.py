"""The harness of the end-to-end scripts and trials: hostgen installations built from
tests/fixtures/complete/host with further fixture folders laid over it, alone or as
workstations over one shared data folder, the program and the stand-in libraries it
asks for linked into its folder, INI edits, order files, unattended /a /s passes or
starts and stops with signals, the rows of its tables read with dbfread, its tags
with index_dump, and what sound tables must show after many runs.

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
    """Removes the run's folder unless it is kept or a check failed; answers the exit status."""
    if failures and not args.keep:
        print('installations kept in %s' % root)
    elif not args.keep:
        shutil.rmtree(root, ignore_errors=True)
    print('%d failed' % len(failures))
    return 1 if failures else 0


class Trials:
    """The trial scripts' rounds: their common options (the program and hostgen of --build), a folder for the
    rounds (--keep, or a temporary one), and the faults added up round by round."""
    def __init__(self, parser, prefix):
        repo = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
        parser.add_argument('--build', default=os.path.join(repo, 'build'))
        parser.add_argument('--keep', default=None, help='keep the installations in this folder')
        self.args = parser.parse_args()
        self.args.program = os.path.join(self.args.build, 'bin', 'orderproc')
        self.args.hostgen = os.path.join(self.args.build, 'bin', 'hostgen')
        self.args.fixtures = os.path.join(repo, 'tests', 'fixtures')
        self.root = self.args.keep or tempfile.mkdtemp(prefix=prefix)
        os.makedirs(self.root, exist_ok=True)
        self.totals, self.failed, self.start = {}, 0, time.time()

    def tally(self, folder, head, faults, notes, tail=''):
        """Adds one round's faults and prints its line and notes; its folder goes unless kept or faulty."""
        for k, v in faults.items():
            self.totals[k] = self.totals.get(k, 0) + v
        bad = any(faults.values())
        self.failed += bad
        print(head + ('ok' if not bad else ', '.join('%s %d' % kv for kv in faults.items() if kv[1])) + tail)
        for note in notes[:10]:
            print(' ' * (head.index(': ') + 2) + note)  # notes line up after the round's name
        if not self.args.keep and not bad:
            shutil.rmtree(os.path.join(self.root, folder), ignore_errors=True)

    def finish(self, counted):
        """Prints the totals after what was counted; answers the exit status."""
        print('totals: %s, %s (%.0f s)' % (counted, ', '.join('%s %d' % kv for kv in self.totals.items()),
                                           time.time() - self.start))
        if not self.args.keep and not self.failed:
            shutil.rmtree(self.root, ignore_errors=True)
        return 1 if self.failed else 0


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
    if 99 in (fields or {}):
        # A return names its shipper: the installation's own is filled in only without one.
        values.update({81: '4RT52X', 82: 'Main Shipper', 83: 'Sam', 84: '6135550199', 86: '1 Sussex Dr', 89: 'CA',
                       90: 'Ottawa', 91: 'K1A 0B1', 92: 'ON'})
    values.update(fields or {})
    return record('H', version, ref, 145, values)


def write_orders(path, lines):
    """Written aside and renamed in, as a customer's system drops orders."""
    tmp = path + '.TMP'
    with open(tmp, 'w', newline='') as f:
        f.write('\r\n'.join(lines) + '\r\n')
    os.rename(tmp, path)


def order_refs(path):
    """The first references of the orders still in an order file."""
    if not os.path.exists(path):
        return []
    with open(path, newline='') as f:
        return [line.split(',')[2] for line in f.read().split('\r\n') if line]


def set_ini(path, section, key, value):
    """Sets one key of an INI file, adding the file, the section or the key when missing."""
    text = ''
    if os.path.exists(path):
        with open(path, newline='') as f:
            text = f.read()
    block = re.search(r'^\[%s\][^\[]*' % re.escape(section), text, re.M)
    if not block:
        text = (text.rstrip('\r\n') + '\r\n\r\n' if text else '') + '[%s]\r\n' % section
        block = re.search(r'^\[%s\][^\[]*' % re.escape(section), text, re.M)
    body = block.group(0)
    pattern = re.compile(r'^(%s=).*$' % re.escape(key), re.M)
    if pattern.search(body):
        body = pattern.sub(lambda m: m.group(1) + value, body, count=1)
    else:
        body = body.rstrip('\r\n') + '\r\n%s=%s\r\n' % (key, value)
    with open(path, 'w', newline='') as f:
        f.write(text[:block.start()] + body + text[block.end():])


def layer(fixture, part='', ignore=()):
    """A fixture folder to lay over the installation: all of it, or one of its folders, without the names
    matching ignore."""
    return fixture, part, tuple(ignore)


class Host:
    """A program folder root/host (root/NAME/host with a name) with its own import folder. layers: fixture
    folder names (laid whole) or layer() values, in order. engines, printing: link the rating-engine or the
    printing stand-ins into the program folder. data: a data folder shared with other workstations, else the
    program folder holds the tables."""
    def __init__(self, root, args, layers=(), engines=False, printing=False, env=None, name=None, data=None):
        self.root = os.path.join(root, name) if name else root
        self.args = args
        self.dir = os.path.join(self.root, 'host')
        self.env = dict(env or {})
        build(args, os.path.join(args.fixtures, 'complete', 'host'), self.dir)
        for item in layers:
            fixture, part, ignore = layer(item) if isinstance(item, str) else item
            built = os.path.join(self.root, 'layer-' + fixture.replace(os.sep, '-'))
            build(args, os.path.join(args.fixtures, fixture), built)
            shutil.copytree(os.path.join(built, part), os.path.join(self.dir, part), dirs_exist_ok=True,
                            ignore=shutil.ignore_patterns(*ignore))
        self.imports = os.path.join(self.dir, 'import')
        self.order_file = os.path.join(self.imports, 'ORDER.TXT')
        os.makedirs(self.imports)
        os.makedirs(os.path.join(self.root, 'run'))
        program = os.path.abspath(args.program)
        os.symlink(program, os.path.join(self.dir, 'orderproc'))
        standins = getattr(args, 'standins', None) or os.path.dirname(program)
        for lib in (ENGINES if engines else ()) + (PRINTING if printing else ()):
            os.symlink(os.path.join(standins, lib), os.path.join(self.dir, lib))
        self.log = os.path.join(self.root, 'log.txt')
        self.track = None  # the tracking output folder, once auto_print set it
        self.rating_journal = os.path.join(self.root, 'rating-journal.txt')
        self.proc = None
        self.set_ini('AutoImport', 'ImportPath', self.imports)
        if data:
            self.set_ini('System Directories', 'Data', data + '/')
        self.data = data or self.dir

    def set_ini(self, section, key, value):
        """Sets one key of TOLVARIN.INI."""
        set_ini(os.path.join(self.dir, 'TOLVARIN.INI'), section, key, value)

    def start(self, env=None, args=('/a', '/s'), wrapper=()):
        """Starts the program unattended (args) on what the import folder holds; the log goes on across starts.
        wrapper: a command that runs the program (strace, say)."""
        env = {'QT_QPA_PLATFORM': 'offscreen', 'XDG_RUNTIME_DIR': os.path.join(self.root, 'run'),
               'ORDERS_LOG': self.log, 'ORDERS_RATING_JOURNAL': self.rating_journal,
               'HOME': self.root, 'PATH': os.environ.get('PATH', '/usr/bin'), **self.env, **(env or {})}
        # The sanitizer build's settings reach the program.
        env.update({k: v for k, v in os.environ.items() if k in ('ASAN_OPTIONS', 'UBSAN_OPTIONS', 'LSAN_OPTIONS')})
        with open(os.path.join(self.root, 'program.out'), 'a') as out:
            self.proc = subprocess.Popen([*wrapper, os.path.join(self.dir, 'orderproc'), *args], env=env,
                                         stdout=out, stderr=subprocess.STDOUT)
        return self.proc

    def wait_done(self, timeout=600):
        """Until the order file is gone (or the program ended, or it says it cannot go on); True when gone.
        The timeout is a safety net for a hung program, not a measure."""
        end = time.time() + timeout
        while time.time() < end:
            if not os.path.exists(self.order_file):
                return True
            if self.proc.poll() is not None or self.stuck():
                return False
            time.sleep(0.05)
        return not os.path.exists(self.order_file)

    def stuck(self):
        """The program says no order is read until an interrupted save is mended."""
        return 'no order is read until it is' in self.text(self.log)

    def stop(self, sig=signal.SIGTERM, timeout=60):
        """Sends sig; answers the exit status, or 'hung' when the program had to be killed."""
        self.proc.send_signal(sig)
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return 'hung'

    def counts(self):
        """(processed, errors) of the last run in the log."""
        m = re.findall(r'Run ended: (\d+) processed, (\d+) errors', self.text(self.log))
        return tuple(int(v) for v in m[-1]) if m else (None, None)

    def run(self, orders, stop=signal.SIGTERM, args=('/a', '/s'), timeout=30):
        """One unattended pass over the order-file lines; answers (status, processed, errors, order file gone)."""
        write_orders(self.order_file, orders)
        for path in (self.log, self.rating_journal):
            if os.path.exists(path):
                os.remove(path)
        self.start(args=args)
        gone = self.wait_done(timeout)
        time.sleep(0.3)  # the driver's wait between passes
        status = self.stop(stop, timeout=30)
        processed, errors = self.counts()
        if processed is None:
            print(self.text(self.log))
        return status, processed, errors, gone

    def text(self, path):
        if not os.path.exists(path):
            return ''
        with open(path, errors='replace') as f:
            return f.read()

    def rating_lines(self, routine=None):
        """The rating stand-ins' journal of the last run, a list of fields a call."""
        lines = [l.split('\t') for l in self.text(self.rating_journal).splitlines()]
        return [l for l in lines if routine is None or l[1] == routine]

    def rows(self, table, deleted=False):
        return rows(self.data, table, deleted)

    def shipments(self):
        return {r['SHIPMENTID']: r for r in self.rows('SHIPMENT')}

    def by_reference(self):
        return {r['REFERENCE0']: r for r in self.rows('SHIPMENT')}

    def packages(self, shipment):
        return [p for p in self.rows('PACKAGE') if p['SHIPMENTID'] == shipment['SHIPMENTID']]

    def tag(self, table, tag, kind):
        """The keys of a tag, in its order."""
        return [key for key, _ in tag_entries(self.data, table, tag, kind)]

    def auto_print(self, track):
        """Auto-print on with its labels and report on a thermal printer driven directly (no printer need be
        installed) and the other papers on none, and the tracking output into the folder track."""
        os.makedirs(track, exist_ok=True)
        self.track = track
        for section, key, value in [('AutoImport', 'AutoPrint', '1'), ('AutoImport', 'TrackOut', '1'),
                                    ('AutoImport', 'TrackOutPath', track),
                                    ('Printer Setup', 'PackagePrinter', 'Direct To Eltron'),
                                    ('Printer Setup', 'ReportPrinter', 'Direct To Eltron')] + [
                                    ('Printer Setup', key, '<< none >>') for key in (
                                        'CommInvoicePrinter', 'KeyentryPrinter', 'IntlReturnsPrinter',
                                        'RLXPackagePrinter', 'ShipReceiptPrinter', 'IDGDocumentPrinter')]:
            self.set_ini(section, key, value)

    def journal(self):
        """The print journal's lines."""
        path = os.path.join(self.dir, 'print-journal.txt')
        return open(path, encoding='utf-8').read().splitlines() if os.path.exists(path) else []

    def trackout(self):
        """The bytes of trackout.txt in the tracking output folder; None when there is none."""
        path = os.path.join(self.track or self.root, 'trackout.txt')
        return open(path, 'rb').read() if os.path.exists(path) else None

    def counter(self):
        return int(self.rows('SHIPNO')[0]['SHIPMENTID'])

    def serial(self):
        return int([r for r in self.rows('SHIPPER') if r['MAIN']][0]['TRACK_NUM'])


def build(args, fixture, target):
    subprocess.run([args.hostgen, 'build', fixture, target], check=True, stdout=subprocess.DEVNULL)


def rows(data, table, deleted=False):
    """The live rows of a table (the deleted ones when asked), with upper-case field names."""
    t = DBF(os.path.join(data, table + '.DBF'), ignorecase=True, load=True, ignore_missing_memofile=True)
    return [{k.upper(): v for k, v in r.items()} for r in (t.deleted if deleted else t.records)]


def tag_entries(data, table, tag, kind):
    """(key, record number) of every entry of a tag, read with index_dump."""
    out = subprocess.run(['index_dump', '--type', kind, os.path.join(data, table + '.CDX'), tag], check=True,
                         capture_output=True, text=True).stdout
    entries = []
    for line in out.splitlines():
        if not line.strip():
            continue
        key, _, recno = line.rstrip().rpartition(' ')
        entries.append((key.strip(), int(recno)))
    return entries


def records_in_order(data, table):
    """Every record, live and deleted, in record order with its deleted mark."""
    t = DBF(os.path.join(data, table + '.DBF'), ignorecase=True, load=False, ignore_missing_memofile=True)
    # dbfread yields the live and the deleted records apart; the file order is rebuilt from their marks.
    with open(os.path.join(data, table + '.DBF'), 'rb') as f:
        head = f.read(32)
        count = int.from_bytes(head[4:8], 'little')
        hlen = int.from_bytes(head[8:10], 'little')
        rlen = int.from_bytes(head[10:12], 'little')
        f.seek(hlen)
        marks = [f.read(rlen)[:1] for _ in range(count)]
    live, dead = iter(t.records), iter(t.deleted)
    recs = []
    for mark in marks:
        r = next(dead) if mark == b'*' else next(live)
        recs.append(({k.upper(): v for k, v in r.items()}, mark == b'*'))
    return recs


def expect_run(host, name, orders, processed, errors):
    status, p, e, gone = host.run(orders)
    check(status == 0, '%s: SIGTERM ends the program cleanly (status %s)' % (name, status))
    check(gone, '%s: the order file is gone' % name)
    check((p, e) == (processed, errors), '%s: %s processed, %s errors (got %s, %s)' % (name, processed, errors, p, e))


def new_rows(host, before):
    """The shipments saved since before (shipments() then), by id."""
    return [r for i, r in sorted(host.shipments().items()) if i not in before]


def table_shapes(data):
    """The tables of a folder whose header count, file length and end mark disagree, with what each holds."""
    bad = []
    for name in sorted(os.listdir(data)):
        if not name.upper().endswith('.DBF'):
            continue
        with open(os.path.join(data, name), 'rb') as f:
            body = f.read()
        count = int.from_bytes(body[4:8], 'little')
        hlen = int.from_bytes(body[8:10], 'little')
        rlen = int.from_bytes(body[10:12], 'little')
        end = hlen + count * rlen
        if len(body) != end + 1 or body[end:end + 1] != b'\x1a':
            bad.append('%s: %d records of %d bytes after %d, file of %d bytes, byte at the end %r' %
                       (name, count, rlen, hlen, len(body), body[end:end + 1]))
    return bad


def print_and_track_faults(host, references):
    """Faults of the print journal and trackout.txt against the tables, for the orders of references that are
    done, as counts: a label printed for a shipment that is not saved, or for a second shipment of one order
    ('printed twice'); a printed shipment without a label ('unprinted'); a package with more than one line in
    trackout.txt, or a line for a package that is not saved ('tracked twice'); a printed package without a line
    ('untracked'). The same label printed again for the same shipment (what a kill between a print and its
    record leaves) is counted apart, in 'label again', and is no fault."""
    faults = {'printed twice': 0, 'unprinted': 0, 'tracked twice': 0, 'untracked': 0}
    notes, again = [], 0
    ours = set(references)
    ships = [r for r in host.rows('SHIPMENT') if (r['REFERENCE0'] or '').strip() in ours]
    printed = {r['TRACK_NO'].strip(): r for r in ships if r['ERR_STAT'] == '' and (r['TRACK_NO'] or '').strip()}
    labels = {}
    for line in host.journal():
        fields = line.split('\t')
        if len(fields) < 3 or fields[2] != 'Labels':
            continue
        track = fields[-1][len('track_no='):] if fields[-1].startswith('track_no=') else None
        ship = printed.get(track)
        if ship is None:
            faults['printed twice'] += 1
            notes.append('a label for %s, which is not a saved shipment' % (track or fields[-1]))
            continue
        labels.setdefault(track, 0)
        labels[track] += 1
    again = sum(n - 1 for n in labels.values())
    for track, ship in printed.items():
        if track not in labels:
            faults['unprinted'] += 1
            notes.append('%s printed no label' % ship['REFERENCE0'])
    packages = {(p['TRACK_NO'] or '').strip() for p in host.rows('PACKAGE')
                if p['SHIPMENTID'] in {s['SHIPMENTID'] for s in printed.values()}}
    lines = [l.split(b',')[1].strip(b'"').decode('cp1252') for l in (host.trackout() or b'').split(b'\r\n') if l]
    seen = {}
    for track in lines:
        seen[track] = seen.get(track, 0) + 1
    for track, n in seen.items():
        if n > 1 or track not in packages:
            faults['tracked twice'] += n - 1 if track in packages else n
            notes.append('package %s has %d lines in trackout.txt%s' % (track, n, '' if track in packages else
                                                                         ', and is not saved'))
    for track in packages - set(seen):
        faults['untracked'] += 1
        notes.append('package %s has no line in trackout.txt' % track)
    return faults, again, notes


def check_data(data, references):
    """Faults of the shared data folder after the runs over references, as counts:
    tables that dbfread cannot read, tags that disagree with their rows, torn
    shipments, references lost or doubled, ids and tracking numbers doubled, a
    counter below the highest id. Each value is a number; all zero is sound."""
    faults = {'unreadable': 0, 'tags': 0, 'torn': 0, 'lost': 0, 'doubled': 0, 'duplicate numbers': 0,
              'counter': 0}
    notes = []
    for table in ('SHIPMENT', 'PACKAGE', 'DANGER', 'INVOICE', 'SHIPNO', 'SHIPPER', 'CONSOL'):
        try:
            rows(data, table)
        except Exception as e:  # any reader failure counts
            faults['unreadable'] += 1
            notes.append('%s: %s' % (table, e))
    try:
        ship = records_in_order(data, 'SHIPMENT')
        pack = records_in_order(data, 'PACKAGE')
    except Exception as e:
        faults['unreadable'] += 1
        notes.append(str(e))
        return faults, notes
    # Every record is an entry of every tag, under the key of its row.
    expected = {
        ('SHIPMENT', 'SHIPMENTID', 'num'): [str(int(r['SHIPMENTID'] or 0)) for r, _ in ship],
        ('SHIPMENT', 'REFERENCE0', 'char'): [(r['REFERENCE0'] or '').upper().strip() for r, _ in ship],
        ('PACKAGE', 'SHIPMENTID', 'num'): [str(int(r['SHIPMENTID'] or 0)) for r, _ in pack],
    }
    for (table, tag, kind), keys in expected.items():
        entries = tag_entries(data, table, tag, kind)
        listed = {recno: key for key, recno in entries}
        for recno, key in enumerate(keys, 1):
            got = listed.get(recno)
            if got is None or (kind == 'num' and float(got) != float(key)) or (kind == 'char' and got != key):
                faults['tags'] += 1
                notes.append('%s %s: record %d listed as %r, row has %r' % (table, tag, recno, got, key))
        if len(entries) != len(keys):
            faults['tags'] += 1
            notes.append('%s %s: %d entries for %d records' % (table, tag, len(entries), len(keys)))
    live_ship = [r for r, dead in ship if not dead]
    live_pack = [r for r, dead in pack if not dead]
    ship_ids = [int(r['SHIPMENTID'] or 0) for r in live_ship]
    pack_ids = {int(r['SHIPMENTID'] or 0) for r in live_pack}
    fixture_ids = {501, 502, 700}  # the fixture's own rows, saved without partners
    for sid in set(ship_ids) - pack_ids - fixture_ids:
        faults['torn'] += 1
        notes.append('shipment %d has no package' % sid)
    for sid in pack_ids - set(ship_ids) - fixture_ids:
        faults['torn'] += 1
        notes.append('packages of %d have no shipment' % sid)
    if len(ship_ids) != len(set(ship_ids)):
        faults['duplicate numbers'] += len(ship_ids) - len(set(ship_ids))
    tracks = [r['TRACK_NO'].strip() for r in live_pack if (r['TRACK_NO'] or '').strip()]
    if len(tracks) != len(set(tracks)):
        faults['duplicate numbers'] += len(tracks) - len(set(tracks))
        notes.append('tracking numbers doubled')
    saved = {}
    for r in live_ship:
        ref = (r['REFERENCE0'] or '').strip()
        saved[ref] = saved.get(ref, 0) + 1
    for ref in references:
        n = saved.get(ref, 0)
        if n == 0:
            faults['lost'] += 1
        elif n > 1:
            faults['doubled'] += n - 1
            notes.append('%s saved %d times' % (ref, n))
    ours = [int(r['SHIPMENTID'] or 0) for r, _ in ship]
    ours = [i for i in ours if i not in fixture_ids]
    counter = int(rows(data, 'SHIPNO')[0]['SHIPMENTID'])
    if ours and counter < max(ours):
        faults['counter'] += 1
        notes.append('SHIPNO at %d below id %d' % (counter, max(ours)))
    return faults, notes
