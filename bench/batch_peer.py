#!/usr/bin/env python3
"""The scraper a user would write in place of ruziduz-cli: the benchmark's peer.

A ThreadPoolExecutor with WORKERS threads walks the domains of DOMAINS_FILE
(one a line, UTF-8), each worker one domain at a time: the first page, then
pages 2 to F + 1 one after another, F being the first page's pager markers
less one. Each page is fetched with urllib.request (through http_proxy, as
urllib reads it from the environment), decoded from UTF-8, encoded to GBK and
parsed by page_pipeline.parse: the lazy, case-insensitive keyword pattern and
the five-text filter. The keywords go to standard output in list order, GBK,
each followed by CR LF, as ruziduz-cli writes them by default.

Usage: batch_peer.py DOMAINS_FILE WORKERS
"""
import concurrent.futures
import os
import sys
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from page_pipeline import parse  # noqa: E402

RANK_HOST = "rank.example.com"
USER_AGENT = ("Mozilla/5.0 (Linux; U; Android 4.0.2; en-us; Galaxy Nexus Build/ICL53F) "
              "AppleWebKit/534.30 (KHTML, like Gecko) Version/4.0 Mobile Safari/534.30")


def page_text(url):
    """The page as GBK bytes; b"" when the request or the conversion fails."""
    request = urllib.request.Request(url, headers={"Referer": url, "User-Agent": USER_AGENT,
                                                   "Accept": "*/*"})
    try:
        with urllib.request.urlopen(request, timeout=20) as response:
            body = response.read()
    except OSError:
        return b""
    try:
        return body.decode("utf-8").encode("gbk")
    except (UnicodeDecodeError, UnicodeEncodeError):
        return b""


def harvest(domain):
    first = f"http://{RANK_HOST}/baidu/{domain}/"
    keywords, further = parse(page_text(first))
    for n in range(2, further + 2):
        more, _ = parse(page_text(f"{first}{n}/position/"))
        keywords += more
    return keywords


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        domains = [line.rstrip("\r\n") for line in f if line.rstrip("\r\n")]
    workers = int(sys.argv[2])
    out = sys.stdout.buffer
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        for keywords in pool.map(harvest, domains):
            out.write(b"".join(k + b"\r\n" for k in keywords))


if __name__ == "__main__":
    main()
