#include "data/ScanFileReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>
#include <system_error>

#include "data/ValueStream.h"
#include "platform/SystemMemory.h"
#include "text/NumberText.h"

namespace qv {

namespace {

// A grid this large is made only when the file holds enough values to fill
// it; smaller grids are made even for a file cut short, so that the rows it
// does hold end up in the grid.
constexpr std::uint64_t kGridBytesWithoutProof = 64ull << 20;
constexpr size_t kBlockRows = 16;

class FileCloser {
 public:
  explicit FileCloser(std::FILE* f) : f_(f) {}
  ~FileCloser() {
    if (f_) std::fclose(f_);
  }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

 private:
  std::FILE* f_;
};

// A count of the header: Long, so a fraction rounds half to even and
// anything beyond 32 bits is no count.
bool readCount(ValueStream& in, int& count) {
  double v;
  if (in.nextDouble(v) != ValueStream::Status::Ok) return false;
  if (!(std::fabs(v) < 2147483648.5)) return false;
  const std::int64_t n = roundhalfeven(v);
  if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return false;
  count = static_cast<int>(n);
  return true;
}

// Whether a grid of `values` heights may be made for a file of `fileBytes`
// of which `consumed` are read: it must fit in memory, and a large one must be
// backed by a file that can hold `proof` values (one character and one
// separator each): all of them, or for a file that may stop early one row.
bool gridAllowed(std::uint64_t values, std::uint64_t proof, std::uint64_t fileBytes,
                 bool fileSizeKnown, std::uint64_t consumed) {
  const std::uint64_t bytes = values * sizeof(float);
  const std::uint64_t memory = physicalMemoryBytes();
  if (memory > 0 && bytes > memory / 2) return false;
  if (bytes > std::numeric_limits<size_t>::max() / 2) return false;
  if (fileSizeKnown && bytes > kGridBytesWithoutProof) {
    const std::uint64_t left = fileBytes > consumed ? fileBytes - consumed : 0;
    if (proof * 2 - 1 > left) return false;
  }
  return true;
}

// The range of the valid values among n, added to [lo, hi]. Kept out of the
// reading loop: inside it the compiler kept the range in memory, which made
// reading a large file a third slower.
[[gnu::noinline]] void widenRange(const float* values, int n, float& lo, float& hi) {
  float a = lo;
  float b = hi;
  for (int j = 0; j < n; ++j) {
    const float v = values[j];
    if (v <= kInvalidHeight) {
      a = v < a ? v : a;
      b = v > b ? v : b;
    }
  }
  lo = a;
  hi = b;
}

// Where the complete rows of a file end.
struct HeldRows {
  int rows = 0;
  std::uint64_t bytes = 0;  // up to the end of the last row's last value
  // The range of the valid values of those rows.
  float lo = 5000, hi = -5000;
};

// How a read ended, and what it held of the announced rows.
struct Reading {
  enum class End { Complete, CutShort, Bad };
  End end = End::Bad;
  HeldRows held;
  // The complete rows before the last one: a file cut right after a row's
  // last value may have cut that value short, so that row is not kept.
  HeldRows before;
  bool lastEnded = false;
  // The rows the header announces (0 before it is read).
  int announced = 0;
  // The grid's heights do not match its counts: it is to be dropped.
  bool dropGrid = false;

  void rowRead(int rows, const ValueStream& in, float lo, float hi) {
    before = held;
    held = {rows, in.consumed(), lo, hi};
    lastEnded = in.lastEnded();
  }
  // The rows a file cut short keeps.
  const HeldRows& kept() const { return lastEnded ? held : before; }
};

Reading badReading() {
  return {};
}

// A failed read whose grid's heights no longer match its counts: read()
// drops it, once an export beside the read has let it go.
Reading droppedGrid() {
  Reading r;
  r.dropGrid = true;
  return r;
}

// Why a short read of heights ended: the end of the file cuts the rows
// short; anything else makes the file bad.
Reading::End shortEnd(const ValueStream& in) {
  return in.shortBy() == ValueStream::Status::End ? Reading::End::CutShort : Reading::End::Bad;
}

void forgetGrid(HeightGrid& grid) {
  grid.z.clear();
  grid.z.shrink_to_fit();
  grid.gridrows = 0;
  grid.gridsamples = 0;
  grid.gridskip = 0;
}

// Makes the grid for its counts, all heights 0; false when there is no
// memory for it.
bool makeGrid(HeightGrid& grid) {
  const size_t values = static_cast<size_t>(grid.columns()) * static_cast<size_t>(grid.gridrows);
  try {
    grid.z.clear();
    if (grid.z.capacity() < values) {
      // A new block: large pages make its first filling several times cheaper.
      std::vector<float>().swap(grid.z);
      grid.z.reserve(values);
      preferLargePages(grid.z.data(), values * sizeof(float));
    }
    grid.allocate();
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Reads rows first ... gridrows - 1 straight into the made grid, widening
// its zmin and zmax; `r.end` says how the rows ended. Progress is told as a
// share of `r.announced` rows. False when there is no memory for the rows in
// hand.
bool readRows(ValueStream& in, HeightGrid& grid, int first, const RowHooks& hooks, Reading& r) {
  const int rows = grid.gridrows;
  const int cols = grid.columns();
  const auto ucols = static_cast<size_t>(cols);
  std::vector<float> block;
  try {
    // No more rows than the grid has: a single wide row would take the room of 16.
    block.resize(std::min(kBlockRows, static_cast<size_t>(rows - first)) * ucols);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Rows gather in a block that is stored column by column: the grid is
  // column-major, and storing row by row would touch a cache line per height.
  float* const z = grid.z.data();
  int blockFirst = first;  // the block's first row
  auto store = [&](int fullRows, int partColumns) {
    for (size_t j = 0; j < ucols; ++j) {
      float* column = z + j * static_cast<size_t>(rows) + static_cast<size_t>(blockFirst);
      const int n = fullRows + (j < static_cast<size_t>(partColumns) ? 1 : 0);
      for (int k = 0; k < n; ++k) column[k] = block[static_cast<size_t>(k) * ucols + j];
    }
  };
  float lo = grid.zmin;
  float hi = grid.zmax;
  for (int i = first; i < rows; ++i) {
    hooks.beforeRow(i);
    float* const row = block.data() + static_cast<size_t>(i - blockFirst) * ucols;
    const int got = in.nextFloats(row, cols);
    widenRange(row, got, lo, hi);
    grid.zmin = lo;
    grid.zmax = hi;
    if (got < cols) {
      store(i - blockFirst, got);
      r.end = shortEnd(in);
      return true;
    }
    r.rowRead(i + 1, in, lo, hi);
    if (i - blockFirst + 1 == static_cast<int>(kBlockRows) || i + 1 == rows) {
      store(i - blockFirst + 1, 0);
      blockFirst = i + 1;
      if (hooks.arrival) hooks.arrival->stored(blockFirst);
    }
    hooks.reportProgress(static_cast<double>(i + 1) / r.announced);
  }
  r.end = Reading::End::Complete;
  return true;
}

// Heights read from a stream without a known size (a pipe): the header alone
// cannot vouch for the grid, so the first rows gather in pieces as they
// arrive and the grid is made afterwards.
class ArrivingHeights {
 public:
  ArrivingHeights(int rows, int cols) : rows_(rows), cols_(cols) {}

  // Reads rows 0 ... upTo - 1; `r.end` is Complete unless the stream ends
  // early or holds a bad value.
  void read(ValueStream& in, int upTo, float& lo, float& hi, const RowHooks& hooks, Reading& r) {
    const std::uint64_t total =
        static_cast<std::uint64_t>(upTo) * static_cast<std::uint64_t>(cols_);
    for (int i = 0; i < upTo; ++i) {
      hooks.beforeRow(i);
      for (size_t left = static_cast<size_t>(cols_); left > 0;) {
        if (pieces_.empty() || pieces_.back().size() == kPiece) {
          // Large pages: this machine's kind fills fresh small pages at a
          // fraction of the speed of the parser.
          const auto size = static_cast<size_t>(std::min<std::uint64_t>(kPiece, total - count_));
          pieces_.emplace_back();
          pieces_.back().reserve(size);
          preferLargePages(pieces_.back().data(), size * sizeof(float));
        }
        std::vector<float>& piece = pieces_.back();
        const size_t n = std::min(left, kPiece - piece.size());
        const size_t at = piece.size();
        piece.resize(at + n);
        const int got = in.nextFloats(piece.data() + at, static_cast<int>(n));
        widenRange(piece.data() + at, got, lo, hi);
        piece.resize(at + static_cast<size_t>(got));
        count_ += static_cast<std::uint64_t>(got);
        if (static_cast<size_t>(got) < n) {
          r.end = shortEnd(in);
          return;
        }
        left -= n;
      }
      r.rowRead(i + 1, in, lo, hi);
      hooks.reportProgress(static_cast<double>(i + 1) / rows_);
    }
    r.end = Reading::End::Complete;
  }
  std::uint64_t count() const { return count_; }

  // Puts the heights in file order into the column-major grid from row 0 up
  // to its last row (a cut stream's torn row is left out), freeing each
  // piece once it is placed.
  void place(HeightGrid& grid) {
    float* const z = grid.z.data();
    const auto rows = static_cast<size_t>(grid.gridrows);
    size_t row = 0, col = 0;
    for (std::vector<float>& piece : pieces_) {
      for (float v : piece) {
        if (row == rows) break;
        z[col * rows + row] = v;
        if (++col == static_cast<size_t>(cols_)) {
          col = 0;
          ++row;
        }
      }
      std::vector<float>().swap(piece);
    }
  }

 private:
  static constexpr size_t kPiece = size_t{4} << 20;  // heights
  int rows_, cols_;
  std::uint64_t count_ = 0;
  std::vector<std::vector<float>> pieces_;
};

Reading readArriving(ValueStream& in, HeightGrid& grid, int rows, int cols, bool lenient,
                     const RowHooks& hooks) {
  float lo = 5000, hi = -5000;
  Reading r;
  r.announced = rows;
  // The first half of the rows gathers in pieces; once it is there the grid
  // is made and the second half goes straight into it, as from a file. A
  // header announcing more than the stream brings thus costs at most twice
  // what did arrive, and a whole stream half as much again as the grid.
  const int gathered = rows - rows / 2;
  try {
    ArrivingHeights heights(rows, cols);
    heights.read(in, gathered, lo, hi, hooks, r);
    // A stream cut short keeps the rows it brought, as a file does, when
    // its grid is small enough to be made without proof, or when a lenient
    // read has a complete row; a lenient read's grid is then made for the
    // complete rows alone.
    const bool cut = r.end != Reading::End::Complete;
    if (cut && lenient) grid.gridrows = r.held.rows;
    const std::uint64_t bytes =
        static_cast<std::uint64_t>(grid.gridrows) * cols * sizeof(float);
    const bool proven = lenient && r.end == Reading::End::CutShort && r.kept().rows > 0;
    if (cut && bytes > kGridBytesWithoutProof && !proven) return droppedGrid();
    if (!makeGrid(grid)) return droppedGrid();
    heights.place(grid);
  } catch (const std::bad_alloc&) {
    return droppedGrid();
  }
  grid.zmin = lo;
  grid.zmax = hi;
  if (r.end != Reading::End::Complete) return r;
  return readRows(in, grid, gathered, hooks, r) ? r : badReading();
}

// The grid of the file; `lenient`: the file may stop early, so one complete
// row vouches for a large grid.
Reading readGrid(const std::filesystem::path& file, HeightGrid& grid, bool lenient,
                 const RowHooks& hooks) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return badReading();
  FileCloser closer(f);
  ValueStream in(f);

  for (double* v : {&grid.gridysize, &grid.gridxsize, &grid.gridyres, &grid.gridxres})
    if (in.nextDouble(*v) != ValueStream::Status::Ok) return droppedGrid();
  int rows = 0;
  int cols = 0;
  if (!readCount(in, rows)) return droppedGrid();
  grid.gridrows = rows;
  if (!readCount(in, cols)) return droppedGrid();
  grid.gridsamples = cols;
  grid.gridskip = 0;
  if (rows <= 0 || cols <= 0) return droppedGrid();

  std::error_code ec;
  const std::uintmax_t fileBytes = std::filesystem::file_size(file, ec);
  // A file that may stop early has its grid made for no more rows than the
  // rest of it can hold (each value a character and a separator, the last
  // one's separator optional), and for one row at least: what it costs
  // follows what it holds, not what its header announces.
  if (lenient && !ec) {
    const std::uint64_t left = fileBytes > in.consumed() ? fileBytes - in.consumed() : 0;
    const std::uint64_t room = (left + 1) / (2 * static_cast<std::uint64_t>(cols));
    grid.gridrows =
        static_cast<int>(std::clamp<std::uint64_t>(room, 1, static_cast<std::uint64_t>(rows)));
  }
  const std::uint64_t values =
      static_cast<std::uint64_t>(grid.gridrows) * static_cast<std::uint64_t>(cols);
  const std::uint64_t proof = lenient ? static_cast<std::uint64_t>(cols) : values;
  if (!gridAllowed(values, proof, fileBytes, !ec, in.consumed())) return droppedGrid();
  hooks.reportOpened();
  if (ec) return readArriving(in, grid, rows, cols, lenient, hooks);
  if (!makeGrid(grid)) return droppedGrid();
  if (hooks.arrival) hooks.arrival->made(grid.gridrows);
  grid.zmax = -5000;
  grid.zmin = 5000;
  Reading r;
  r.announced = rows;
  if (!readRows(in, grid, 0, hooks, r)) return droppedGrid();
  if (r.end == Reading::End::Complete && grid.gridrows < rows) {
    // The file cannot hold another complete row: what follows the grid's
    // rows is read only to tell a file cut short from a bad one.
    std::vector<float> torn;
    try {
      torn.resize(static_cast<size_t>(cols));
    } catch (const std::bad_alloc&) {
      return droppedGrid();
    }
    // (A file that grew since its size was taken may hold one: its rows up
    // to here are kept.)
    if (in.nextFloats(torn.data(), cols) < cols) r.end = shortEnd(in);
    else r.end = Reading::End::CutShort;
  }
  return r;
}

Reading read(const std::filesystem::path& file, HeightGrid& grid, bool lenient,
             const RowHooks& hooks) {
  const Reading r = readGrid(file, grid, lenient, hooks);
  // An export waiting for the rows learns how the read ended before the grid
  // changes again.
  if (hooks.arrival) hooks.arrival->ended(r.end == Reading::End::Complete);
  // Until a new grid is made, the old heights do not match the counts read.
  if (r.dropGrid) forgetGrid(grid);
  return r;
}

void showReadProblem(Operator& op) {
  op.message({kReadProblemMessage, Buttons::Ok, Icon::Exclamation, 0, {}});
}

}  // namespace

std::string ScanFileRows::heldText() const {
  return "The file holds " + std::to_string(held) + " of " + std::to_string(announced) + " rows";
}

bool readScanFile(const std::filesystem::path& file, HeightGrid& grid, Operator& op,
                  const RowHooks& hooks) {
  if (read(file, grid, false, hooks).end == Reading::End::Complete) return true;
  showReadProblem(op);
  return false;
}

ScanFileRows readCompleteRows(const std::filesystem::path& file, HeightGrid& grid, Operator& op,
                              const RowHooks& hooks) {
  const Reading r = read(file, grid, true, hooks);
  if (r.end == Reading::End::Complete) return {true, grid.gridrows, grid.gridrows, r.held.bytes};
  const HeldRows& kept = r.kept();
  if (r.end == Reading::End::CutShort && kept.rows > 0) {
    // A row the file ends in counts as missing: its last values may be torn.
    // The grid's columns close up to the kept rows, in place.
    const auto from = static_cast<size_t>(grid.gridrows);
    const auto to = static_cast<size_t>(kept.rows);
    for (size_t j = 1; j < static_cast<size_t>(grid.columns()); ++j)
      std::copy_n(grid.z.data() + j * from, to, grid.z.data() + j * to);
    grid.z.resize(to * static_cast<size_t>(grid.columns()));
    grid.gridrows = kept.rows;
    grid.zmin = kept.lo;
    grid.zmax = kept.hi;
    return {true, kept.rows, r.announced, kept.bytes};
  }
  showReadProblem(op);
  return {false, kept.rows, r.announced, kept.bytes};
}

bool addMissingRows(HeightGrid& grid, const ScanFileRows& rows, Operator& op) {
  if (!rows.cutShort() || grid.gridrows != rows.held) return true;
  const auto cols = static_cast<std::uint64_t>(grid.columns());
  const std::uint64_t values = static_cast<std::uint64_t>(rows.announced) * cols;
  const std::uint64_t memory = physicalMemoryBytes();
  std::vector<float> z;
  try {
    if ((memory > 0 && values * sizeof(float) > memory / 2) ||
        values > std::numeric_limits<size_t>::max() / 8)
      throw std::bad_alloc();
    z.reserve(static_cast<size_t>(values));
    preferLargePages(z.data(), static_cast<size_t>(values) * sizeof(float));
  } catch (const std::bad_alloc&) {
    showReadProblem(op);
    return false;
  }
  const auto held = static_cast<size_t>(rows.held);
  const auto missing = static_cast<size_t>(rows.announced - rows.held);
  for (size_t j = 0; j < cols; ++j) {
    const float* column = grid.z.data() + j * held;
    z.insert(z.end(), column, column + held);
    z.insert(z.end(), missing, kNotMeasured);
  }
  grid.z.swap(z);
  grid.gridrows = rows.announced;
  return true;
}

ScanFileRows readScanFileLeniently(const std::filesystem::path& file, HeightGrid& grid,
                                   Operator& op, const RowHooks& hooks) {
  ScanFileRows rows = readCompleteRows(file, grid, op, hooks);
  if (rows.read && !addMissingRows(grid, rows, op)) rows.read = false;
  return rows;
}

}  // namespace qv
