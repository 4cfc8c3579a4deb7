#!/usr/bin/env python3
"""Runs every console example of README.md and compares its output.

An example is a ```console block: each line starting with "$ " is a command,
and the lines after it, up to the next command or the block's end, are its
exact output (standard output and standard error together). The commands of
all blocks run in README order, each under bash, in one temporary folder
that holds domains.txt (b.com and x.cn, as the README's set-up writes it),
with the sample service reachable through http_proxy and no settings file.
"build/release/" in a command stands for the build folder under test; "$?"
is the status of the command before. (The README's option and exit-code
tables are checked against the code by tests/cli/documentation_test.cpp.)

    readme_examples_test.py README.md BUILD_DIR
"""
import os
import re
import subprocess
import sys
import tempfile

COMMAND_TIMEOUT_SECONDS = 120


def examples(readme_text):
    """(line number, command, expected output) for every console command."""
    found = []
    in_block = False
    for number, line in enumerate(readme_text.split("\n"), start=1):
        if not in_block:
            in_block = line.strip() == "```console"
            continue
        if line.strip() == "```":
            in_block = False
        elif line.startswith("$ "):
            found.append([number, line[2:], []])
        elif found:
            found[-1][2].append(line)
    if in_block:
        sys.exit("README.md: a console block is not closed")
    return [(n, command, "".join(l + "\n" for l in out)) for n, command, out in found]


def start_service(build_dir):
    service = subprocess.Popen([os.path.join(build_dir, "bin", "sample-service"), "--port", "0"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = service.stdout.readline()
    match = re.search(r"listening on 127\.0\.0\.1:(\d+)", line)
    if not match:
        service.kill()
        sys.exit("the sample service did not start: %r" % line)
    return service, int(match.group(1))


def main():
    readme, build_dir = sys.argv[1], os.path.abspath(sys.argv[2])
    with open(readme, encoding="utf-8") as f:
        readme_text = f.read()
    commands = examples(readme_text)
    if not commands:
        sys.exit("README.md holds no console example")
    service, port = start_service(build_dir)
    failures = 0
    try:
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "domains.txt"), "w") as f:
                f.write("b.com\nx.cn\n")
            env = {k: v for k, v in os.environ.items()
                   if k.lower() not in ("http_proxy", "https_proxy", "all_proxy", "no_proxy")}
            env.update(http_proxy="http://127.0.0.1:%d" % port, LC_ALL="C.UTF-8", HOME=folder,
                       XDG_CONFIG_HOME=os.path.join(folder, "config"))
            status = 0
            for line, command, expected in commands:
                run = command.replace("build/release/", build_dir + "/")
                try:
                    done = subprocess.run(["bash", "-c", "(exit %d); %s" % (status, run)],
                                          cwd=folder, env=env, stdout=subprocess.PIPE,
                                          stderr=subprocess.STDOUT,
                                          timeout=COMMAND_TIMEOUT_SECONDS)
                except subprocess.TimeoutExpired:
                    print("README.md:%d: %s\n  did not end within %d s" %
                          (line, command, COMMAND_TIMEOUT_SECONDS))
                    failures += 1
                    continue
                status = done.returncode
                got = done.stdout.decode("utf-8", errors="backslashreplace")
                if got == expected:
                    print("README.md:%d: ok: %s" % (line, command))
                else:
                    failures += 1
                    print("README.md:%d: %s\n--- README shows:\n%s--- the command wrote:\n%s---"
                          % (line, command, expected, got))
    finally:
        service.terminate()
        service.wait(timeout=30)
    print("%d of %d README commands as shown" % (len(commands) - failures, len(commands)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
