#!/usr/bin/env python3
"""The harvest store against no store, in one run, over the sample service.

  overhead  2,000 domains at -j 8 with no delay, the store on (--db) against
            --no-db: median wall time of three runs each, taken in turn, and
            their ratio (goal: at most 1.15).
  size      the store's bytes per stored keyword, next to the bytes per
            keyword of the same run's --tsv output.
  queries   two runs of 10,000 domains in one store: the wall time of
            `changes --tsv` (every domain of the newer run against the older)
            and of `gap` (one domain against nine competitors); goal: under
            1 s each.

Usage: store_bench.py BUILD_DIR
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


class Service:
    def __init__(self, build):
        self.process = subprocess.Popen(
            [os.path.join(build, "bin/sample-service"), "--port", "0"],
            stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        self.proxy = "http://127.0.0.1:" + line.rsplit(":", 1)[1].strip()

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.process.terminate()
        self.process.wait()


def run(cli, args, service, work, stdin=None, out=None):
    """Runs ruziduz-cli; gives its wall time. Exit codes other than 0 stop the benchmark."""
    env = dict(os.environ, http_proxy=service.proxy, XDG_DATA_HOME=work,
               XDG_CONFIG_HOME=work)
    env.pop("no_proxy", None)
    with open(out or os.devnull, "wb") as sink:
        start = time.monotonic()
        code = subprocess.run([cli] + args, stdin=stdin, stdout=sink, env=env).returncode
        wall = time.monotonic() - start
    if code != 0:
        sys.exit(f"ruziduz-cli {' '.join(args)} exited with {code}")
    return wall


def write_list(path, count):
    with open(path, "w") as f:
        f.writelines(f"store-bench-{i}.com\n" for i in range(count))


def stored_keywords(cli, db, service, work):
    out = os.path.join(work, "runs.tsv")
    run(cli, ["runs", "--db", db, "--tsv"], service, work, out=out)
    with open(out) as f:
        rows = [line.rstrip("\n").split("\t") for line in f][1:]
    return sum(int(row[6]) for row in rows)


def time_queries(cli, db, service, work, title):
    """Harvests 10,000 domains twice into db, then times and prints `changes`
    and `gap` over them under title."""
    large = os.path.join(work, "10000.txt")
    write_list(large, 10000)
    for _ in range(2):
        run(cli, ["-q", "-j", "8", "--db", db, large], service, work)
    changes = run(cli, ["changes", "--db", db, "--tsv"], service, work)
    competitors = [f"store-bench-{i}.com" for i in range(1, 10)]
    gap = run(cli, ["gap", "--db", db, "--tsv", "store-bench-0.com"] + competitors,
              service, work)
    print(f"{title} over two runs of 10,000 domains")
    print(f"  changes      {changes:7.2f} s (goal: under 1 s)")
    print(f"  gap          {gap:7.2f} s, one domain against nine (goal: under 1 s)")


def main():
    build = sys.argv[1]
    cli = os.path.join(build, "bin/ruziduz-cli")
    with tempfile.TemporaryDirectory() as work, Service(build) as service:
        small = os.path.join(work, "2000.txt")
        write_list(small, 2000)
        walls = {"store": [], "none": []}
        for i in range(3):
            db = os.path.join(work, f"overhead-{i}.db")
            walls["none"].append(run(cli, ["-q", "-j", "8", "--no-db", small], service, work))
            walls["store"].append(run(cli, ["-q", "-j", "8", "--db", db, small], service, work))
        none, store = statistics.median(walls["none"]), statistics.median(walls["store"])
        print("harvest store, 2,000 domains at -j 8, no delay (median of 3)")
        print(f"  --no-db      {none:7.2f} s")
        print(f"  --db         {store:7.2f} s")
        print(f"  ratio        {store / none:7.2f}x (goal: at most 1.15x)")

        db = os.path.join(work, "size.db")
        tsv = os.path.join(work, "size.tsv")
        run(cli, ["-q", "-j", "8", "--tsv", "--db", db, small], service, work, out=tsv)
        keywords = stored_keywords(cli, db, service, work)
        db_bytes = sum(os.path.getsize(p) for p in (db, db + "-wal") if os.path.exists(p))
        print(f"size, {keywords} keywords")
        print(f"  store        {db_bytes / keywords:7.1f} bytes a keyword ({db_bytes} bytes)")
        print(f"  --tsv output {os.path.getsize(tsv) / keywords:7.1f} bytes a keyword")

        time_queries(cli, os.path.join(work, "queries.db"), service, work, "queries")


if __name__ == "__main__":
    main()
