#!/usr/bin/env python3
"""The PostgreSQL store against no store and against SQLite, in one run.

A PostgreSQL 15 server of its own (initdb in a temporary folder, as the
postgres user when run as root, on a free loopback port) and the sample
service with no delay.

  overhead  2,000 domains at -j 8, --no-db, an SQLite file and PostgreSQL
            on loopback: median wall time of three runs each, taken in turn,
            and each store's ratio to --no-db (goal for PostgreSQL: at most
            1.2).
  queries   two runs of 10,000 domains in PostgreSQL: the wall time of
            `changes --tsv` and of `gap` (one domain against nine
            competitors); goal: under 1 s each.

Usage: postgres_store_bench.py BUILD_DIR
"""
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import Postgres  # noqa: E402
from store_bench import Service, run, time_queries, write_list  # noqa: E402


def main():
    if not Postgres.installed():
        print("skipped: no PostgreSQL 15 server (Debian: postgresql)")
        return
    build = sys.argv[1]
    cli = os.path.join(build, "bin/ruziduz-cli")
    with Postgres() as server, tempfile.TemporaryDirectory() as work, Service(build) as service:
        small = os.path.join(work, "2000.txt")
        write_list(small, 2000)
        walls = {"none": [], "sqlite": [], "postgres": []}
        for i in range(3):
            walls["none"].append(run(cli, ["-q", "-j", "8", "--no-db", small], service, work))
            db = os.path.join(work, f"overhead-{i}.db")
            walls["sqlite"].append(run(cli, ["-q", "-j", "8", "--db", db, small], service, work))
            uri = server.database(f"overhead{i}")
            walls["postgres"].append(
                run(cli, ["-q", "-j", "8", "--db", uri, small], service, work))
        none = statistics.median(walls["none"])
        print("harvest store, 2,000 domains at -j 8, no delay (median of 3)")
        print(f"  --no-db      {none:7.2f} s")
        for name in ("sqlite", "postgres"):
            wall = statistics.median(walls[name])
            print(f"  {name:12} {wall:7.2f} s  {wall / none:5.2f}x"
                  + ("  (goal: at most 1.2x)" if name == "postgres" else ""))

        time_queries(cli, server.database("queries"), service, work, "PostgreSQL queries")


if __name__ == "__main__":
    main()
