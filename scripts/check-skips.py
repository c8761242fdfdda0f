#!/usr/bin/env python3
"""Counts the tests that skipped in a CTest run and names them.

    scripts/check-skips.py RESULTS_DIR

RESULTS_DIR holds the XML reports the test executables wrote
(GTEST_OUTPUT=xml:RESULTS_DIR/, as scripts/preset.sh sets). A test skips
when the machine lacks something it needs (OpenGL, FFmpeg, a locale...), so
a green run with skips has not run everything: under CI (CI=true) any skip
fails, so that green there means every test ran. Elsewhere the skips are
only listed.
"""
import os
import pathlib
import sys
import xml.etree.ElementTree as ElementTree


def skipped_tests(results):
    """(report, test name, message) of every skipped test in the reports."""
    found = []
    for report in sorted(results.glob("*.xml")):
        try:
            root = ElementTree.parse(report).getroot()
        except ElementTree.ParseError as error:
            sys.exit(f"check-skips: {report} is not a complete report: {error}")
        for case in root.iter("testcase"):
            if case.get("result") != "skipped":
                continue
            skipped = case.find("skipped")
            message = skipped.get("message", "") if skipped is not None else ""
            found.append((report.stem, f"{case.get('classname')}.{case.get('name')}",
                          message.strip().splitlines()[-1] if message.strip() else ""))
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: scripts/check-skips.py RESULTS_DIR")
    results = pathlib.Path(sys.argv[1])
    reports = list(results.glob("*.xml"))
    if not reports:
        sys.exit(f"check-skips: no test reports in {results}")
    skipped = skipped_tests(results)
    for report, name, message in skipped:
        print(f"check-skips: {report}: {name} skipped: {message}")
    in_ci = os.environ.get("CI", "").lower() == "true"
    print(f"check-skips: {len(skipped)} test(s) skipped in {len(reports)} report(s)")
    if skipped and in_ci:
        sys.exit("check-skips: under CI every test must run; install what the skipped "
                 "tests need (scripts/bootstrap.sh) or make them set it up themselves")


if __name__ == "__main__":
    main()
