#!/usr/bin/python3
"""The kelvaro.printserver collection driving a fleet of three print servers over real SSH.

Three hosts are network namespaces made by the test (unique names with the PID), each joined to
a controller namespace by a veth pair with addresses of the test's own, each with its own sshd
(Debian's openssh-server) on its namespace address, a host key, a client key and a known_hosts
file the test makes. Each host's sshd runs in a PID namespace of its own, so that a restart on a
host sees only that host's servers (and one that stops every server stops only those). ansible-playbook runs in the controller namespace and connects with that key;
on each host the modules run kelvaroctl from the build tree on that host's own config.cfg under
the test's temporary folder. Nothing is installed and nothing outside the namespaces is touched.

The runs: the first converges all three hosts (changed); the second changes nothing (changed=0
everywhere, no file written); check mode with another value changes no file and reports the
change; a refused value on one host fails that host only and leaves its file as it was; with one
host's sshd stopped, that host is unreachable while the others converge. Then the server module:
a C-ECHO; a restart that stops the server of the file's folder (SIGTERM), leaves the one of
another folder running and starts the start script, whose server answers; a start script every
user may write refused on another host before anything is stopped; a restart with all: true that
stops the servers of every folder.

Needs root (network namespaces, sshd); without it the test is skipped (exit 77).
Usage: fleet_test.py KELVAROCTL FIXTURE_CFG
"""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.dirname(os.path.dirname(HERE))
COLLECTIONS = os.path.join(REPOSITORY, 'ansible')
SKIP = 77

KELVAROCTL = None
FIXTURE = None
HOSTS = ('printer-a', 'printer-b', 'printer-c')


def run(args, **kwargs):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kwargs)


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def write(path, text, mode=0o644):
    with open(path, 'w') as f:
        f.write(text)
    os.chmod(path, mode)


def why_not_runnable():
    """Why the test cannot run here, or None."""
    if os.geteuid() != 0:
        return 'needs root: network namespaces and an sshd per host'
    for program in ('ip', 'unshare', 'nsenter', 'ssh-keygen', 'ansible-playbook', '/usr/sbin/sshd'):
        if shutil.which(program) is None:
            return '%s is not installed (scripts/deps.sh test installs it)' % program
    return None


class Fleet(object):
    """The controller and host namespaces, the hosts' sshd and configuration files, and ansible."""

    def __init__(self):
        self.tag = 'kvf%d' % os.getpid()
        self.tmp = tempfile.mkdtemp(prefix='kv-fleet-%d-' % os.getpid())
        self.controller = self.tag + '-ctl'
        self.namespaces = []
        self.sshd = {}
        self.address = {}
        self.config = {}
        self.programs = []  # started on a host by the test

    # -- making it ------------------------------------------------------------------------------

    def start(self):
        os.makedirs('/run/sshd', mode=0o755, exist_ok=True)  # sshd's privilege separation folder
        self.add_namespace(self.controller)
        key = os.path.join(self.tmp, 'client_key')
        run(['ssh-keygen', '-q', '-t', 'ed25519', '-N', '', '-C', 'kv-fleet-client', '-f', key])
        known_hosts = []
        for number, host in enumerate(HOSTS, start=1):
            namespace = '%s-%d' % (self.tag, number)
            self.add_namespace(namespace)
            # A /30 of the test's own per host: .1 the controller's end, .2 the host's.
            here, there = 'c%s%d' % (self.tag[3:], number), 'h%s%d' % (self.tag[3:], number)
            run(['ip', 'link', 'add', here[:15], 'netns', self.controller, 'type', 'veth',
                 'peer', 'name', there[:15], 'netns', namespace])
            subnet = '10.213.%d' % (number * 4)
            self.address[host] = subnet + '.2'
            run(['ip', '-n', self.controller, 'addr', 'add', subnet + '.1/30', 'dev', here[:15]])
            run(['ip', '-n', self.controller, 'link', 'set', here[:15], 'up'])
            run(['ip', '-n', namespace, 'addr', 'add', subnet + '.2/30', 'dev', there[:15]])
            run(['ip', '-n', namespace, 'link', 'set', there[:15], 'up'])

            folder = os.path.join(self.tmp, host)
            os.makedirs(folder)
            host_key = os.path.join(folder, 'ssh_host_ed25519_key')
            run(['ssh-keygen', '-q', '-t', 'ed25519', '-N', '', '-C', host, '-f', host_key])
            shutil.copy(key + '.pub', os.path.join(folder, 'authorized_keys'))
            write(os.path.join(folder, 'sshd_config'), '\n'.join([
                'ListenAddress %s:22' % self.address[host],
                'HostKey %s' % host_key,
                'AuthorizedKeysFile %s' % os.path.join(folder, 'authorized_keys'),
                'PidFile %s' % os.path.join(folder, 'sshd.pid'),
                'PermitRootLogin prohibit-password',
                'PasswordAuthentication no',
                'KbdInteractiveAuthentication no',
                'UsePAM no',
                'StrictModes no',
                'Subsystem sftp internal-sftp',
                '']), 0o600)
            self.sshd[host] = (namespace, folder)
            self.start_sshd(host)
            with open(host_key + '.pub') as f:
                known_hosts.append('%s %s' % (self.address[host], ' '.join(f.read().split()[:2])))

            self.config[host] = os.path.join(folder, 'config.cfg')
            shutil.copy(FIXTURE, self.config[host])
        write(os.path.join(self.tmp, 'known_hosts'), '\n'.join(known_hosts) + '\n')
        for host in HOSTS:
            self.wait_for_sshd(host)
        self.write_ansible_files(key)

    def add_namespace(self, name):
        run(['ip', 'netns', 'add', name])
        self.namespaces.append(name)
        run(['ip', '-n', name, 'link', 'set', 'lo', 'up'])

    def start_sshd(self, host):
        """The host's sshd in its network namespace and a PID namespace of its own (with its own
        /proc); unshare, which waits for it, takes it along when it is killed."""
        namespace, folder = self.sshd[host][:2]
        with open(os.path.join(folder, 'sshd.log'), 'a') as log:
            process = subprocess.Popen(['ip', 'netns', 'exec', namespace, 'unshare', '--pid', '--fork',
                                        '--mount-proc', '--kill-child', '/usr/sbin/sshd', '-D', '-e',
                                        '-f', os.path.join(folder, 'sshd_config')],
                                       stdout=subprocess.DEVNULL, stderr=log)
        self.sshd[host] = (namespace, folder, process)

    def start_on_host(self, host, args, folder):
        """A program of the test on the host, as its sshd's programs run (its network and PID
        namespaces, in folder); ended with the namespace."""
        unshare = self.sshd[host][2].pid
        with open('/proc/%d/task/%d/children' % (unshare, unshare)) as f:
            sshd = int(f.read().split()[0])
        self.programs.append(subprocess.Popen(['nsenter', '--target', str(sshd), '--net', '--pid', '--mount',
                                               '--wd=%s' % folder] + args,
                                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))

    def servers(self, host):
        """The tcpsrv.exe running on the host: {pid in the host's PID namespace: working folder}."""
        found = {}
        pids = subprocess.run(['ip', 'netns', 'pids', self.sshd[host][0]], stdout=subprocess.PIPE,
                              text=True).stdout.split()
        for pid in pids:
            try:
                with open('/proc/%s/comm' % pid) as f:
                    if f.read().strip() != 'tcpsrv.exe':
                        continue
                with open('/proc/%s/status' % pid) as f:
                    inner = [line.split()[-1] for line in f if line.startswith('NSpid:')][0]
                found[int(inner)] = os.readlink('/proc/%s/cwd' % pid)
            except (OSError, IndexError):
                pass  # ended meanwhile
        return found

    def wait_for_servers(self, host, count):
        """Until count tcpsrv.exe run on the host, or 10 s."""
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if len(self.servers(host)) == count:
                return self.servers(host)
            time.sleep(0.02)
        raise RuntimeError('%d tcpsrv.exe on %s, not %d' % (len(self.servers(host)), host, count))

    def wait_for_sshd(self, host):
        """Until the host's sshd listens (its pid file is written once it does), or 10 s."""
        folder = self.sshd[host][1]
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if os.path.exists(os.path.join(folder, 'sshd.pid')):
                return
            if self.sshd[host][2].poll() is not None:
                break
            time.sleep(0.02)
        with open(os.path.join(folder, 'sshd.log')) as log:
            raise RuntimeError('sshd of %s did not start: %s' % (host, log.read()))

    def start_in_namespace(self, host, args):
        """A program of the test in the host's namespace (ended with the namespace)."""
        return subprocess.Popen(['ip', 'netns', 'exec', self.sshd[host][0]] + args,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def wait_for_listener(self, host, port, process):
        """Until something listens on the port in the host's namespace, or 10 s."""
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and process.poll() is None:
            listening = subprocess.run(['ip', 'netns', 'exec', self.sshd[host][0], 'ss', '-Hltn',
                                        'sport = :%d' % port], stdout=subprocess.PIPE, text=True).stdout
            if listening.strip():
                return
            time.sleep(0.02)
        raise RuntimeError('nothing listens on port %d of %s' % (port, host))

    def stop_sshd(self, host):
        process = self.sshd[host][2]
        process.kill()  # unshare blocks SIGTERM; its --kill-child ends sshd
        process.wait(10)
        # The connections it had served end with it: the namespace holds only this test's processes.
        self.kill_namespace_processes(self.sshd[host][0])
        pid_file = os.path.join(self.sshd[host][1], 'sshd.pid')
        if os.path.exists(pid_file):
            os.unlink(pid_file)

    def write_ansible_files(self, key):
        inventory = ['[printservers]']
        for number, host in enumerate(HOSTS, start=1):
            inventory.append('%s ansible_host=%s kelvaro_config_path=%s printer_address=10.20.%d.31'
                             % (host, self.address[host], self.config[host], number))
        inventory += ['', '[printservers:vars]',
                      'ansible_user=root',
                      'ansible_ssh_private_key_file=%s' % key,
                      'ansible_python_interpreter=/usr/bin/python3',
                      'ansible_remote_tmp=%s' % os.path.join(self.tmp, 'remote-tmp'),
                      'kelvaro_kelvaroctl=%s' % KELVAROCTL,
                      'server_port=11112',
                      'copies=2', '']
        write(os.path.join(self.tmp, 'inventory.ini'), '\n'.join(inventory))
        write(os.path.join(self.tmp, 'ansible.cfg'), '\n'.join([
            '[defaults]',
            'inventory = %s' % os.path.join(self.tmp, 'inventory.ini'),
            'collections_path = %s' % COLLECTIONS,
            'host_key_checking = True',
            'retry_files_enabled = False',
            'timeout = 5',
            'forks = 5',
            'interpreter_python = /usr/bin/python3',
            '',
            '[ssh_connection]',
            'pipelining = True',
            'control_path_dir = %s' % os.path.join(self.tmp, 'cp'),
            'ssh_args = -o ControlMaster=auto -o ControlPersist=60s -o UserKnownHostsFile=%s '
            '-o StrictHostKeyChecking=yes -o ConnectTimeout=3 -o BatchMode=yes'
            % os.path.join(self.tmp, 'known_hosts'),
            '']))
        os.makedirs(os.path.join(self.tmp, 'home'))

    # -- running ansible ------------------------------------------------------------------------

    def playbook(self, *args, **kwargs):
        """ansible-playbook in the controller namespace; (status, output, {host: recap counts}, recap lines)."""
        name = kwargs.get('name', 'fleet.yml')
        env = dict(os.environ, ANSIBLE_CONFIG=os.path.join(self.tmp, 'ansible.cfg'), HOME=os.path.join(self.tmp, 'home'),
                   ANSIBLE_NOCOLOR='1', ANSIBLE_FORCE_COLOR='0', LC_ALL='C.UTF-8', PYTHONDONTWRITEBYTECODE='1')
        env.pop('ANSIBLE_COLLECTIONS_PATH', None)
        done = subprocess.run(['ip', 'netns', 'exec', self.controller, 'ansible-playbook',
                               os.path.join(HERE, 'fleet', name)] + list(args),
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env, timeout=120)
        recap, lines = {}, []
        for line in done.stdout.split('PLAY RECAP')[-1].splitlines():
            match = re.match(r'^(\S+)\s+:\s+(.*\S)\s*$', line)
            if match and match.group(1) in HOSTS:
                lines.append(re.sub(r'\s+', ' ', line.strip()))
                recap[match.group(1)] = dict((k, int(v)) for k, v in re.findall(r'(\w+)=(\d+)', match.group(2)))
        return done.returncode, done.stdout, recap, lines

    def files(self):
        """Every host's folder: file name -> bytes (the configuration and its backups)."""
        return dict((host, dict((name, read(os.path.join(self.sshd[host][1], name)))
                                for name in sorted(os.listdir(self.sshd[host][1]))
                                if name.startswith('config.')))
                    for host in HOSTS)

    # -- taking it down -------------------------------------------------------------------------

    def kill_namespace_processes(self, namespace):
        pids = subprocess.run(['ip', 'netns', 'pids', namespace], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True).stdout.split()
        for pid in pids:
            try:
                os.kill(int(pid), signal.SIGKILL)
            except (ProcessLookupError, ValueError):
                pass

    def stop(self):
        for host, state in self.sshd.items():
            if len(state) == 3 and state[2].poll() is None:
                state[2].kill()
                state[2].wait(5)
        for namespace in self.namespaces:
            self.kill_namespace_processes(namespace)
            subprocess.run(['ip', 'netns', 'del', namespace], stderr=subprocess.DEVNULL)
        for program in self.programs:
            program.wait(5)
        shutil.rmtree(self.tmp, ignore_errors=True)


class FleetTest(unittest.TestCase):
    """The runs build on each other, so they are one test, in order."""

    @classmethod
    def setUpClass(cls):
        cls.fleet = Fleet()
        try:
            cls.fleet.start()
        except BaseException:
            cls.fleet.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.fleet.stop()

    def report(self, title, lines):
        print('%s:' % title)
        for line in lines:
            print('  ' + line)
        sys.stdout.flush()

    def test_fleet(self):
        fleet = self.fleet
        original = fleet.files()

        # 1. The first run converges every host.
        status, out, recap, lines = fleet.playbook()
        self.report('first run', lines)
        self.assertEqual(status, 0, out)
        for host in HOSTS:
            self.assertEqual(recap[host]['changed'], 1, out)
            self.assertEqual(recap[host]['failed'] + recap[host]['unreachable'], 0, out)
        converged = fleet.files()
        for host in HOSTS:
            self.assertEqual(converged[host]['config.bak'], original[host]['config.cfg'], 'the older file is the backup')
            text = converged[host]['config.cfg']
            self.assertIn(b'\r\nPort = 11112\r\n', text)
            self.assertIn(b'\r\nDescription = Ward laser of %s\r\n' % host.encode(), text)
            self.assertNotIn(b'PrinterAETitle = COLOR', text)
            self.assertIn(b'\r\n[14INX17IN]\r\n', text)
        self.assertNotEqual(converged['printer-a']['config.cfg'], converged['printer-b']['config.cfg'])

        # 2. The second run changes nothing: no file written, no backup made.
        status, out, recap, lines = fleet.playbook()
        self.report('second run', lines)
        self.assertEqual(status, 0, out)
        for host in HOSTS:
            self.assertEqual(recap[host]['changed'], 0, out)
        self.assertEqual(fleet.files(), converged)

        # 3. Check mode with another value: every host reports the change, with its diff; no file changes.
        status, out, recap, lines = fleet.playbook('--check', '--diff', '-e', 'copies=3')
        self.report('check mode (copies=3)', lines)
        self.assertEqual(status, 0, out)
        for host in HOSTS:
            self.assertEqual(recap[host]['changed'], 1, out)
        self.assertEqual(out.count('\n-Copies = 2\n+Copies = 3\n'), 3, out)
        self.assertEqual(fleet.files(), converged)

        # 4. A refused value on one host fails that host only; its file stays as it was.
        status, out, recap, lines = fleet.playbook('-e', 'copies=4', '-e', 'refuse_host=printer-b')
        self.report('refused value on printer-b (copies=4)', lines)
        self.assertNotEqual(status, 0)
        self.assertEqual(recap['printer-b']['failed'], 1, out)
        self.assertIn('Port=not a port: Please enter an integer.', out)
        for host in ('printer-a', 'printer-c'):
            self.assertEqual(recap[host]['changed'], 1, out)
            self.assertEqual(recap[host]['failed'], 0, out)
        after = fleet.files()
        self.assertEqual(after['printer-b'], converged['printer-b'])
        for host in ('printer-a', 'printer-c'):
            self.assertIn(b'\r\nCopies = 4\r\n', after[host]['config.cfg'])

        # 5. A host whose sshd is stopped is unreachable; the others converge.
        fleet.stop_sshd('printer-c')
        status, out, recap, lines = fleet.playbook('-e', 'copies=5')
        self.report('sshd of printer-c stopped (copies=5)', lines)
        self.assertNotEqual(status, 0)
        self.assertEqual(recap['printer-c']['unreachable'], 1, out)
        self.assertEqual(recap['printer-a']['changed'], 1, out)
        self.assertEqual(recap['printer-b']['changed'], 1, out)
        final = fleet.files()
        self.assertEqual(final['printer-c'], after['printer-c'])
        for host in ('printer-a', 'printer-b'):
            self.assertIn(b'\r\nCopies = 5\r\n', final[host]['config.cfg'])
            self.assertIn(b'\r\nPort = 11112\r\n', final[host]['config.cfg'])

        # 6. The server module's C-ECHO: printer-a runs a DICOM service on its configured port (on its
        # own loopback), printer-b none, which fails that host with kelvaroctl's message.
        storescp = shutil.which('storescp')
        if storescp is None:
            self.skipTest('storescp (dcmtk) is not installed: the server module is left out')
        service = fleet.start_in_namespace('printer-a', [storescp, '--aetitle', 'PRINTSCP', '11112'])
        try:
            fleet.wait_for_listener('printer-a', 11112, service)
            status, out, recap, lines = fleet.playbook('--limit', 'printer-a,printer-b', name='echo.yml')
        finally:
            service.kill()
            service.wait()
        self.report('C-ECHO (a DICOM service on printer-a only)', lines)
        self.assertEqual(recap['printer-a']['ok'], 1, out)
        self.assertEqual(recap['printer-a']['failed'], 0, out)
        self.assertEqual(recap['printer-b']['failed'], 1, out)
        self.assertIn('refused', out)

        # 7. Restarts. printer-a: a server of the file's folder and one of another folder run; the
        # start script starts a DICOM service named as the server. printer-b: a start script every
        # user may write, and a server that must keep running.
        self.restarts(fleet, storescp)

    def restarts(self, fleet, storescp):
        sleeper = os.path.join(fleet.tmp, 'bin', 'tcpsrv.exe')
        os.makedirs(os.path.dirname(sleeper))
        shutil.copy(shutil.which('sleep'), sleeper)
        folder = dict((host, fleet.sshd[host][1]) for host in HOSTS)
        other = os.path.join(folder['printer-a'], 'other-site')
        os.makedirs(other)
        shutil.copy(storescp, os.path.join(folder['printer-a'], 'tcpsrv.exe'))
        write(os.path.join(folder['printer-a'], 'MORVIDA.bat'),
              '#!/bin/sh\nexec ./tcpsrv.exe --aetitle PRINTSCP 11112 >/dev/null 2>&1\n', 0o755)
        write(os.path.join(folder['printer-b'], 'MORVIDA.bat'), '#!/bin/sh\necho started > marker\n', 0o777)
        fleet.start_on_host('printer-a', [sleeper, '600'], folder['printer-a'])
        fleet.start_on_host('printer-a', [sleeper, '600'], other)
        fleet.start_on_host('printer-b', [sleeper, '600'], folder['printer-b'])
        before = fleet.wait_for_servers('printer-a', 2)
        old = [pid for pid, cwd in before.items() if cwd == folder['printer-a']]
        elsewhere = [pid for pid, cwd in before.items() if cwd == other]
        unsafe = fleet.wait_for_servers('printer-b', 1)

        status, out, recap, lines = fleet.playbook('--limit', 'printer-a,printer-b', name='restart.yml')
        self.report('restart (printer-b: a start script every user may write)', lines)
        self.assertNotEqual(status, 0)
        self.assertEqual(recap['printer-a']['changed'], 1, out)
        self.assertEqual(recap['printer-a']['failed'], 0, out)
        answer = json.loads(read(os.path.join(folder['printer-a'], 'restart.json')))
        self.assertEqual(answer['stopped'], [{'pid': old[0], 'folder': folder['printer-a'], 'how': 'ended'}])
        self.assertEqual(answer['left_running'], [{'pid': elsewhere[0], 'folder': other}])
        self.assertEqual(answer['script'], os.path.join(folder['printer-a'], 'MORVIDA.bat'))
        self.assertEqual(answer['echo']['outcome'], 'answered', out)
        self.assertEqual(recap['printer-b']['failed'], 1, out)
        self.assertEqual(recap['printer-b']['changed'], 0, out)
        self.assertIn("MORVIDA.bat' may be written by every user", out)
        self.assertIn('chmod go-w', out)
        self.assertEqual(fleet.servers('printer-b'), unsafe, 'nothing stopped on printer-b')
        self.assertFalse(os.path.exists(os.path.join(folder['printer-b'], 'marker')))

        # all: true stops the servers of every folder: the one the script started and the other one.
        running = fleet.servers('printer-a')
        status, out, recap, lines = fleet.playbook('--limit', 'printer-a', '-e', 'restart_all=true',
                                                   name='restart.yml')
        self.report('restart with all: true (printer-a)', lines)
        self.assertEqual(status, 0, out)
        answer = json.loads(read(os.path.join(folder['printer-a'], 'restart.json')))
        self.assertEqual(sorted((s['pid'], s['folder'], s['how']) for s in answer['stopped']),
                         sorted((pid, cwd, 'ended') for pid, cwd in running.items()))
        self.assertEqual(answer['left_running'], [])
        self.assertEqual(answer['echo']['outcome'], 'answered', out)
        self.assertEqual(list(fleet.servers('printer-a').values()), [folder['printer-a']])


if __name__ == '__main__':
    reason = why_not_runnable()
    if reason:
        print('SKIP: ' + reason)
        sys.exit(SKIP)
    if len(sys.argv) < 3:
        sys.exit('usage: fleet_test.py KELVAROCTL FIXTURE_CFG')
    KELVAROCTL, FIXTURE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    del sys.argv[1:3]
    unittest.main(verbosity=2)
