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
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import (LIMIT, LimitingService, Proxies, cli_env, missing_programs,  # noqa: E402
                     run_cli)

DOMAINS = 300
JOBS = 8


def main():
    build = sys.argv[1]
    missing = missing_programs(("/usr/sbin/nginx", "/usr/bin/tinyproxy", "/usr/bin/curl"))
    if missing:
        print(f"fetch_policy: skipped, {missing[0]} is missing (./dev installs it)")
        return
    domains = [f"bench{i}.com" for i in range(1, DOMAINS + 1)]
    with tempfile.TemporaryDirectory(prefix="ruziduz-fetch-bench-") as folder, \
            LimitingService(build, domains) as service, Proxies() as proxies:
        pages, limited = service.pages, service.limited
        proxy_list = proxies.write_list(f"{folder}/proxies.txt")
        base = ["-j", str(JOBS), "--tsv", "--quiet", service.domains_file]
        _, reference = run_cli(build, base + ["--rank-host", f"127.0.0.1:{service.unlimited}"],
                               folder)
        expected = reference.stdout.count(b"\n") - 1

        rows = []
        for name, extra, lanes in (
                ("ruziduz-cli -j 8", [], 1),
                ("ruziduz-cli -j 8, 3 proxies", ["--proxy-list", proxy_list], 3)):
            seconds, done = run_cli(build, base + ["--rank-host", f"127.0.0.1:{limited}"] + extra,
                                    folder)
            counts = service.counts()
            keywords = done.stdout.count(b"\n") - 1
            floor = pages / (lanes * LIMIT)
            rows.append((name, pages, keywords, expected, counts.refused, seconds, floor,
                         done.returncode, len(counts.clients)))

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
        peer_refused = service.counts().refused

        scrapy_row = None
        if subprocess.run(["/usr/bin/python3", "-c", "import scrapy"],
                          capture_output=True).returncode == 0:
            with open(f"{folder}/urls.txt", "w") as f:
                f.write("".join(u + "\n" for u in urls))
            start = time.monotonic()
            crawled = subprocess.run(["/usr/bin/python3", os.path.join(os.path.dirname(
                os.path.abspath(__file__)), "scrapy_peer.py"), f"{folder}/urls.txt", str(JOBS)],
                capture_output=True, check=False, env=cli_env(folder))
            scrapy_seconds = time.monotonic() - start
            scrapy_refused = service.counts().refused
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


if __name__ == "__main__":
    main()
