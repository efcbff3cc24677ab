#!/usr/bin/env bash
# Hands the exports of a realistic grid to a program that did not write them:
#   check_reader.sh QUORVANE_CLI READER
# READER: admesh (STL), ezdxf (DXF), pil (BMP), identify (BMP), numpy (table).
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
"$cli" export grid.dat grid.stl grid.dxf grid.bmp grid.doc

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
esac
