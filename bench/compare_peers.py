#!/usr/bin/python3
"""Our exports and data file read against other programs, whole process against whole process.

    /usr/bin/python3 bench/compare_peers.py BUILD_DIR [REPEATS]

Each side is one process run REPEATS times (default 3); the table gives the
median elapsed time and the median CPU time (user + system of the process,
steadier than elapsed time on a shared machine) of each, and the ratio
peer / ours (above 1: we are faster).

Ours is `quorvane-cli export grid.dat OUT.ext`, which reads the text data
file and writes the export; `quorvane-cli info grid.dat` is the read alone.
The peers start from a binary copy of the same grid (ENVI raster, .npy or an
8-bit PGM of the grey levels), so they do less reading than we do:

  table (.doc)  gdal_translate -of XYZ -co DECIMAL_PRECISION=4, numpy.savetxt "%.4f",
                and a plain write of as many bytes (dd), the limit of any export
  read          numpy.loadtxt of the data file
  STL           numpy-stl (python3-stl) writing ASCII (our format) and binary
  DXF           ezdxf (python3-ezdxf) writing one POINT per height
  RAW           numpy.savetxt of the same triangles (nine numbers a line)
  bitmap        ImageMagick convert PGM -> 24-bit BMP; gdal_translate -of BMP

Grids: 4000 x 4000 for the table, the read and the bitmap, 1000 x 1000 for
STL and RAW (32 million triangles would take numpy-stl's ASCII writer most of
an hour), 500 x 500 for DXF (ezdxf keeps every entity as a Python object).
A peer that is not installed is named and skipped. Not part of the tests: it
takes minutes and gigabytes of memory-backed files.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

YRES, XRES = 0.005, 0.01
PY = "/usr/bin/python3"  # Debian's modules are visible to this interpreter only


def heights(side):
    import numpy as np
    y, x = np.mgrid[0:side, 0:side].astype(np.float64) / side
    z = (0.05 * np.sin(6.0 * x) * np.cos(4.0 * y) + 0.01 * x).astype(np.float32)
    z[side // 3, side // 3:side // 3 + side // 50] = 9999.0  # some points without a measurement
    return z


def write_dat(path, z):
    import numpy as np
    side = z.shape[0]
    with open(path, "w", newline="") as f:
        f.write(f"{side * YRES:.4f}\r\n{side * XRES:.4f}\r\n{YRES:.4f}\r\n{XRES:.4f}\r\n{side}\r\n{side}\r\n")
        np.savetxt(f, z.reshape(-1), fmt="%.4f", newline="\r\n")


def run(argv, repeats):
    """Median elapsed and CPU seconds of the whole process."""
    walls, cpus = [], []
    for _ in range(repeats):
        with tempfile.TemporaryFile() as err:  # progress lines; shown only when it fails
            start = time.perf_counter()
            proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=err)
            _, status, usage = os.wait4(proc.pid, 0)
            walls.append(time.perf_counter() - start)
            cpus.append(usage.ru_utime + usage.ru_stime)
            if os.waitstatus_to_exitcode(status) != 0:
                err.seek(0)
                raise RuntimeError(f"{argv[0]} failed: {err.read().decode(errors='replace')[-2000:]}")
    return statistics.median(walls), statistics.median(cpus)


def python(code, *args):
    return [PY, "-c", code, *args]


def has_module(name):
    return subprocess.run([PY, "-c", f"import {name}"], capture_output=True).returncode == 0


class Table:
    def __init__(self, repeats):
        self.repeats = repeats
        print(f"medians of {repeats} runs, whole processes; ratio = peer / ours (above 1: we are faster)")
        print(f"  {'what':40s} {'elapsed':>9s} {'cpu':>9s} {'MB out':>8s}  {'ratio el':>8s} {'ratio cpu':>9s}")

    def ours(self, label, argv, out=None):
        self.base = run(argv, self.repeats)
        self.size = os.path.getsize(out) if out and os.path.exists(out) else 0
        self.row(label, self.base, out, None)

    def plain_write(self, out):
        """Writing as many bytes as ours wrote, in 1 MB blocks: the pace of the page cache."""
        self.peer("plain write of as many bytes (dd, 1 MB)",
                  ["dd", "if=/dev/zero", "of=" + out, "bs=1M", f"count={self.size}",
                   "iflag=count_bytes", "status=none"], out)

    def peer(self, label, argv, out=None):
        t = run(argv, self.repeats)
        self.row(label, t, out, (t[0] / self.base[0], t[1] / self.base[1]))

    @staticmethod
    def row(label, t, out, ratio):
        mb = f"{os.path.getsize(out) / 1e6:8.1f}" if out and os.path.exists(out) else " " * 8
        r = f"  {ratio[0]:8.2f} {ratio[1]:9.2f}" if ratio else ""
        print(f"  {label:40s} {t[0]:8.3f}s {t[1]:8.3f}s {mb}{r}")
        if out and os.path.exists(out):
            os.remove(out)


def envi(work, z, name):
    side = z.shape[0]
    raw = os.path.join(work, name + ".bin")
    z.astype("<f4").tofile(raw)
    with open(os.path.join(work, name + ".hdr"), "w") as h:
        h.write(f"ENVI\nsamples = {side}\nlines = {side}\nbands = 1\nheader offset = 0\n"
                "data type = 4\ninterleave = bsq\nbyte order = 0\n"
                f"map info = {{Arbitrary, 1, 1, 0, 0, {XRES}, {YRES}, 0, units=Unknown}}\n")
    return raw


# The triangles of the grid as our RAW and STL exports make them: two a cell.
TRIANGLES = """
import numpy as np, sys
z = np.load(sys.argv[1]).astype(np.float64)
n = z.shape[0]
i, j = np.mgrid[0:n - 1, 0:n - 1]
def p(di, dj):
    return np.stack([(j + dj) * {xres}, (i + di) * {yres}, z[i + di, j + dj]], axis=-1).reshape(-1, 3)
a, b, c, d = p(1, 1), p(0, 1), p(1, 0), p(0, 0)
tri = np.concatenate([np.stack([a, b, c], 1), np.stack([d, b, c], 1)])
""".format(xres=XRES, yres=YRES)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    cli = os.path.join(build, "app", "quorvane-cli")
    import numpy as np
    base = "/dev/shm" if os.path.isdir("/dev/shm") else None
    work = tempfile.mkdtemp(prefix="quorvane-peers-", dir=base)
    out = lambda name: os.path.join(work, name)
    try:
        grids = {}
        for side in (4000, 1000, 500):
            z = heights(side)
            write_dat(out(f"g{side}.dat"), z)
            np.save(out(f"g{side}.npy"), z)
            grids[side] = z
        t = Table(repeats)

        print("table, 4000 x 4000:")
        t.ours("quorvane-cli export .doc", [cli, "export", out("g4000.dat"), out("a.doc")], out("a.doc"))
        t.plain_write(out("p.doc"))
        if shutil.which("gdal_translate"):
            raw = envi(work, grids[4000], "g4000")
            t.peer("gdal_translate -of XYZ DECIMAL_PRECISION=4",
                   ["gdal_translate", "-q", "-of", "XYZ", "-co", "DECIMAL_PRECISION=4", raw, out("a.xyz")],
                   out("a.xyz"))
        else:
            print("  gdal_translate: not installed (gdal-bin)")
        t.peer("numpy.savetxt %.4f", python(
            "import numpy as np, sys\n"
            "z = np.load(sys.argv[1]); n = z.shape[0]\n"
            "i, j = np.nonzero(z <= 8000)\n"
            f"np.savetxt(sys.argv[2], np.column_stack([i * {YRES}, j * {XRES}, z[i, j]]), fmt='%.4f')\n",
            out("g4000.npy"), out("a.txt")), out("a.txt"))

        print("read, 4000 x 4000:")
        t.ours("quorvane-cli info", [cli, "info", out("g4000.dat")])
        t.peer("numpy.loadtxt", python(
            "import numpy as np, sys\nnp.loadtxt(sys.argv[1], skiprows=6, dtype=np.float32)\n",
            out("g4000.dat")))

        print("bitmap, 4000 x 4000:")
        t.ours("quorvane-cli export .bmp", [cli, "export", out("g4000.dat"), out("a.bmp")], out("a.bmp"))
        z = grids[4000]
        valid = z <= 8000
        lo, hi = z[valid].min(), z[valid].max()
        grey = np.where(valid, np.floor(255 * (z - lo) / (hi - lo) + 0.5), 0).astype(np.uint8)
        with open(out("g4000.pgm"), "wb") as f:
            f.write(b"P5\n4000 4000\n255\n" + grey[::-1].tobytes())
        if shutil.which("convert"):
            t.peer("ImageMagick convert PGM -> BMP3",
                   ["convert", out("g4000.pgm"), "-type", "TrueColor", "BMP3:" + out("b.bmp")], out("b.bmp"))
        else:
            print("  convert: not installed (imagemagick)")
        if shutil.which("gdal_translate"):
            t.peer("gdal_translate -of BMP (PGM in)",
                   ["gdal_translate", "-q", "-of", "BMP", out("g4000.pgm"), out("c.bmp")], out("c.bmp"))

        print("STL, 1000 x 1000 (2 million triangles):")
        t.ours("quorvane-cli export .stl (ASCII)", [cli, "export", out("g1000.dat"), out("a.stl")], out("a.stl"))
        if has_module("stl"):
            save = TRIANGLES + (
                "from stl import mesh, Mode\n"
                "m = mesh.Mesh(np.zeros(len(tri), dtype=mesh.Mesh.dtype))\n"
                "m.vectors[:] = tri\n"
                "m.save(sys.argv[2], mode=Mode.ASCII if sys.argv[3] == 'ascii' else Mode.BINARY)\n")
            t.peer("numpy-stl ASCII", python(save, out("g1000.npy"), out("b.stl"), "ascii"), out("b.stl"))
            t.peer("numpy-stl binary", python(save, out("g1000.npy"), out("c.stl"), "binary"), out("c.stl"))
        else:
            print("  numpy-stl: not installed (python3-stl)")

        print("RAW, 1000 x 1000 (2 million triangles):")
        t.ours("quorvane-cli export .raw", [cli, "export", out("g1000.dat"), out("a.raw")], out("a.raw"))
        t.peer("numpy.savetxt of the triangles", python(
            TRIANGLES + "np.savetxt(sys.argv[2], tri.reshape(-1, 9), fmt='%.4f', header='Object1', comments='')\n",
            out("g1000.npy"), out("b.raw")), out("b.raw"))

        print("DXF, 500 x 500:")
        t.ours("quorvane-cli export .dxf", [cli, "export", out("g500.dat"), out("a.dxf")], out("a.dxf"))
        if has_module("ezdxf"):
            t.peer("ezdxf POINT entities", python(
                "import numpy as np, sys, ezdxf\n"
                "z = np.load(sys.argv[1]); doc = ezdxf.new(); msp = doc.modelspace()\n"
                "for i, j in zip(*np.nonzero(z <= 8000)):\n"
                f"    msp.add_point((float(i) * {YRES}, float(j) * {XRES}, float(z[i, j])))\n"
                "doc.saveas(sys.argv[2])\n", out("g500.npy"), out("b.dxf")), out("b.dxf"))
        else:
            print("  ezdxf: not installed (python3-ezdxf)")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
