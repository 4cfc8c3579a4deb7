"""Real servers that the benchmarks start for themselves, and stop.

  LimitingService  nginx serving the sample ranking pages of a domain list
                   (written by write-sample-pages) on two loopback ports: one
                   limited to LIMIT requests a second per client address
                   (limit_req, burst LIMIT / 10, 429 with Retry-After: 1),
                   one unlimited. Each port has its own access log, which
                   the benchmark reads run by run, so refused requests are
                   counted by nginx itself.
  Proxies          tinyproxy instances, each bound to its own loopback
                   address (127.0.0.2, .3, ...), so that nginx sees each as
                   a client of its own.
  Postgres         a throw-away PostgreSQL 15 server (initdb in a temporary
                   folder, as the postgres user when run as root, on a free
                   loopback port); the password travels in PGPASSWORD only.

Each is a context manager; leaving it stops the server and removes its
files. cli_env gives ruziduz-cli an environment of its own: no proxy
variables, and its settings and default store in the benchmark's folder;
run_cli runs it there.
"""
import os
import pwd
import shutil
import socket
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field

LIMIT = 50
PROXY_ADDRESSES = ["127.0.0.2", "127.0.0.3", "127.0.0.4"]
POSTGRES_BIN = "/usr/lib/postgresql/15/bin"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_listening(port):
    deadline = time.time() + 10
    while time.time() < deadline:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
            return
        except OSError:
            time.sleep(0.02)
    raise RuntimeError(f"nothing listens on port {port}")


def cli_env(folder, **extra):
    """The environment for ruziduz-cli: no proxy of the machine's, and no
    settings file or store of the user's."""
    env = {k: v for k, v in os.environ.items() if k.lower() not in ("http_proxy", "no_proxy")}
    env.update(XDG_CONFIG_HOME=folder, XDG_DATA_HOME=folder, **extra)
    return env


def run_cli(build, args, folder):
    """Runs ruziduz-cli to its end; gives its wall time and what it wrote.
    One that runs past ten minutes is stuck: it is killed and the benchmark
    stops (subprocess.TimeoutExpired)."""
    start = time.monotonic()
    done = subprocess.run([os.path.join(build, "bin/ruziduz-cli"), *args], env=cli_env(folder),
                          capture_output=True, check=False, timeout=600)
    return time.monotonic() - start, done


def missing_programs(programs):
    """The programs of the list that are not installed, for a skip message."""
    return [p for p in programs if not os.access(p, os.X_OK)]


@dataclass
class Client:
    """One client address's requests in a run, those refused, and the clock
    (time.time()) of its first and last."""
    requests: int = 0
    refused: int = 0
    first: float = 0.0
    last: float = 0.0


@dataclass
class LogCounts:
    """An access log's lines of one run: refused (429) requests, pages
    answered 200, and the clients by address."""
    refused: int = 0
    answered: int = 0
    clients: dict = field(default_factory=dict)


class _Servers:
    """Processes started in a folder of their own; leaving stops them (the
    last started first) and removes the folder."""

    def __init__(self, prefix):
        self.folder = tempfile.mkdtemp(prefix=prefix)
        self.processes = []

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        for process in reversed(self.processes):
            process.terminate()
            process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


class LimitingService(_Servers):
    def __init__(self, build, domains):
        super().__init__("ruziduz-limited-")
        self.offset = 0
        try:
            self.domains_file = os.path.join(self.folder, "domains.txt")
            with open(self.domains_file, "w") as f:
                f.write("".join(d + "\n" for d in domains))
            os.makedirs(os.path.join(self.folder, "tmp"))
            with open(self.domains_file) as f:
                self.pages = int(subprocess.run(
                    [os.path.join(build, "bin/write-sample-pages"), self.folder + "/root"],
                    stdin=f, capture_output=True, check=True).stdout)
            self.limited, self.unlimited = free_port(), free_port()
            conf = os.path.join(self.folder, "nginx.conf")
            with open(conf, "w") as f:
                f.write(self._conf())
            self.processes.append(subprocess.Popen(["/usr/sbin/nginx", "-c", conf, "-e",
                                                    self.folder + "/error.log"]))
            wait_listening(self.limited)
            wait_listening(self.unlimited)
        except BaseException:
            self.__exit__()
            raise

    def _conf(self):
        folder = self.folder
        user = "user root;\n" if os.geteuid() == 0 else ""
        temps = "".join(f"  {k}_temp_path {folder}/tmp;\n"
                        for k in ("client_body", "proxy", "fastcgi", "uwsgi", "scgi"))
        return f"""daemon off;
master_process on;
worker_processes 1;
pid {folder}/nginx.pid;
{user}error_log {folder}/error.log;
events {{ worker_connections 1024; }}
http {{
{temps}  log_format brief '$remote_addr $status $msec';
  limit_req_zone $binary_remote_addr zone=z:1m rate={LIMIT}r/s;
  server {{
    listen 127.0.0.1:{self.limited};
    root {folder}/root;
    access_log {folder}/limited.log brief;
    limit_req zone=z burst={LIMIT // 10} nodelay;
    limit_req_status 429;
    error_page 429 = @refused;
    location / {{ try_files $uri $uri/index.html =404; }}
    location @refused {{ add_header Retry-After 1 always; return 429; }}
  }}
  server {{
    listen 127.0.0.1:{self.unlimited};
    root {folder}/root;
    access_log {folder}/open.log brief;
    location / {{ try_files $uri $uri/index.html =404; }}
  }}
}}
"""

    def counts(self):
        """The limited port's log lines since the last call: those of the run
        just ended. nginx writes a line as it answers, so every answer of a
        finished run is there."""
        counts = LogCounts()
        path = os.path.join(self.folder, "limited.log")
        if not os.path.exists(path):
            return counts
        with open(path) as f:
            f.seek(self.offset)
            for line in f:
                address, status, when = line.split()
                counts.refused += status == "429"
                counts.answered += status == "200"
                client = counts.clients.setdefault(address, Client(first=float(when)))
                client.requests += 1
                client.refused += status == "429"
                client.last = float(when)
            self.offset = f.tell()
        return counts


class Proxies(_Servers):
    def __init__(self, addresses=PROXY_ADDRESSES):
        super().__init__("ruziduz-proxies-")
        self.urls = []
        try:
            user = "User root\nGroup root\n" if os.geteuid() == 0 else ""
            for address in addresses:
                port = free_port()
                conf = os.path.join(self.folder, f"tinyproxy-{address}.conf")
                with open(conf, "w") as f:
                    f.write(f"Port {port}\nListen 127.0.0.1\nBind {address}\nTimeout 30\n"
                            f"MaxClients 100\nLogLevel Error\n{user}")
                self.processes.append(subprocess.Popen(
                    ["/usr/bin/tinyproxy", "-d", "-c", conf],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
                wait_listening(port)
                self.urls.append(f"http://127.0.0.1:{port}")
        except BaseException:
            self.__exit__()
            raise

    def write_list(self, path, urls=None):
        """Writes a proxy list of urls (all of them by default); gives path."""
        with open(path, "w") as f:
            f.write("".join(u + "\n" for u in (self.urls if urls is None else urls)))
        return path


class Postgres(_Servers):
    PASSWORD = "bench-pw"

    def __init__(self):
        super().__init__("ruziduz-pg-bench-")
        self.user = None
        try:
            if os.getuid() == 0:
                entry = pwd.getpwnam("postgres")
                self.user = (entry.pw_uid, entry.pw_gid)
                os.chown(self.folder, *self.user)
            with open(os.path.join(self.folder, "pw"), "w") as f:
                f.write(self.PASSWORD + "\n")
            if self.user:
                os.chown(os.path.join(self.folder, "pw"), *self.user)
            self.run([POSTGRES_BIN + "/initdb", "-D", self.folder + "/data", "-U", "bench",
                      "--pwfile", self.folder + "/pw", "--auth=scram-sha-256",
                      "--encoding=UTF8", "--locale=C", "--no-sync"])
            self.port = free_port()
            self.processes.append(subprocess.Popen(
                [POSTGRES_BIN + "/postgres", "-D", self.folder + "/data", "-p", str(self.port),
                 "-k", self.folder, "-c", "listen_addresses=127.0.0.1"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=self.become))
            os.environ["PGPASSWORD"] = self.PASSWORD
            for _ in range(300):
                if subprocess.run([POSTGRES_BIN + "/pg_isready", "-h", "127.0.0.1", "-p",
                                   str(self.port)], stdout=subprocess.DEVNULL).returncode == 0:
                    return
                time.sleep(0.1)
            sys.exit("the PostgreSQL server did not start")
        except BaseException:
            self.__exit__()
            raise

    @staticmethod
    def installed():
        return os.path.exists(POSTGRES_BIN + "/postgres")

    def become(self):
        if self.user:
            os.setgid(self.user[1])
            os.setuid(self.user[0])

    def run(self, args):
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL, preexec_fn=self.become)

    def database(self, name):
        """Creates database name; gives its URI, without the password."""
        subprocess.run(["psql", "-h", "127.0.0.1", "-p", str(self.port), "-U", "bench", "-d",
                        "postgres", "-q", "-c", f"CREATE DATABASE {name}"], check=True)
        return f"postgresql://bench@127.0.0.1:{self.port}/{name}"
