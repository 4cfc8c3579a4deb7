#!/usr/bin/env python3
"""The store's subcommands over a large store: time and peak memory.

A store holding two runs of N one-page domains (short-I.test from the sample
service, no delay, -j 8), in an SQLite file and in a PostgreSQL server of
its own (skipped when none is installed). For each store: the wall time and
peak resident memory (/usr/bin/time -v) of `runs`, `show` of the newer run,
`changes`, `gap` (one domain against two competitors) and `report`, and the
size of the report's page. The goals, at 1,000,000 domains: each under
128 MB, `changes` and `report` under 30 s, the page under 10 MB; the figures
at a smaller N show how they grow.

Usage: store_queries_bench.py BUILD_DIR [N]   (N: 20,000 unless given)
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import Postgres  # noqa: E402
from store_bench import Service, run  # noqa: E402


def measured(cli, args, service, work, out=os.devnull):
    """Runs ruziduz-cli under /usr/bin/time -v; gives (wall s, peak MB)."""
    env = dict(os.environ, http_proxy=service.proxy, XDG_DATA_HOME=work,
               XDG_CONFIG_HOME=work)
    env.pop("no_proxy", None)
    timing = os.path.join(work, "time.txt")
    with open(out, "wb") as sink:
        code = subprocess.run(["/usr/bin/time", "-v", "-o", timing, cli] + args,
                              stdout=sink, env=env).returncode
    if code != 0:
        sys.exit(f"ruziduz-cli {' '.join(args)} exited with {code}")
    with open(timing) as f:
        text = f.read()
    wall = re.search(r"Elapsed \(wall clock\) time.*: (?:(\d+):)?(\d+):([\d.]+)", text)
    seconds = (int(wall.group(1) or 0) * 3600 + int(wall.group(2)) * 60
               + float(wall.group(3)))
    peak_kb = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1))
    return seconds, peak_kb / 1024


def bench_store(cli, db, service, work, title, count):
    listing = os.path.join(work, "list.txt")
    for _ in range(2):
        run(cli, ["-q", "-j", "8", "--db", db, listing], service, work)
    page = os.path.join(work, "report.html")
    queries = [
        ("runs", ["runs", "--db", db, "--tsv"]),
        ("show", ["show", "--db", db, "--tsv", "2"]),
        ("changes", ["changes", "--db", db, "--tsv"]),
        ("gap", ["gap", "--db", db, "--tsv", "short-0.test", "short-1.test",
                 "short-2.test"]),
        ("report", ["report", "--db", db, "--lang", "en", "-o", page]),
    ]
    print(f"{title}, two runs of {count:,} one-page domains")
    for name, args in queries:
        wall, peak = measured(cli, args, service, work)
        print(f"  {name:8} {wall:7.2f} s  {peak:7.1f} MB")
    print(f"  the report's page: {os.path.getsize(page) / 1e6:.2f} MB")


def main():
    build = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
    cli = os.path.join(build, "bin/ruziduz-cli")
    with tempfile.TemporaryDirectory() as work, Service(build) as service:
        with open(os.path.join(work, "list.txt"), "w") as f:
            f.writelines(f"short-{i}.test\n" for i in range(count))
        bench_store(cli, os.path.join(work, "store.db"), service, work, "SQLite", count)
        if not Postgres.installed():
            print("PostgreSQL skipped: no PostgreSQL 15 server (Debian: postgresql)")
            return
        with Postgres() as server:
            bench_store(cli, server.database("queries"), service, work, "PostgreSQL", count)


if __name__ == "__main__":
    main()
