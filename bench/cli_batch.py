#!/usr/bin/env python3
"""ruziduz-cli against its Python peer (batch_peer.py), in one run.

Both harvest the same domain lists from the sample service, reached through
http_proxy, and write GBK keywords to a file that is then compared, so both
are seen doing the same work. Three parts:

  latency     200 domains, the service holding every answer 100 ms, at -j 8
              and -j 32; each wall time next to its floor (requests x 100 ms
              / jobs, and never under the two round trips a domain with
              further pages needs), the peer's, and the window's sequential
              time for the same list (pages x 100 ms + keywords x 80 ms).
  throughput  2,000 domains with no delay at -j 8: pages per second and CPU
              seconds per 1,000 pages of each, and the service's own CPU
              seconds, to show whether the service is the limit.
  memory      10,000 domains to standard output: ruziduz-cli's peak resident
              memory at -j 8 and -j 64 (goal: under 64 MB).
  hanging     2,000 domains with every 20th line hang.test (100 lines that
              run into their time-out), -j 16 --timeout 2 --retries 0, ten
              runs, each against its floor: the hanging time-outs / jobs plus
              the same list without those lines, measured in the same run
              (goal: every run at most 1.25x; the median and the worst are
              reported); the output must equal that of the list without
              them. Then peak
              resident memory for 10,000 domains with every 20th line
              hanging, and for one hanging line ahead of 10,000 domains,
              which holds every later page until the held-page budget stops
              the run (goal: under 64 MB).
  lowlimit    the service limiting each client to 1 and to 5 requests a
              second (--limit), default options: every page, and the wall
              time against the floor the limit sets ((pages - burst) / limit).

Usage: cli_batch.py BUILD_DIR [PART...]   (every part when none is named)
"""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DELAY_MS = 100
WINDOW_PAUSE_MS = 80


class Service:
    """The sample service on a free port; with a log, its requests can be counted."""

    def __init__(self, build, delay_ms, log=None, limit=0):
        command = [os.path.join(build, "bin/sample-service"), "--port", "0",
                   "--delay-ms", str(delay_ms), "--limit", str(limit)]
        self.process = subprocess.Popen(command + (["--log", log] if log else []),
                                        stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        self.proxy = "http://127.0.0.1:" + line.rsplit(":", 1)[1].strip()

    def cpu_seconds(self):
        with open(f"/proc/{self.process.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.process.terminate()
        self.process.wait()


class Measured:
    def __init__(self, wall, cpu, peak_kib, service_cpu):
        self.wall, self.cpu, self.peak_kib, self.service_cpu = wall, cpu, peak_kib, service_cpu


def measure(command, service, output_path, exit_codes=(0,)):
    """Runs command with the service as proxy; its standard output to output_path.
    An exit code outside exit_codes ends the benchmark; with 1 among them (pages
    are expected to fail), standard error is dropped."""
    env = dict(os.environ, http_proxy=service.proxy)
    env.pop("no_proxy", None)
    service_cpu_before = service.cpu_seconds()
    with open(output_path, "wb") as out:
        start = time.monotonic()
        process = subprocess.Popen(command, stdout=out, env=env,
                                   stderr=subprocess.DEVNULL if 1 in exit_codes else None)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.monotonic() - start
    code = os.waitstatus_to_exitcode(status)
    if code not in exit_codes:
        sys.exit(f"{command[0]} exited with {code}")
    return Measured(wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss,
                    service.cpu_seconds() - service_cpu_before)


def count_requests(build, cli, domains, work):
    """The requests a walk over domains makes, from a logged service, untimed: a
    log line is written and flushed for each request, which would slow the
    timed runs."""
    log = os.path.join(work, "count.log")
    with Service(build, 0, log) as service:
        measure([cli, "-q", "-j", "8", domains], service, os.devnull)
    with open(log, "rb") as f:
        return sum(1 for _ in f)


def median_of_turns(turns, *commands):
    """Each command run turns times, taking turns so that a slow spell of a
    shared machine hits all alike; per command the run of median wall time."""
    runs = [[] for _ in commands]
    for _ in range(turns):
        for i, run in enumerate(commands):
            runs[i].append(run())
    return [sorted(r, key=lambda m: m.wall)[len(r) // 2] for r in runs]


def write_domains(work, count, name, hang_every=0):
    """count lines of sample domains; with hang_every, every hang_every-th
    line is hang.test instead."""
    path = os.path.join(work, name)
    with open(path, "w") as f:
        for i in range(count):
            hangs = hang_every and i % hang_every == hang_every - 1
            f.write("hang.test\n" if hangs else f"site{i}.example\n")
    return path


def keyword_count(path):
    with open(path, "rb") as f:
        return f.read().count(b"\r\n")


def peer_command(domains, jobs):
    return [sys.executable, os.path.join(HERE, "batch_peer.py"), domains, str(jobs)]


def same_bytes(a, b):
    with open(a, "rb") as x, open(b, "rb") as y:
        return x.read() == y.read()


def latency(build, cli, work):
    domains = write_domains(work, 200, "latency.txt")
    requests = count_requests(build, cli, domains, work)
    with Service(build, DELAY_MS) as service:
        print(f"latency-bound: 200 domains ({requests} requests), every answer held "
              f"{DELAY_MS} ms; medians of 3 turns")
        print(f"{'':8}{'wall s':>8}{'floor s':>9}{'/floor':>8}{'peer s':>8}"
              f"{'peer/cli':>10}{'window s':>10}{'window/cli':>12}")
        for jobs in (8, 32):
            out_cli, out_peer = (os.path.join(work, f"lat-{who}-{jobs}") for who in ("cli", "py"))
            c, p = median_of_turns(
                3, lambda: measure([cli, "-q", "-j", str(jobs), domains], service, out_cli),
                lambda: measure(peer_command(domains, jobs), service, out_peer))
            # The first pages, then the further pages after them: two round
            # trips at the least when any domain has further pages.
            floor = max(requests * DELAY_MS / 1000 / jobs,
                        (2 if requests > 200 else 1) * DELAY_MS / 1000)
            window = (requests * DELAY_MS + keyword_count(out_cli) * WINDOW_PAUSE_MS) / 1000
            verdict = "within 1.2x" if c.wall <= 1.2 * floor else "OVER 1.2x"
            print(f"-j {jobs:<5}{c.wall:8.2f}{floor:9.2f}{c.wall / floor:7.2f}x{p.wall:8.2f}"
                  f"{p.wall / c.wall:9.1f}x{window:10.0f}{window / c.wall:11.0f}x  {verdict}; "
                  f"same output as the peer: {'yes' if same_bytes(out_cli, out_peer) else 'NO'}")


def throughput(build, cli, work):
    domains = write_domains(work, 2000, "throughput.txt")
    requests = count_requests(build, cli, domains, work)
    with Service(build, 0) as service:
        out_cli, out_peer = os.path.join(work, "tp-cli"), os.path.join(work, "tp-py")
        c, p = median_of_turns(3, lambda: measure([cli, "-q", "-j", "8", domains], service, out_cli),
                               lambda: measure(peer_command(domains, 8), service, out_peer))
        print(f"\nthroughput-bound: 2,000 domains ({requests} pages), no delay, 8 jobs; "
              f"medians of 3 turns; same output: {'yes' if same_bytes(out_cli, out_peer) else 'NO'}")
        print(f"{'':14}{'wall s':>8}{'pages/s':>9}{'CPU s/1000 pages':>18}{'service CPU s':>15}")
        for name, m in (("ruziduz-cli", c), ("Python peer", p)):
            print(f"{name:14}{m.wall:8.2f}{requests / m.wall:9.0f}"
                  f"{m.cpu * 1000 / requests:18.3f}{m.service_cpu:15.2f}")
        print(f"pages/s ruziduz-cli / peer: {p.wall / c.wall:.1f}x (goal: at least 3x); "
              f"CPU per page peer / ruziduz-cli: {p.cpu / c.cpu:.1f}x; "
              f"service CPU / ruziduz-cli wall: {c.service_cpu / c.wall:.0%}")


def memory(build, cli, work):
    domains = write_domains(work, 10000, "memory.txt")
    with Service(build, 0) as service:
        print("\nmemory: 10,000 domains to standard output")
        for jobs in (8, 64):
            m = measure([cli, "-q", "-j", str(jobs), domains], service, os.devnull)
            verdict = "under 64 MB" if m.peak_kib < 64 * 1024 else "OVER 64 MB"
            print(f"-j {jobs:<5}peak resident {m.peak_kib / 1024:5.1f} MB in {m.wall:.1f} s  "
                  f"{verdict}")


HANG_TIMEOUT_S = 2
HANG_JOBS = 16
HANG_RUNS = 10


def hanging(build, cli, work):
    hang_list = write_domains(work, 2000, "hanging.txt", hang_every=20)
    hangs = sum(1 for line in open(hang_list) if line == "hang.test\n")
    clean_list = os.path.join(work, "clean.txt")
    with open(hang_list) as f, open(clean_list, "w") as out:
        out.writelines(line for line in f if line != "hang.test\n")
    options = ["-q", "-j", str(HANG_JOBS), "--timeout", str(HANG_TIMEOUT_S), "--retries", "0"]
    out_hang, out_clean = os.path.join(work, "hang-out"), os.path.join(work, "clean-out")
    with Service(build, 0) as service:
        clean = median_of_turns(3, lambda: measure([cli] + options + [clean_list], service,
                                                   out_clean))[0]
        floor = hangs * HANG_TIMEOUT_S / HANG_JOBS + clean.wall
        print(f"\nhanging domains: 2,000 lines, every 20th hang.test ({hangs} lines), "
              f"-j {HANG_JOBS} --timeout {HANG_TIMEOUT_S} --retries 0, {HANG_RUNS} runs")
        print(f"  without the hanging lines {clean.wall:6.2f} s (median of 3); floor {floor:.2f} s "
              f"({hangs} x {HANG_TIMEOUT_S} s / {HANG_JOBS} + {clean.wall:.2f} s)", flush=True)
        ratios, same = [], True
        for _ in range(HANG_RUNS):
            hang = measure([cli] + options + [hang_list], service, out_hang, exit_codes=(1,))
            ratios.append(hang.wall / floor)
            same = same and same_bytes(out_hang, out_clean)
        ratios.sort()
        median = (ratios[(HANG_RUNS - 1) // 2] + ratios[HANG_RUNS // 2]) / 2
        verdict = "every run within 1.25x" if ratios[-1] <= 1.25 else "OVER 1.25x"
        print(f"  with them: {' '.join(f'{r:.2f}' for r in ratios)} x floor; median {median:.2f}x, "
              f"worst {ratios[-1]:.2f}x, {verdict}; same output as without them: "
              f"{'yes' if same else 'NO'}")
        # The second list's time-out outlasts the rest of the list, so every
        # later page waits behind the hanging line until the budget is full.
        for name, path, timeout in (
                ("10,000 domains, every 20th hanging", write_domains(
                    work, 10000, "mem-hang.txt", hang_every=20), HANG_TIMEOUT_S),
                ("one hanging line ahead of 10,000 domains", write_one_ahead(work), 10)):
            m = measure([cli, "-q", "-j", "64", "--timeout", str(timeout), path], service,
                        os.devnull, exit_codes=(1,))
            verdict = "under 64 MB" if m.peak_kib < 64 * 1024 else "OVER 64 MB"
            print(f"  {name}, -j 64 --timeout {timeout}: peak resident "
                  f"{m.peak_kib / 1024:5.1f} MB in {m.wall:.1f} s  {verdict}")


def write_one_ahead(work):
    path = write_domains(work, 10000, "one-ahead.txt")
    with open(path) as f:
        lines = f.read()
    with open(path, "w") as f:
        f.write("hang.test\n" + lines)
    return path


def lowlimit(build, cli, work):
    print("\nlow limits: short-N.test domains (one page of two keywords each), default options")
    for limit, count in ((1, 30), (5, 100)):
        path = os.path.join(work, f"low-{limit}.txt")
        with open(path, "w") as f:
            f.writelines(f"short-{i}.test\n" for i in range(1, count + 1))
        out = os.path.join(work, f"low-{limit}-out")
        with Service(build, 0, limit=limit) as service:
            m = measure([cli, "-q", path], service, out)
        with open(out, "rb") as f:
            keywords = f.read().count(b"\r\n")
        burst = max(1, limit // 10)
        floor = (count - burst) / limit
        print(f"  --limit {limit}: {keywords}/{2 * count} keywords, {m.wall:.1f} s; "
              f"floor {floor:.1f} s: {m.wall / floor:.2f}x")


PARTS = {"latency": latency, "throughput": throughput, "memory": memory, "hanging": hanging,
         "lowlimit": lowlimit}


def main():
    build = sys.argv[1]
    parts = sys.argv[2:] or list(PARTS)
    unknown = [p for p in parts if p not in PARTS]
    if unknown:
        sys.exit(f"unknown part: {', '.join(unknown)} (known: {', '.join(PARTS)})")
    cli = os.path.join(build, "bin/ruziduz-cli")
    with tempfile.TemporaryDirectory() as work:
        # The command's default harvest store (on, as users run it) goes to
        # the work folder, not the user's own store.
        os.environ["XDG_DATA_HOME"] = work
        for part in parts:
            PARTS[part](build, cli, work)


if __name__ == "__main__":
    main()
