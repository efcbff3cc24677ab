#!/usr/bin/python3
"""Our exports and data file read against other programs, on one 4000 x 4000 grid.

    /usr/bin/python3 bench/compare_peers.py BUILD_DIR

Runs build/bench/data_bench (medians of 3), then, where installed,
gdal_translate -of XYZ (the table's peer: one "x y z" line per point) and
numpy.savetxt / numpy.loadtxt (writing the same table, reading the data
file), and numpy-stl saving the binary STL's mesh, and prints the ratios, of
elapsed time and of CPU time (user + system; steadier than elapsed time on a
shared machine); the binary STL and PLY also as a share of a plain write of
as many bytes. Not part of the tests: it takes minutes and gigabytes of
memory-backed files.
"""
import json
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

SIDE = 4000
YRES, XRES = 0.005, 0.01  # as in DataBench.cpp


def ours(bench, repetitions=3):
    out = subprocess.run(
        [bench, "--benchmark_filter=BM_Export/(table|dxf|raw|stl|binary_stl|ply|png)|BM_ReadDataFile|BM_PlainWrite",
         f"--benchmark_repetitions={repetitions}", "--benchmark_min_time=0.01",
         "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    result = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        name = b["run_name"].replace("BM_", "").replace("/real_time", "")
        result[name] = (b["bytes_per_second"] / 1e6, b["real_time"] / 1e3, b["file_MB"], b["cpu_time"] / 1e3)
    return result


def cpu_now():
    me = resource.getrusage(resource.RUSAGE_SELF)
    kids = resource.getrusage(resource.RUSAGE_CHILDREN)
    return me.ru_utime + me.ru_stime + kids.ru_utime + kids.ru_stime


def timed(action):
    """Elapsed and CPU seconds of the action (its child processes included)."""
    start, cpu = time.perf_counter(), cpu_now()
    action()
    return time.perf_counter() - start, cpu_now() - cpu


def compare(label, mb, peer, ours_times, what):
    (t, c), (ot, oc) = peer, ours_times
    print(f"  {label:27s} {mb / t:8.1f} MB/s  {t:7.3f} s  cpu {c:7.3f} s"
          f"   -> {what} {t / ot:5.1f}x faster elapsed, {c / oc:5.1f}x in CPU time")


def save_stl(np, stl_mesh, Mode, z, work, ours_times):
    """numpy-stl saving the binary STL's triangles (built beforehand, not timed)."""
    ok = z <= 8000
    i, j = np.nonzero(ok[1:, 1:] & ok[1:, :-1] & ok[:-1, 1:] & ok[:-1, :-1])
    i, j = i + 1, j + 1

    def corner(a, b):
        return np.stack([(b * YRES).astype(np.float32), (a * XRES).astype(np.float32), z[b, a]], axis=-1)

    data = np.zeros(2 * len(i), dtype=stl_mesh.Mesh.dtype)
    data["vectors"][0::2] = np.stack([corner(j, i), corner(j, i - 1), corner(j - 1, i)], axis=1)
    data["vectors"][1::2] = np.stack([corner(j - 1, i - 1), corner(j - 1, i), corner(j, i - 1)], axis=1)
    m = stl_mesh.Mesh(data, calculate_normals=False)
    out = os.path.join(work, "np.stl")
    t = timed(lambda: m.save(out, mode=Mode.BINARY, update_normals=False))
    mb = os.path.getsize(out) / 1e6
    os.remove(out)
    compare("numpy-stl binary STL", mb, t, ours_times, "our binary STL is")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    bench = os.path.join(build, "bench", "data_bench")
    base = "/dev/shm" if os.path.isdir("/dev/shm") else None
    work = tempfile.mkdtemp(prefix="quorvane-peers-", dir=base)
    try:
        dat = os.path.join(work, "grid.dat")
        subprocess.run([bench, "--write-grid", dat], check=True)
        dat_mb = os.path.getsize(dat) / 1e6

        print("ours (medians of 3):")
        mine = ours(bench)
        for name, (mbs, secs, mb, cpu) in sorted(mine.items()):
            print(f"  {name:27s} {mbs:8.1f} MB/s  {secs:7.3f} s  cpu {cpu:7.3f} s  {mb:8.1f} MB")
        table = mine["Export/table"][1], mine["Export/table"][3]
        read = mine["ReadDataFile/fresh_grid"][1], mine["ReadDataFile/fresh_grid"][3]
        binary_stl = mine["Export/binary_stl"][1], mine["Export/binary_stl"][3]
        for name in ("binary_stl", "ply"):
            _, t, mb, c = mine[f"Export/{name}"]
            _, pt, _, pc = mine[f"PlainWrite/like_{name}"]
            print(f"  {name:27s} {pt / t:6.0%} of a plain write's speed elapsed, {pc / c:6.0%} in CPU time")
        stl_mb, ply_mb = mine["Export/binary_stl"][2], mine["Export/ply"][2]
        print(f"  ply size {ply_mb / stl_mb:.2f} of the binary STL's; ascii stl takes"
              f" {mine['Export/stl'][1] / binary_stl[0]:.1f}x the binary STL's time")

        print("peers:")
        try:
            import numpy as np
        except ImportError:
            np = None
            print("  numpy: not installed")
        if np is not None:
            holder = {}
            t = timed(lambda: holder.setdefault("v", np.loadtxt(dat, skiprows=6, dtype=np.float32)))
            compare("numpy.loadtxt data file", dat_mb, t, read, "our read is")
            z = holder["v"].reshape(SIDE, SIDE)
            i, j = np.nonzero(z <= 8000)
            points = np.column_stack([i * YRES, j * XRES, z[i, j]])
            out = os.path.join(work, "np.txt")
            t = timed(lambda: np.savetxt(out, points, fmt="%.4f"))
            mb = os.path.getsize(out) / 1e6
            os.remove(out)
            compare("numpy.savetxt table", mb, t, table, "our table is")
            if shutil.which("gdal_translate"):
                raw = os.path.join(work, "grid.bin")
                z.astype("<f4").tofile(raw)
                with open(os.path.join(work, "grid.hdr"), "w") as h:
                    h.write(f"ENVI\nsamples = {SIDE}\nlines = {SIDE}\nbands = 1\nheader offset = 0\n"
                            "data type = 4\ninterleave = bsq\nbyte order = 0\n"
                            f"map info = {{Arbitrary, 1, 1, 0, 0, {XRES}, {YRES}, 0, units=Unknown}}\n")
                xyz = os.path.join(work, "grid.xyz")
                t = timed(lambda: subprocess.run(["gdal_translate", "-q", "-of", "XYZ", raw, xyz], check=True))
                mb = os.path.getsize(xyz) / 1e6
                os.remove(xyz)
                compare("gdal_translate -of XYZ", mb, t, table, "our table is")
            else:
                print("  gdal_translate: not installed")
            try:
                from stl import mesh as stl_mesh, Mode
            except ImportError:
                stl_mesh = None
                print("  numpy-stl: not installed")
            if stl_mesh is not None:
                save_stl(np, stl_mesh, Mode, z, work, binary_stl)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
