"""Installations for the intake checks: hostgen workstations over a data folder,
order files of distinct first references, the real program run unattended, and
what its tables must show afterwards, read with dbfread and index_dump.

Shared by tests/e2e/intake_run_test.py, scripts/crash-trials and
scripts/workstation-trials.
"""
import os
import re
import subprocess
import time

from dbfread import DBF

FIELDS = {4: 'C1', 5: 'Receiver Inc', 6: 'Ann', 7: '6135550100', 8: '1 Main St', 11: 'CA', 12: 'Toronto',
          13: 'M5V 2T6', 14: 'ON', 15: '11', 16: 'P', 17: '1', 18: '2.25',
          23: 'PRE', 25: 'Main Shipper', 26: '4RT52X', 29: '1 Sussex Dr', 32: 'CA', 33: 'K1A 0B1',
          34: 'Ottawa', 35: 'ON', 111: '0', 141: '1', 142: '1'}
# The printing libraries beside the program, so that an auto-printed run prints.
PRINTING = ('Tovik32A.so', 'Vardel32F.so', 'Jorin32A.so', 'RLXPrn32.so')


def header(ref):
    """A version-4 H record of a prepaid domestic parcel order with one package, that passes the carrier's rules."""
    f = [''] * 145
    f[0], f[1], f[2] = 'H', '4', ref
    for pos, value in FIELDS.items():
        f[pos - 1] = value
    return ','.join(f)


def write_orders(path, lines):
    """Written aside and renamed in, as a customer's system drops orders."""
    tmp = path + '.TMP'
    with open(tmp, 'w', newline='') as f:
        f.write('\r\n'.join(lines) + '\r\n')
    os.rename(tmp, path)


def set_ini(path, section, key, value):
    text = ''
    if os.path.exists(path):
        with open(path, newline='') as f:
            text = f.read()
    block = re.search(r'^\[%s\][^\[]*' % re.escape(section), text, re.M)
    if not block:
        text = text.rstrip('\r\n') + '\r\n\r\n[%s]\r\n%s=%s\r\n' % (section, key, value)
    else:
        body = block.group(0)
        pattern = re.compile(r'^%s=.*$' % re.escape(key), re.M)
        if pattern.search(body):
            body = pattern.sub(lambda m: key + '=' + value, body, count=1)
        else:
            body = body.rstrip('\r\n') + '\r\n%s=%s\r\n\r\n' % (key, value)
        text = text[:block.start()] + body + text[block.end():]
    with open(path, 'w', newline='') as f:
        f.write(text)


class Workstation:
    """A program folder (hostgen's complete fixture) with its own import folder;
    its data folder is data_dir when given, else the program folder itself."""

    def __init__(self, root, name, program, hostgen, fixtures, data_dir=None):
        self.root = os.path.join(root, name)
        self.dir = os.path.join(self.root, 'host')
        subprocess.run([hostgen, 'build', os.path.join(fixtures, 'complete', 'host'), self.dir], check=True,
                       stdout=subprocess.DEVNULL)
        self.imports = os.path.join(self.dir, 'import')
        self.run_dir = os.path.join(self.root, 'run')
        os.makedirs(self.imports)
        os.makedirs(self.run_dir)
        os.symlink(os.path.abspath(program), os.path.join(self.dir, 'orderproc'))
        for name in PRINTING:
            os.symlink(os.path.join(os.path.dirname(os.path.abspath(program)), name), os.path.join(self.dir, name))
        ini = os.path.join(self.dir, 'TOLVARIN.INI')
        set_ini(ini, 'AutoImport', 'ImportPath', self.imports)
        if data_dir:
            set_ini(ini, 'System Directories', 'Data', data_dir + '/')
        self.data = data_dir or self.dir
        self.order_file = os.path.join(self.imports, 'ORDER.TXT')
        self.log = os.path.join(self.root, 'log.txt')
        self.proc = None

    def start(self, extra_env=None):
        env = {'QT_QPA_PLATFORM': 'offscreen', 'XDG_RUNTIME_DIR': self.run_dir, 'ORDERS_LOG': self.log,
               'HOME': self.root, 'PATH': os.environ.get('PATH', '/usr/bin')}
        env.update(extra_env or {})
        out = open(os.path.join(self.root, 'program.out'), 'a')
        self.proc = subprocess.Popen([os.path.join(self.dir, 'orderproc'), '/a', '/s'], env=env, stdout=out,
                                     stderr=subprocess.STDOUT)
        return self.proc

    def wait_done(self, timeout=600):
        """Until the order file is gone (or the program ended, or it says it
        cannot go on); True when gone."""
        end = time.time() + timeout
        while time.time() < end:
            if not os.path.exists(self.order_file):
                return True
            if self.proc.poll() is not None or self.stuck():
                return False
            time.sleep(0.05)
        return False

    def stuck(self):
        """The program says no order is read until an interrupted save is mended."""
        if not os.path.exists(self.log):
            return False
        with open(self.log, errors='replace') as f:
            return 'no order is read until it is' in f.read()

    def stop(self, sig, timeout=60):
        self.proc.send_signal(sig)
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return 'hung'

    def counts(self):
        """(processed, errors) of the last run in the log."""
        text = open(self.log).read() if os.path.exists(self.log) else ''
        m = re.findall(r'Run ended: (\d+) processed, (\d+) errors', text)
        return tuple(int(v) for v in m[-1]) if m else (None, None)


def rows(data, table, deleted=False):
    t = DBF(os.path.join(data, table + '.DBF'), ignorecase=True, load=True, ignore_missing_memofile=True)
    return [{k.upper(): v for k, v in r.items()} for r in (t.deleted if deleted else t.records)]


def tag_entries(data, table, tag, kind):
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
    # dbfread yields the live and the deleted records apart; the file order is rebuilt from their positions.
    recs = []
    with open(os.path.join(data, table + '.DBF'), 'rb') as f:
        head = f.read(32)
        count = int.from_bytes(head[4:8], 'little')
        hlen = int.from_bytes(head[8:10], 'little')
        rlen = int.from_bytes(head[10:12], 'little')
        f.seek(hlen)
        marks = [f.read(rlen)[:1] for _ in range(count)]
    live, dead = iter(t.records), iter(t.deleted)
    for mark in marks:
        r = next(dead) if mark == b'*' else next(live)
        recs.append(({k.upper(): v for k, v in r.items()}, mark == b'*'))
    return recs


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
