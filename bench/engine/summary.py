#!/usr/bin/env python3
"""The engine figures of run.sh as one table: medians, ratios and their targets."""
import json
import sys


def medians(path, field="real_time"):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    return {r["run_name"].removesuffix("/real_time"): r[field] for r in runs
            if r.get("aggregate_name") == "median" and field in r}


def pipeline(path):
    with open(path) as f:
        return {r["command"]: r["median"] * 1000 for r in json.load(f)["results"]}


def row(name, ours, theirs, target):
    ratio = ours / theirs
    verdict = "" if target is None else ("met" if ratio <= target else "NOT met")
    limit = "" if target is None else f"<= {target}"
    print(f"{name:<34} {ours:9.1f} {theirs:9.1f} {ratio:7.2f}  {limit:<7} {verdict}")


def main():
    b = medians(sys.argv[1])
    p = pipeline(sys.argv[2])
    print(f"{'median wall time, ms':<34} {'ours':>9} {'other':>9} {'ratio':>7}  target")
    for d in (1, 2, 4, 8):
        row(f"JPEG 1:{d} (reader / plain libjpeg)", b[f"Jpeg/ours/1:{d}"], b[f"Jpeg/libjpeg/1:{d}"], 1.1)
    cores = medians(sys.argv[1], "cores")
    for f, target in (("Lanczos3", 0.3), ("Hermite", None), ("FastLinear", None), ("Bilinear", None)):
        row(f"resample {f} (threaded / single)", b[f"Resample/{f}/threaded"], b[f"Resample/{f}/single"], target)
        print(f"{'':<34} cores used: threaded {cores[f'Resample/{f}/threaded']:.1f}, "
              f"single {cores[f'Resample/{f}/single']:.1f}")
    for f in ("Hermite", "Lanczos3"):
        for a in ("opaque", "alpha"):
            row(f"fit render {f} {a} (thr / single)", b[f"RenderFit/{f}/{a}/threaded"],
                b[f"RenderFit/{f}/{a}/single"], None)
    row("pipeline: resample / vips resize", p["twbench-resample"], p["vips-resize"], 0.8)
    row("pipeline: fit / vips thumbnail", p["twbench-fit"], p["vips-thumbnail"], None)


main()
