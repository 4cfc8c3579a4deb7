"""One list harvested by three programs together, each through its own
address, against a service that limits each address; beside one program
that spreads the same list over the same three addresses.

nginx limits each client address to L = 50 requests a second (servers.py:
LimitingService) and serves the sample ranking pages of DOMAINS domains;
three tinyproxy instances bound to 127.0.0.2..4 are the three addresses; a
PostgreSQL 15 server of the benchmark's own holds the shared runs.

  reference  ruziduz-cli -j 8 --tsv against the unlimited port, no store:
             the bytes every run must write.
  3 proxies  one program, -j 8 --tsv --proxy-list with the three proxies.
  shared     `ruziduz-cli --share --db postgresql://... -j 8 --tsv` with a
             proxy list holding the first proxy, and, as soon as it names
             its join line, two `ruziduz-cli join RUN` with -j 8 and a list
             holding the second and the third proxy. Wall time runs from the
             start of the first program to the end of the last; the output
             is the starting program's.

Both count against the same floor, pages / 3L. Refused requests (429) and
pages answered (200) are counted in nginx's log; a page answered twice, or a
missing one, shows as answered != pages. A round counts only when every
program exited 0, every page was answered once and the output equals the
reference's bytes. The two runs are taken in turn, ROUNDS times; each figure
is given as the median and the worst of the rounds that count. Each
address's first and last request (seconds after the start) show how long
the joiners took to start, and how evenly the programs finished.

Goal: the shared run at most 1.25x the floor.

Usage: shared_harvest.py BUILD_DIR
"""
import os
import shlex
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import (LIMIT, LimitingService, Postgres, Proxies, cli_env,  # noqa: E402
                     missing_programs, run_cli)

DOMAINS = 900
JOBS = 8
ROUNDS = 3
GOAL = 1.25
# A run that takes longer is stuck: the floor is under 20 s.
DEADLINE = 300


class Round:
    def __init__(self, seconds, counts, codes, equal, start):
        self.seconds, self.counts, self.codes, self.equal = seconds, counts, codes, equal
        self.start = start

    def whole(self, pages):
        return self.equal and self.counts.answered == pages and not any(self.codes)


def drain(stream, lines):
    for line in stream:
        lines.append(line.decode(errors="replace"))


def shared_round(build, folder, service, proxies, server, index, reference):
    """Starts the shared run and its two joiners; gives the round."""
    cli = os.path.join(build, "bin/ruziduz-cli")
    uri = server.database(f"shared{index}")
    lists = [proxies.write_list(f"{folder}/proxy-{n}.txt", [url])
             for n, url in enumerate(proxies.urls)]
    fetch = ["-j", str(JOBS), "--quiet"]
    output = f"{folder}/shared-{index}.tsv"
    env = cli_env(folder)
    start, wall_start = time.monotonic(), time.time()
    with open(output, "wb") as sink:
        starter = subprocess.Popen(
            [cli, "--share", "--db", uri, "--tsv", "--rank-host",
             f"127.0.0.1:{service.limited}", "--proxy-list", lists[0], *fetch,
             service.domains_file], stdout=sink, stderr=subprocess.PIPE, env=env)
    said = []
    join = None
    for raw in starter.stderr:
        said.append(raw.decode(errors="replace"))
        if "join with: " in said[-1]:
            join = shlex.split(said[-1].split("join with: ", 1)[1])
            break
    drainer = threading.Thread(target=drain, args=(starter.stderr, said))
    drainer.start()
    if join is None:
        starter.wait()
        drainer.join()
        sys.exit(f"the shared run named no join line: {''.join(said)}")
    logs = [f"{folder}/join-{index}-{n}.err" for n in range(1, len(lists))]
    joiners = []
    for lst, log in zip(lists[1:], logs):
        with open(log, "wb") as err:
            joiners.append(subprocess.Popen([cli, *join[1:], "--proxy-list", lst, *fetch],
                                            env=env, stdout=subprocess.DEVNULL, stderr=err))
    codes = []
    for program in [starter] + joiners:
        try:
            codes.append(program.wait(timeout=max(0, start + DEADLINE - time.monotonic())))
        except subprocess.TimeoutExpired:
            for p in [starter] + joiners:
                p.kill()
            sys.exit(f"the shared run did not end within {DEADLINE} s")
    seconds = time.monotonic() - start
    drainer.join()
    starter.stderr.close()
    for log in logs:
        with open(log, errors="replace") as f:
            said.append(f.read())
    with open(output, "rb") as f:
        equal = f.read() == reference
    if any(codes) or not equal:
        sys.stderr.write("".join(said))
    return Round(seconds, service.counts(), codes, equal, wall_start)


def proxies_round(build, folder, service, proxy_list, reference):
    wall_start = time.time()
    seconds, done = run_cli(build, ["-j", str(JOBS), "--tsv", "--quiet", "--no-db", "--rank-host",
                                    f"127.0.0.1:{service.limited}", "--proxy-list", proxy_list,
                                    service.domains_file], folder)
    return Round(seconds, service.counts(), [done.returncode], done.stdout == reference,
                 wall_start)


def summary(name, rounds, pages, floor):
    """The median and worst of the rounds that count: a fast round that lost
    or repeated pages is no result."""
    whole = [r for r in rounds if r.whole(pages)]
    if not whole:
        return f"{name:24} no round of {len(rounds)} counts"
    ratios = sorted(r.seconds / floor for r in whole)
    refused = sorted(r.counts.refused for r in whole)
    return (f"{name:24} {statistics.median(ratios):6.2f}x {ratios[-1]:6.2f}x "
            f"{statistics.median(refused):7.0f} {refused[-1]:7}  "
            f"{len(whole)} of {len(rounds)} rounds count")


def main():
    build = sys.argv[1]
    missing = missing_programs(("/usr/sbin/nginx", "/usr/bin/tinyproxy", "/usr/bin/psql"))
    if missing or not Postgres.installed():
        what = missing[0] if missing else "the PostgreSQL 15 server"
        print(f"shared_harvest: skipped, {what} is missing (./dev installs it)")
        return
    domains = [f"bench{i}.com" for i in range(1, DOMAINS + 1)]
    with tempfile.TemporaryDirectory(prefix="ruziduz-shared-bench-") as folder, \
            LimitingService(build, domains) as service, Proxies() as proxies, \
            Postgres() as server:
        pages = service.pages
        floor = pages / (len(proxies.urls) * LIMIT)
        _, done = run_cli(build, ["-j", str(JOBS), "--tsv", "--quiet", "--no-db", "--rank-host",
                                  f"127.0.0.1:{service.unlimited}", service.domains_file],
                          folder)
        if done.returncode != 0:
            sys.exit(f"the reference run exited with {done.returncode}")
        reference = done.stdout
        proxy_list = proxies.write_list(f"{folder}/proxies.txt")

        print(f"one list over three addresses, nginx limit_req at L = {LIMIT}/s per address: "
              f"{DOMAINS} domains, {pages} pages, floor pages / 3L = {floor:.2f} s")
        print(f"{'round':24} {'wall s':>7} {'x floor':>7} {'refused':>13} {'answered':>9} "
              f"{'exit':>7} {'output':>8}  per address: requests, first-last request s")
        alone, shared = [], []
        for index in range(ROUNDS):
            for name, rounds, take in (
                    ("one program, 3 proxies", alone,
                     lambda: proxies_round(build, folder, service, proxy_list, reference)),
                    ("3 programs, shared", shared,
                     lambda: shared_round(build, folder, service, proxies, server, index,
                                          reference))):
                r = take()
                rounds.append(r)
                clients = "  ".join(
                    f"{a[-1]}: {c.requests} {c.first - r.start:.1f}-{c.last - r.start:.1f}"
                    for a, c in sorted(r.counts.clients.items()))
                print(f"{name:24} {r.seconds:7.2f} {r.seconds / floor:7.2f} "
                      f"{r.counts.refused:5} ({100 * r.counts.refused / pages:4.1f}%) "
                      f"{r.counts.answered:9} {','.join(map(str, r.codes)):>7} "
                      f"{'equal' if r.equal else 'DIFFERS':>8}  {clients}")
        print(f"{'':24} {'median':>7} {'worst':>7} {'refused':>7} {'worst':>7}")
        print(summary("one program, 3 proxies", alone, pages, floor))
        print(summary("3 programs, shared", shared, pages, floor) + f" (goal: at most {GOAL}x)")


if __name__ == "__main__":
    main()
