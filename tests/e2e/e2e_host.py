"""The harness of the end-to-end scripts: a hostgen installation built from
tests/fixtures/complete/host with further fixture folders laid over it, the
program (and the rating-engine stand-ins) linked into its folder, INI edits,
one unattended /a /s pass, and the rows of its tables read with dbfread."""
import os
import re
import shutil
import signal
import subprocess
import time

from dbfread import DBF

failures = []


def check(ok, what):
    print(('ok   ' if ok else 'FAIL ') + what)
    if not ok:
        failures.append(what)


def record(kind, version, ref, size, values):
    """An order-file record of size fields: kind, version, reference, then values by position (from 1)."""
    f = [''] * size
    f[0], f[1], f[2] = kind, str(version), ref
    for pos, value in values.items():
        f[pos - 1] = str(value)
    return ','.join(f)


class Host:
    def __init__(self, root, program, hostgen, fixtures, layers=(), standins=None):
        self.root = root
        self.dir = os.path.join(root, 'host')
        subprocess.run([hostgen, 'build', os.path.join(fixtures, 'complete', 'host'), self.dir], check=True)
        for layer in layers:
            built = os.path.join(root, 'layer-' + layer.replace(os.sep, '-'))
            subprocess.run([hostgen, 'build', os.path.join(fixtures, layer), built], check=True)
            shutil.copytree(built, self.dir, dirs_exist_ok=True)
        self.imports = os.path.join(self.dir, 'import')
        os.makedirs(self.imports)
        os.makedirs(os.path.join(root, 'run'))
        os.symlink(program, os.path.join(self.dir, 'orderproc'))
        for engine in ('Quenby.so', 'Marlevo.so') if standins else ():
            os.symlink(os.path.join(standins, engine), os.path.join(self.dir, engine))
        self.log = os.path.join(root, 'log.txt')
        self.set_ini('AutoImport', 'ImportPath', self.imports)

    def set_ini(self, section, key, value):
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
        """One unattended pass; answers (status, processed, errors, order file gone)."""
        order_file = os.path.join(self.imports, 'ORDER.TXT')
        with open(order_file, 'w', newline='') as f:
            f.write('\r\n'.join(orders) + '\r\n')
        if os.path.exists(self.log):
            os.remove(self.log)
        env = {'QT_QPA_PLATFORM': 'offscreen', 'XDG_RUNTIME_DIR': os.path.join(self.root, 'run'),
               'ORDERS_LOG': self.log, 'ORDERS_RATING_JOURNAL': os.path.join(self.root, 'journal.txt'),
               'HOME': self.root, 'PATH': os.environ.get('PATH', '/usr/bin')}
        out = open(os.path.join(self.root, 'program.out'), 'w')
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
        text = open(self.log).read() if os.path.exists(self.log) else ''
        m = re.search(r'Run ended: (\d+) processed, (\d+) errors', text)
        if not m:
            print(text)
        processed, errors = (int(m.group(1)), int(m.group(2))) if m else (None, None)
        return status, processed, errors, gone

    def rows(self, table):
        path = os.path.join(self.dir, table + '.DBF')
        return [{k.upper(): v for k, v in r.items()}
                for r in DBF(path, ignorecase=True, load=True, ignore_missing_memofile=True).records]
