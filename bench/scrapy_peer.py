#!/usr/bin/python3
"""Scrapy as a peer of the fetch policy: the crawler a user would reach for
against a limiting service, with its own answers to refusals switched on.

Fetches the addresses of URLS_FILE (one a line) with CONCURRENT requests at
once, AutoThrottle on, and up to five retries of 429, 503 and the other
passing statuses; prints the number of pages answered 200 once every address
is done. Run with Debian's Python (/usr/bin/python3), which has
python3-scrapy.

Usage: scrapy_peer.py URLS_FILE CONCURRENT
"""
import sys

import scrapy
from scrapy.crawler import CrawlerProcess


class Pages(scrapy.Spider):
    name = "pages"
    got = 0

    def start_requests(self):
        with open(self.urls_file) as f:
            for url in f.read().split():
                yield scrapy.Request(url, callback=self.parse, dont_filter=True)

    def parse(self, response):
        if response.status == 200:
            Pages.got += 1


def main():
    process = CrawlerProcess(settings={
        "CONCURRENT_REQUESTS": int(sys.argv[2]),
        "CONCURRENT_REQUESTS_PER_DOMAIN": int(sys.argv[2]),
        "AUTOTHROTTLE_ENABLED": True,
        "AUTOTHROTTLE_TARGET_CONCURRENCY": float(sys.argv[2]),
        "RETRY_ENABLED": True,
        "RETRY_TIMES": 5,
        "RETRY_HTTP_CODES": [408, 429, 500, 502, 503, 504],
        "ROBOTSTXT_OBEY": False,
        "TELNETCONSOLE_ENABLED": False,
        "LOG_ENABLED": False,
        "REQUEST_FINGERPRINTER_IMPLEMENTATION": "2.7",
    })
    process.crawl(Pages, urls_file=sys.argv[1])
    process.start()
    print(Pages.got)


if __name__ == "__main__":
    main()
