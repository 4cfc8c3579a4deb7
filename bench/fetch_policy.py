"""The fetch policy against a limiting service, with curl and Scrapy as peers.

nginx serves the sample ranking pages of 300 domains (written by
write-sample-pages) on two ports: one limited to L = 50 requests a second per
client address (limit_req, burst 5, 429 with Retry-After: 1), one unlimited.
Each port has its own access log, read from where the run before left it,
so refused requests are counted by nginx itself.

1. Reference: ruziduz-cli -j 8 --tsv against the unlimited port gives the
   keywords every run should get.
2. Direct: ruziduz-cli -j 8 --tsv against the limited port. Floor: pages / L.
3. Proxies: the same through three tinyproxy instances, each bound to its own
   loopback address (127.0.0.2..4), so nginx sees three clients. Floor:
   pages / 3L.
4. Peer: curl --parallel --parallel-max 8 --retry 5 over the 300 first-page
   addresses against the limited port (its floor: 300 / L); a page is missing
   when curl's last answer for it was not 200.
5. Peer: Scrapy (Debian's python3-scrapy, under /usr/bin/python3;
   scrapy_peer.py) over the same addresses, 8 at once, AutoThrottle on and
   five retries of 429 and 503; a page is missing when no answer was 200.

Goals: every keyword, refused under 2% of pages, wall time at most 1.2x the
floor, direct and through the proxies.
"""
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

LIMIT = 50
DOMAINS = 300
JOBS = 8
PROXIES = ["127.0.0.2", "127.0.0.3", "127.0.0.4"]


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


def nginx_conf(folder, limited_port, open_port):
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
{temps}  log_format brief '$remote_addr $status';
  limit_req_zone $binary_remote_addr zone=z:1m rate={LIMIT}r/s;
  server {{
    listen 127.0.0.1:{limited_port};
    root {folder}/root;
    access_log {folder}/limited.log brief;
    limit_req zone=z burst={LIMIT // 10} nodelay;
    limit_req_status 429;
    error_page 429 = @refused;
    location / {{ try_files $uri $uri/index.html =404; }}
    location @refused {{ add_header Retry-After 1 always; return 429; }}
  }}
  server {{
    listen 127.0.0.1:{open_port};
    root {folder}/root;
    access_log {folder}/open.log brief;
    location / {{ try_files $uri $uri/index.html =404; }}
  }}
}}
"""


def log_counts(path, offset):
    """(429 count, {client: requests}, new offset) of an access log's lines
    past offset: those of the run just ended."""
    refused, clients = 0, {}
    with open(path) as f:
        f.seek(offset)
        for line in f:
            client, status = line.split()
            refused += status == "429"
            clients[client] = clients.get(client, 0) + 1
        return refused, clients, f.tell()


def run_cli(build, args):
    env = {k: v for k, v in os.environ.items() if k.lower() not in ("http_proxy", "no_proxy")}
    start = time.monotonic()
    done = subprocess.run([f"{build}/bin/ruziduz-cli", *args], env=env,
                          capture_output=True, check=False)
    return time.monotonic() - start, done


def main():
    build = sys.argv[1]
    for program in ("/usr/sbin/nginx", "/usr/bin/tinyproxy", "/usr/bin/curl"):
        if not os.access(program, os.X_OK):
            print(f"fetch_policy: skipped, {program} is missing (./dev installs it)")
            return
    folder = tempfile.mkdtemp(prefix="ruziduz-fetch-bench-")
    children = []
    try:
        domains = [f"bench{i}.com" for i in range(1, DOMAINS + 1)]
        with open(f"{folder}/domains.txt", "w") as f:
            f.write("".join(d + "\n" for d in domains))
        os.makedirs(f"{folder}/tmp")
        with open(f"{folder}/domains.txt") as f:
            pages = int(subprocess.run([f"{build}/bin/write-sample-pages", f"{folder}/root"],
                                       stdin=f, capture_output=True, check=True).stdout)
        limited, unlimited = free_port(), free_port()
        with open(f"{folder}/nginx.conf", "w") as f:
            f.write(nginx_conf(folder, limited, unlimited))
        children.append(subprocess.Popen(["/usr/sbin/nginx", "-c", f"{folder}/nginx.conf",
                                          "-e", f"{folder}/error.log"]))
        wait_listening(limited)
        proxy_ports = []
        for address in PROXIES:
            port = free_port()
            user = "User root\nGroup root\n" if os.geteuid() == 0 else ""
            with open(f"{folder}/tinyproxy-{address}.conf", "w") as f:
                f.write(f"Port {port}\nListen 127.0.0.1\nBind {address}\nTimeout 30\n"
                        f"MaxClients 100\nLogLevel Error\n{user}")
            children.append(subprocess.Popen(
                ["/usr/bin/tinyproxy", "-d", "-c", f"{folder}/tinyproxy-{address}.conf"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            wait_listening(port)
            proxy_ports.append(port)
        with open(f"{folder}/proxies.txt", "w") as f:
            f.write("".join(f"http://127.0.0.1:{p}\n" for p in proxy_ports))

        base = ["-j", str(JOBS), "--tsv", "--quiet", f"{folder}/domains.txt"]
        _, reference = run_cli(build, base + ["--rank-host", f"127.0.0.1:{unlimited}"])
        expected = reference.stdout.count(b"\n") - 1
        offset = 0

        rows = []
        for name, extra, lanes in (
                ("ruziduz-cli -j 8", [], 1),
                ("ruziduz-cli -j 8, 3 proxies", ["--proxy-list", f"{folder}/proxies.txt"], 3)):
            seconds, done = run_cli(build, base + ["--rank-host", f"127.0.0.1:{limited}"] + extra)
            refused, clients, offset = log_counts(f"{folder}/limited.log", offset)
            keywords = done.stdout.count(b"\n") - 1
            floor = pages / (lanes * LIMIT)
            rows.append((name, pages, keywords, expected, refused, seconds, floor, done.returncode,
                         len(clients)))

        urls = [f"http://127.0.0.1:{limited}/baidu/{d}/" for d in domains]
        with open(f"{folder}/curl.cfg", "w") as f:
            for i, url in enumerate(urls):
                f.write(f'url = "{url}"\noutput = "{folder}/curl/{i}.html"\n')
        os.makedirs(f"{folder}/curl")
        start = time.monotonic()
        peer = subprocess.run(["/usr/bin/curl", "--parallel", "--parallel-max", str(JOBS),
                               "--retry", "5", "-s", "-w", "%{http_code}\\n", "-K",
                               f"{folder}/curl.cfg"], capture_output=True, check=False)
        peer_seconds = time.monotonic() - start
        codes = peer.stdout.decode().split()
        missing = sum(code != "200" for code in codes) + (len(urls) - len(codes))
        peer_refused, _, offset = log_counts(f"{folder}/limited.log", offset)

        scrapy_row = None
        if subprocess.run(["/usr/bin/python3", "-c", "import scrapy"],
                          capture_output=True).returncode == 0:
            with open(f"{folder}/urls.txt", "w") as f:
                f.write("".join(u + "\n" for u in urls))
            env = {k: v for k, v in os.environ.items()
                   if k.lower() not in ("http_proxy", "no_proxy")}
            start = time.monotonic()
            crawled = subprocess.run(["/usr/bin/python3", os.path.join(os.path.dirname(
                os.path.abspath(__file__)), "scrapy_peer.py"), f"{folder}/urls.txt", str(JOBS)],
                capture_output=True, check=False, env=env)
            scrapy_seconds = time.monotonic() - start
            scrapy_refused, _, offset = log_counts(f"{folder}/limited.log", offset)
            got = crawled.stdout.split()
            scrapy_row = (int(got[-1]) if got else 0, scrapy_refused, scrapy_seconds,
                          crawled.returncode)

        print(f"fetch policy against nginx limit_req at L = {LIMIT}/s per address, "
              f"{DOMAINS} domains, {pages} pages")
        print(f"{'run':30} {'pages':>5} {'keywords':>15} {'refused':>12} {'wall s':>7} "
              f"{'floor s':>7} {'x floor':>7} {'exit':>4} {'clients':>7}")
        for name, p, got, want, refused, seconds, floor, code, clients in rows:
            print(f"{name:30} {p:5} {got:7}/{want:<7} {refused:5} ({100 * refused / p:4.1f}%) "
                  f"{seconds:7.2f} {floor:7.2f} {seconds / floor:7.2f} {code:4} {clients:7}")
        floor = len(urls) / LIMIT
        print(f"{'peer: curl --parallel --retry 5':30} {len(urls):5} "
              f"{'first pages':>15} {peer_refused:5} ({100 * peer_refused / len(urls):4.1f}%) "
              f"{peer_seconds:7.2f} {floor:7.2f} {peer_seconds / floor:7.2f} "
              f"{peer.returncode:4}       1")
        print(f"peer: {missing} of {len(urls)} first pages missing (last answer not 200)")
        if scrapy_row is None:
            print("peer: Scrapy skipped, /usr/bin/python3 has no scrapy (apt-get install "
                  "python3-scrapy)")
        else:
            got, refused, seconds, code = scrapy_row
            print(f"{'peer: Scrapy, AutoThrottle':30} {len(urls):5} "
                  f"{'first pages':>15} {refused:5} ({100 * refused / len(urls):4.1f}%) "
                  f"{seconds:7.2f} {floor:7.2f} {seconds / floor:7.2f} {code:4}       1")
            print(f"peer: Scrapy got {got} of {len(urls)} first pages")
    finally:
        for child in children:
            child.send_signal(signal.SIGTERM)
            child.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
