#!/usr/bin/env bash
# Hands the exports of a realistic grid to a program that did not write them:
#   check_reader.sh QUORVANE_CLI READER
# READER: admesh (STL), ezdxf (DXF), pil (BMP), identify (BMP), numpy (table),
# numpystl (binary STL), meshio (PLY and binary STL), meshioobj (OBJ),
# pngcheck and pilpng (PNG height map), gdal (GeoTIFF), gwyddion and x3p
# (X3P: Gwyddion's thumbnailer; Python's zipfile, XML and MD5 with numpy).
# A reader that is not installed skips the check (exit 77), unless
# QUORVANE_REQUIRE_READERS=1 says it must be there.
set -euo pipefail
cli=$1
reader=$2
py=/usr/bin/python3

skip() {
  if [ "${QUORVANE_REQUIRE_READERS:-0}" = 1 ]; then
    echo "FAIL: $1 (required here)"
    exit 1
  fi
  echo "SKIP: $1"
  exit 77
}
have_module() { [ -x "$py" ] && "$py" -c "import $1" 2>/dev/null; }

case $reader in
  admesh) command -v admesh >/dev/null || skip "admesh is not installed" ;;
  identify) command -v identify >/dev/null || skip "ImageMagick's identify is not installed" ;;
  ezdxf) have_module ezdxf || skip "python3-ezdxf is not installed" ;;
  pil) have_module PIL || skip "python3-pil is not installed" ;;
  numpy) have_module numpy || skip "python3-numpy is not installed" ;;
  numpystl) have_module stl || skip "python3-stl is not installed" ;;
  meshio|meshioobj) have_module meshio || skip "python3-meshio is not installed" ;;
  pngcheck) command -v pngcheck >/dev/null || skip "pngcheck is not installed" ;;
  pilpng) have_module PIL || skip "python3-pil is not installed" ;;
  gdal) have_module osgeo.gdal || skip "python3-gdal is not installed" ;;
  gwyddion)
    command -v gwyddion-thumbnailer >/dev/null || skip "gwyddion is not installed"
    have_module PIL || skip "python3-pil is not installed" ;;
  x3p) have_module numpy || skip "python3-numpy is not installed" ;;
  *) echo "unknown reader $reader"; exit 2 ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# 90 rows x 130 columns of a smooth relief with negative heights and a few
# samples without a measurement (10000 and more).
rows=90
cols=130
awk -v rows=$rows -v cols=$cols 'BEGIN {
  ORS = "\r\n"
  print "0.4500"; print "1.2870"; print "0.0050"; print "0.0099"; print rows; print cols
  for (i = 0; i < rows; i++)
    for (j = 0; j < cols; j++) {
      z = 0.3 * sin(j / 9.0) * cos(i / 7.0) - 0.05 + i * 0.001
      if ((i * cols + j) % 977 == 500) z = 10000 + z
      printf "%.4f\r\n", z
    }
}' > grid.dat
"$cli" export grid.dat grid.stl grid.dxf grid.bmp grid.doc grid.stlb grid.ply grid.png grid.obj grid.tif grid.x3p

# What the grid holds, for the readers to be checked against.
valid_points=$(awk 'NR > 6 && $1 + 0 <= 8000' grid.dat | wc -l)

case $reader in
  admesh)
    out=$(admesh grid.stl)
    echo "$out" | grep -E "Number of facets|Number of parts"
    facets=$(grep -c "^facet normal" grid.stl)
    echo "$out" | grep -Eq "Number of facets *: *$facets\b" || { echo "admesh did not read all $facets facets"; exit 1; }
    ;;
  ezdxf)
    "$py" - "$valid_points" <<'PY'
import sys, ezdxf
doc = ezdxf.readfile("grid.dxf")
points = doc.modelspace().query("POINT")
assert len(points) == int(sys.argv[1]), (len(points), sys.argv[1])
first = points[0].dxf.location
assert (first.x, first.y) == (0.0, 0.0), first
last = points[len(points) - 1].dxf.location
assert abs(last.x - 89 * 0.005) < 1e-9 and abs(last.y - 129 * 0.0099) < 1e-9, last
print("ezdxf read", len(points), "points")
PY
    ;;
  pil)
    "$py" - "$rows" "$cols" <<'PY'
import sys
from PIL import Image
rows, cols = int(sys.argv[1]), int(sys.argv[2])
im = Image.open("grid.bmp")
im.load()
assert im.format == "BMP" and im.mode == "RGB", (im.format, im.mode)
assert im.size == (cols, rows), im.size
greys = [im.getpixel((x, y)) for y in range(rows) for x in range(cols)]
assert all(r == g == b for r, g, b in greys)
levels = {r for r, _, _ in greys}
# zmin is black, zmax white, the relief in between.
assert min(levels) == 0 and max(levels) == 255 and len(levels) > 100, sorted(levels)
print("PIL read", im.size, len(levels), "grey levels")
PY
    ;;
  identify)
    got=$(identify -format "%m %w %h %z" grid.bmp)
    echo "identify: $got"
    # BMP3: the Windows bitmap with the 40-byte information header.
    [ "$got" = "BMP3 $cols $rows 8" ] || { echo "expected BMP3 $cols $rows 8"; exit 1; }
    ;;
  numpy)
    "$py" - "$rows" "$cols" <<'PY'
import sys
import numpy as np
rows, cols = int(sys.argv[1]), int(sys.argv[2])
t = np.loadtxt("grid.doc")
values = np.loadtxt("grid.dat", skiprows=6).reshape(rows, cols)
i, j = np.nonzero(values <= 8000)
expected = np.column_stack([i * 0.005, j * 0.0099, values[i, j]])
assert t.shape == expected.shape, (t.shape, expected.shape)
assert np.allclose(t, expected, rtol=0, atol=5e-5), np.abs(t - expected).max()
print("numpy read", t.shape[0], "points")
PY
    ;;
  numpystl)
    "$py" - "$rows" "$cols" <<'PY'
import sys
import numpy as np
from stl import mesh, Mode
rows, cols = int(sys.argv[1]), int(sys.argv[2])
values = np.loadtxt("grid.dat", skiprows=6, dtype=np.float32).reshape(rows, cols)
ok = values <= 8000
cells = ok[1:, 1:] & ok[1:, :-1] & ok[:-1, 1:] & ok[:-1, :-1]
binary = mesh.Mesh.from_file("grid.stlb")  # told apart from ASCII by its header alone
ascii = mesh.Mesh.from_file("grid.stl", mode=Mode.ASCII)
assert len(binary.vectors) == 2 * cells.sum(), (len(binary.vectors), cells.sum())
# The same triangles in the same order as the ASCII solid.
assert np.array_equal(binary.vectors, ascii.vectors)
# Every vertex is row position, column position, height of its grid point.
v = binary.vectors.reshape(-1, 3)
i = np.rint(v[:, 0] / 0.005).astype(int)
j = np.rint(v[:, 1] / 0.0099).astype(int)
assert np.array_equal(v[:, 0], (i * 0.005).astype(np.float32))
assert np.array_equal(v[:, 1], (j * 0.0099).astype(np.float32))
assert np.array_equal(v[:, 2], values[i, j])
print("numpy-stl read", len(binary.vectors), "triangles")
PY
    ;;
  meshio)
    "$py" - "$rows" "$cols" <<'PY'
import sys
import numpy as np
import meshio
rows, cols = int(sys.argv[1]), int(sys.argv[2])
values = np.loadtxt("grid.dat", skiprows=6, dtype=np.float32).reshape(rows, cols)
ok = values <= 8000
cells = ok[1:, 1:] & ok[1:, :-1] & ok[:-1, 1:] & ok[:-1, :-1]
ply = meshio.read("grid.ply")
i, j = np.nonzero(ok)
expected = np.column_stack([(i * 0.005).astype(np.float32), (j * 0.0099).astype(np.float32), values[i, j]])
assert np.array_equal(ply.points, expected), "vertices differ from the grid's valid points"
faces = ply.cells_dict["triangle"]
assert len(faces) == 2 * cells.sum(), (len(faces), cells.sum())
# The PLY's triangles are the binary STL's, corner for corner.
stl = meshio.read("grid.stlb", file_format="stl")
assert np.array_equal(ply.points[faces], stl.points[stl.cells_dict["triangle"]])
with open("grid.ply", "rb") as f:
    head = f.read(400)
assert b"\ncomment Quorvane scan: Y Size 0.45, X Size 1.287, Y Resolution 0.005, X Resolution 0.0099, rows 90, columns 130," in head, head
print("meshio read", len(ply.points), "vertices and", len(faces), "triangles")
PY
    ;;
  meshioobj)
    "$py" - "$rows" "$cols" <<'PY'
import sys
import numpy as np
import meshio
rows, cols = int(sys.argv[1]), int(sys.argv[2])
values = np.loadtxt("grid.dat", skiprows=6).reshape(rows, cols)
ok = values <= 8000
obj = meshio.read("grid.obj")
ply = meshio.read("grid.ply")
# The PLY's vertices in its order, at the data file's four decimals: exactly
# the data file's numbers.
i, j = np.nonzero(ok)
expected = np.column_stack([i * 0.005, j * 0.0099, values[i, j]])
assert obj.points.shape == expected.shape, (obj.points.shape, expected.shape)
assert np.allclose(obj.points, expected, rtol=0, atol=1e-9), np.abs(obj.points - expected).max()
assert np.allclose(obj.points, ply.points, rtol=0, atol=5e-5)
# The PLY's triangles, vertex for vertex.
assert np.array_equal(obj.cells_dict["triangle"], ply.cells_dict["triangle"])
print("meshio read", len(obj.points), "vertices and", len(obj.cells_dict["triangle"]), "triangles")
PY
    ;;
  gdal)
    # A second grid whose GeoTIFF takes several strips, the last one short.
    awk 'BEGIN {
      ORS = "\r\n"
      print "5.5000"; print "3.0000"; print "0.0050"; print "0.0100"; print 1100; print 300
      for (i = 0; i < 1100; i++)
        for (j = 0; j < 300; j++) printf "%.4f\r\n", (i * 300 + j) % 1009 == 7 ? 9000 : (i - j) * 0.0001
    }' > tall.dat
    "$cli" export tall.dat tall.tif
    "$py" - "$rows" "$cols" <<'PY'
import sys
import numpy as np
from osgeo import gdal
rows, cols = int(sys.argv[1]), int(sys.argv[2])
gdal.UseExceptions()
complaints = []
gdal.PushErrorHandler(lambda cls, no, msg: complaints.append(msg))
for name, shape, yres, xres in (("grid", (rows, cols), 0.005, 0.0099), ("tall", (1100, 300), 0.005, 0.01)):
    values = np.loadtxt(name + ".dat", skiprows=6, dtype=np.float32).reshape(shape)
    ok = values <= 8000
    ds = gdal.Open(name + ".tif")
    band = ds.GetRasterBand(1)
    assert (ds.RasterXSize, ds.RasterYSize, ds.RasterCount) == (shape[1], shape[0], 1)
    assert band.DataType == gdal.GDT_Float32, band.DataType
    # Pixel centres at x = column x X Resolution, y = row x Y Resolution, north up.
    gt = ds.GetGeoTransform()
    assert np.allclose(gt, (-xres / 2, xres, 0, (shape[0] - 0.5) * yres, 0, -yres), rtol=0, atol=1e-12), gt
    nodata = band.GetNoDataValue()
    assert nodata is not None and np.isnan(nodata), nodata
    assert band.GetUnitType() == "inch", band.GetUnitType()
    assert abs(ds.GetSpatialRef().GetLinearUnits() - 0.0254) < 1e-12, ds.GetSpatialRef()
    image = band.ReadAsArray()
    heights = np.flipud(image)  # the bottom row is row 0
    assert np.array_equal(np.isnan(heights), ~ok), "NaN must mark exactly the points without a measurement"
    assert np.array_equal(heights[ok], values[ok])
assert not complaints, complaints
print("GDAL read", (rows, cols), "and", (1100, 300), "with their geotransforms and no-data")
PY
    ;;
  gwyddion)
    # Headless: the thumbnailer loads the file through Gwyddion's X3P module
    # and renders it; it refuses a file it cannot read. Its settings go to a
    # home of its own.
    export HOME=$work
    gwyddion-thumbnailer gnome2 128 grid.x3p thumb.png
    # The relief, not a flat picture (NaN read as heights would flatten it).
    "$py" - <<'PY'
from PIL import Image
im = Image.open("thumb.png")
levels = len(set(im.convert("L").getdata()))
assert im.size[0] == 128 and levels > 50, (im.size, levels)
PY
    # The same archive with its data cut short must be refused, so that the
    # check above means something.
    "$py" - <<'PY'
import zipfile
with zipfile.ZipFile("grid.x3p") as src, zipfile.ZipFile("short.x3p", "w") as dst:
    for name in src.namelist():
        data = src.read(name)
        dst.writestr(name, data[:-8] if name == "bindata/data.bin" else data)
PY
    if gwyddion-thumbnailer gnome2 64 short.x3p short.png 2>/dev/null && [ -s short.png ]; then
      echo "gwyddion-thumbnailer took an X3P whose data is short"; exit 1
    fi
    echo "gwyddion-thumbnailer rendered grid.x3p"
    ;;
  x3p)
    "$py" - "$rows" "$cols" <<'PY'
import hashlib, sys, zipfile
import xml.etree.ElementTree as ET
import numpy as np
rows, cols = int(sys.argv[1]), int(sys.argv[2])
values = np.loadtxt("grid.dat", skiprows=6, dtype=np.float32).reshape(rows, cols)
ok = values <= 8000
with zipfile.ZipFile("grid.x3p") as z:
    assert z.testzip() is None, "a CRC does not match"
    assert sorted(z.namelist()) == ["bindata/data.bin", "main.xml", "md5checksum.hex"], z.namelist()
    xml, data, check = z.read("main.xml"), z.read("bindata/data.bin"), z.read("md5checksum.hex")
assert check == (hashlib.md5(xml).hexdigest() + " *main.xml\n").encode(), check
root = ET.fromstring(xml)
assert root.tag == "{http://www.opengps.eu/2008/ISO5436_2}ISO5436_2", root.tag
assert root.findtext("Record1/FeatureType") == "SUR"
for axis, res in (("CX", 0.0099), ("CY", 0.005)):
    assert root.findtext(f"Record1/Axes/{axis}/AxisType") == "I"
    inc = float(root.findtext(f"Record1/Axes/{axis}/Increment"))
    assert abs(inc - res * 0.0254) < 1e-18, (axis, inc)  # metres
assert root.findtext("Record1/Axes/CZ/AxisType") == "A"
assert root.findtext("Record1/Axes/CZ/DataType") == "D"
size = [int(root.findtext("Record3/MatrixDimension/Size" + a)) for a in "XYZ"]
assert size == [cols, rows, 1], size
assert root.findtext("Record3/DataLink/PointDataLink") == "bindata/data.bin"
assert root.findtext("Record3/DataLink/MD5ChecksumPointData") == hashlib.md5(data).hexdigest()
assert root.findtext("Record4/ChecksumFile") == "md5checksum.hex"
heights = np.frombuffer(data, dtype="<f8").reshape(rows, cols)  # X fastest, row 0 first
assert np.array_equal(np.isnan(heights), ~ok), "NaN must mark exactly the points without a measurement"
# Metres that come back to the grid's inches exactly.
assert np.array_equal((heights[ok] / 0.0254).astype(np.float32), values[ok])
print("X3P read:", rows, "x", cols, "heights in metres,", (~ok).sum(), "invalid points")
PY
    ;;
  pngcheck)
    out=$(pngcheck -t grid.png)
    echo "$out" | grep "^OK"
    echo "$out" | grep -q "^OK: grid.png ($cols""x$rows, 16-bit grayscale, non-interlaced" || { echo "pngcheck did not pass the PNG"; exit 1; }
    ;;
  pilpng)
    "$py" - "$rows" "$cols" <<'PY'
import sys
import numpy as np
from PIL import Image
rows, cols = int(sys.argv[1]), int(sys.argv[2])
values = np.loadtxt("grid.dat", skiprows=6).reshape(rows, cols)
ok = values <= 8000
im = Image.open("grid.png")
im.load()
assert im.format == "PNG" and im.mode in ("I", "I;16"), (im.format, im.mode)
assert im.size == (cols, rows), im.size
info = im.info
assert (info["Units"], float(info["Y Resolution"]), float(info["X Resolution"])) == ("inch", 0.005, 0.0099), info
zmin, zmax = float(info["zmin"]), float(info["zmax"])
# The grid's own range, read back exactly as the single-precision values it is.
assert np.float32(zmin) == np.float32(values[ok].min()) and np.float32(zmax) == np.float32(values[ok].max()), (zmin, zmax)
levels = np.flipud(np.array(im, dtype=np.int64))  # the bottom row is row 0
assert np.array_equal(levels == 0, ~ok), "0 must mark exactly the points without a measurement"
assert levels[ok].min() == 1 and levels.max() == 65535
heights = zmin + (levels - 1) * (zmax - zmin) / 65534
step = (zmax - zmin) / 65534
err = np.abs(heights - values)[ok].max()
assert err <= step / 2 + 1e-7, (err, step)
print("PIL read", im.size, "heights within", err, "of the grid")
PY
    ;;
esac
