/*
 * Holds the simulator's defaults and converts them to and from sim.cfg text. fromText starts from
 * the defaults, and a Reader looks up each key with findsetting: an absent key keeps its default,
 * and only the first error met is recorded. Checks across settings follow, and any error yields no
 * settings. faultsFromText reads just the fault lines against the axes already held. toText writes
 * every setting in key = value form with CR LF line ends, hex values as &H, and choice words from
 * the same tables fromText reads.
 */
#include "sim/MachineSettings.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>

#include "config/SettingsFile.h"
#include "text/Lowercase.h"
#include "text/NumberText.h"

namespace qv::sim {

MachineSettings::MachineSettings() {
  // Counts per inch as the default scan.cfg scales; home switches on the side
  // the default back-offs approach from (axes 0 and 1 from below, Z from above).
  axes[0] = {20320, 0, -2.25, 8, -2, true};
  axes[1] = {20320, 0, -2.25, 12, -2, true};
  axes[2] = {-20320, 0, -3, 1.75, 1.5, false};
  // An axis with 0 counts per inch is exempt from fromText's travel checks.
  axes[3] = {0, 0, 0, 0, 0, true};
  // The lens list shows "F=" and the focal length followed by the short name
  // ("F=250mm"): the name is the focal length's unit.
  probe.lenses = {{1, 50, "mm", 10, 20},
                  {2, 100, "mm", 20, 40},
                  {3, 250, "mm", 40, 80},
                  {4, 500, "mm", 80, 160},
                  {5, 1000, "mm", 160, 320}};
}

namespace {

// Strips only spaces and tabs, from both ends. All-blank text gives an empty string.
std::string trim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// A value that does not start with a number is a mistake in the file, not a 0.
bool looksNumeric(const std::string& text) {
  // Accepts &H or &O with at least one character after the prefix. Otherwise it needs an optional
  // sign, an optional point, then a digit: "-.5" passes, while "abc" and "." fail.
  std::string t = trim(text);
  if (t.size() >= 2 && t[0] == '&' && (t[1] == 'h' || t[1] == 'H' || t[1] == 'o' || t[1] == 'O'))
    return t.size() > 2;
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  if (i < t.size() && t[i] == '.') ++i;
  return i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]));
}

// Each read does nothing once an error is set, so the first error is the one reported. A key that
// is not found leaves its output untouched.
class Reader {
 public:
  Reader(const std::string& text, std::string& error) : text_(text), error_(error) {}

  bool ok() const { return error_.empty(); }

  void number(const std::string& key, double& out) {
    std::string v;
    if (!ok() || !findsetting(text_, key, v)) return;
    if (!looksNumeric(v)) return fail(key, v, "a number");
    const double x = val(v);
    // 1e999 reads as infinity: no time, size or position can be that.
    if (!std::isfinite(x)) return fail(key, v, "a finite number");
    out = x;
  }
  void integer(const std::string& key, int& out) {
    // Starts from the current value, so an absent key keeps it. The bound is checked on the double
    // before rounding: 2147483647.4 passes and rounds to the maximum, while 2147483647.6 fails.
    double d = out;
    number(key, d);
    if (!ok()) return;
    if (!(std::fabs(d) <= std::numeric_limits<int>::max())) {
      std::string v;
      // The key is looked up again only to quote its text in the message.
      findsetting(text_, key, v);
      return fail(key, v, "a whole number from -2147483647 to 2147483647");
    }
    out = static_cast<int>(std::lround(d));
  }
  void flag(const std::string& key, bool& out) {
    std::string v;
    if (!ok() || !findsetting(text_, key, v)) return;
    // Case and surrounding blanks are ignored, so " YES" reads as true.
    const std::string t = lowercase(trim(v));
    if (t == "true" || t == "yes" || t == "1")
      out = true;
    else if (t == "false" || t == "no" || t == "0")
      out = false;
    else
      fail(key, v, "True or False");
  }
  // One of `words`; the index of the word found.
  void choice(const std::string& key, std::span<const char* const> words, int& out) {
    std::string v;
    if (!ok() || !findsetting(text_, key, v)) return;
    const std::string t = lowercase(trim(v));
    int i = 0;
    std::string list;
    for (const char* w : words) {
      if (t == w) {
        // out takes the word's index, which the tables' order makes the enum's value.
        out = i;
        return;
      }
      // Builds the list for the error message as it goes: auto, real, virtual gives "auto, real or
      // virtual".
      list += (i ? (i + 1 == static_cast<int>(words.size()) ? " or " : ", ") : "") + std::string(w);
      ++i;
    }
    fail(key, v, list);
  }
  // Returns whether the key was found, so a caller can tell an absent key from a blank value.
  bool text(const std::string& key, std::string& out) {
    std::string v;
    if (!ok() || !findsetting(text_, key, v)) return false;
    out = trim(v);
    return true;
  }
  void fail(const std::string& key, const std::string& value, const std::string& wanted) {
    // No space follows the equals sign, because the value is expected with its own leading blank;
    // this is why the lens check passes " " + v.
    if (ok()) error_ = "sim.cfg: \"" + key + " =" + value + "\" should be " + wanted;
  }
  void problem(const std::string& what) {
    // Also keeps only the first error.
    if (ok()) error_ = "sim.cfg: " + what;
  }

 private:
  const std::string& text_;
  std::string& error_;
};

// The words of the choices, in the order of their values.
constexpr const char* kTimeWords[] = {"auto", "real", "virtual"};
constexpr const char* kSurfaceWords[] = {"demo", "image", "flat"};
constexpr const char* kSideWords[] = {"below", "above"};
constexpr const char* kProbeClockWords[] = {"own", "servo"};
constexpr const char* kNoiseWords[] = {"reading", "spot"};

// Lens numbers in millimetres: far beyond any lens, well inside a float.
constexpr double kLensLimit = 1e6;
// The chip's position registers hold 32-bit counts.
constexpr double kMostCounts = std::numeric_limits<std::int32_t>::max();
// Time settings: a clock from 0.1 to 100 MHz, busy times up to a second.
constexpr double kLowestClockMHz = 0.1, kHighestClockMHz = 100;
constexpr double kLongestBusyUs = 1e6;

// Whether every position of the axis, as an absolute count and as the
// chip's count from the power-up position, fits the chip's registers.
bool countsFit(const AxisSettings& a, std::initializer_list<double> positions) {
  // 20320 counts per inch allows about 105683 inches each way, counted from 0 and from the start.
  // A product that overflows to infinity fails the negated comparison.
  for (double p : positions)
    if (!(std::fabs(p * a.countsPerInch) <= kMostCounts &&
          std::fabs((p - a.start) * a.countsPerInch) <= kMostCounts))
      return false;
  return true;
}

// The fault lines, and whether their axes and positions fit `axes`.
void readFaults(Reader& r, const std::array<AxisSettings, 4>& axes, FaultSettings& f) {
  // Axis numbers are range-checked before either of them indexes axes.
  r.flag("Fault power off", f.powerOff);
  r.integer("Fault stuck busy axis", f.stuckBusyAxis);
  r.integer("Fault obstacle axis", f.obstacleAxis);
  r.number("Fault obstacle at", f.obstaclePosition);
  r.flag("Fault emergency stop", f.emergencyStop);
  r.flag("Fault probe silent", f.probeSilent);
  r.integer("Fault probe lost after", f.probeLostAfter);
  if (r.ok() && (f.stuckBusyAxis < -1 || f.stuckBusyAxis > 3 || f.obstacleAxis < -1 ||
                 f.obstacleAxis > 3))
    r.problem("fault axes must be -1 (none) or 0 to 3");
  // Runs only once the axis check has passed, so the index is 0 to 3.
  if (r.ok() && f.obstacleAxis >= 0 && !countsFit(axes[f.obstacleAxis], {f.obstaclePosition}))
    r.problem("Fault obstacle at must lie within 2147483647 counts of 0 and of the start");
  if (r.ok() && f.probeLostAfter < -1)
    r.problem("Fault probe lost after must be -1 (never) or a count of bursts");
}

}  // namespace

std::optional<MachineSettings> MachineSettings::fromText(const std::string& text,
                                                         const std::filesystem::path& folder,
                                                         std::string& error) {
  // error is cleared first because the Reader treats any text in it as an earlier failure.
  error.clear();
  MachineSettings s;
  Reader r(text, error);
  r.integer("Card address", s.cardAddress);
  r.number("Clock MHz", s.clockMHz);
  r.number("Busy us", s.busyMicroseconds);
  r.number("Reset us", s.resetMicroseconds);
  r.number("Port access us", s.portAccessMicroseconds);
  r.integer("Reset status", s.resetStatus);
  r.integer("Dead port value", s.deadPortValue);
  // Each choice goes through an int holding the current enum value, so an absent key keeps the
  // default.
  int time = static_cast<int>(s.time);
  r.choice("Time", kTimeWords, time);
  s.time = static_cast<TimeMode>(time);
  r.number("Start time of day", s.startTimeOfDay);
  r.number("Servo lag samples", s.servoLagSamples);
  r.integer("Index counts", s.indexCounts);
  for (int n = 0; n < 4; ++n) {
    const std::string a = "Axis " + std::to_string(n) + " ";
    AxisSettings& x = s.axes[n];
    r.number(a + "counts per inch", x.countsPerInch);
    r.number(a + "start", x.start);
    r.number(a + "min", x.minTravel);
    r.number(a + "max", x.maxTravel);
    r.number(a + "home", x.homeSwitch);
    int side = x.homeOpensBelow ? 0 : 1;
    r.choice(a + "home opens", kSideWords, side);
    x.homeOpensBelow = side == 0;
    // Axes with 0 counts per inch skip these checks.
    if (r.ok() && x.countsPerInch != 0 && !(x.minTravel < x.maxTravel))
      r.problem("axis " + std::to_string(n) + ": min must be below max");
    if (r.ok() && x.countsPerInch != 0 && (x.start < x.minTravel || x.start > x.maxTravel))
      r.problem("axis " + std::to_string(n) + ": start must lie between min and max");
    // start is included both as a position and as the zero of the chip's count.
    if (r.ok() && x.countsPerInch != 0 &&
        !countsFit(x, {x.start, x.minTravel, x.maxTravel, x.homeSwitch}))
      r.problem("axis " + std::to_string(n) +
                ": start, min, max and home must lie within 2147483647 counts of 0 and of the "
                "start (the chip's 32-bit registers)");
  }
  r.number("Probe standoff mm", s.probe.standoffMm);
  r.number("Probe noise mm", s.probe.noiseMm);
  // The seed is read as a signed int and cast back, so a negative value wraps to a large unsigned
  // one.
  int seed = static_cast<int>(s.probe.seed);
  r.integer("Probe seed", seed);
  s.probe.seed = static_cast<unsigned>(seed);
  int clock = s.probe.servoClock ? 1 : 0;
  r.choice("Probe clock", kProbeClockWords, clock);
  s.probe.servoClock = clock == 1;
  int noise = s.probe.noiseBySpot ? 1 : 0;
  r.choice("Probe noise from", kNoiseWords, noise);
  s.probe.noiseBySpot = noise == 1;
  r.integer("Probe lens", s.probe.activeLens);
  r.integer("Parallel port", s.probe.parallelPort);
  // Lens lines replace the whole default table: "Lens n = focal, min, max, name".
  std::vector<LensSettings> lenses;
  // Only Lens 0 to Lens 15 are looked at. Gaps are skipped, and the loop stops at the first error.
  for (int n = 0; n < 16 && r.ok(); ++n) {
    const std::string key = "Lens " + std::to_string(n);
    std::string v;
    if (!r.text(key, v)) continue;
    LensSettings l;
    l.index = n;
    std::string parts[4];
    std::size_t at = 0;
    // Splits at the first three commas, so the name is everything after the third and may hold
    // commas: "250, 40, 80, F, x" names the lens "F, x". With fewer commas, a part stays empty and
    // fails looksNumeric.
    for (int i = 0; i < 3; ++i) {
      const auto comma = v.find(',', at);
      if (comma == std::string::npos) break;
      parts[i] = v.substr(at, comma - at);
      at = comma + 1;
    }
    parts[3] = trim(at < v.size() ? v.substr(at) : "");
    if (!looksNumeric(parts[0]) || !looksNumeric(parts[1]) || !looksNumeric(parts[2]) ||
        parts[3].empty()) {
      r.fail(key, " " + v, "focal, min mm, max mm, name");
      break;
    }
    // Values are checked against the limit before narrowing to int and float.
    const double focal = val(parts[0]), minMm = val(parts[1]), maxMm = val(parts[2]);
    if (!(std::fabs(focal) <= kLensLimit && std::fabs(minMm) <= kLensLimit &&
          std::fabs(maxMm) <= kLensLimit)) {
      r.problem(key + ": focal length and range must lie within " + shortestNumber(kLensLimit));
      break;
    }
    // The focal length is rounded to a whole number. Min and max are compared after narrowing to
    // float, so they must differ as floats.
    l.focal = static_cast<int>(std::lround(focal));
    l.minMm = static_cast<float>(minMm);
    l.maxMm = static_cast<float>(maxMm);
    l.name = parts[3].substr(0, 31);
    // A bad range sets the error but the lens is still pushed; the error stops the loop and makes
    // fromText return nothing.
    if (!(l.minMm < l.maxMm)) r.problem(key + ": min must be below max");
    lenses.push_back(l);
  }
  if (!lenses.empty()) s.probe.lenses = lenses;
  int kind = static_cast<int>(s.surface.kind);
  r.choice("Surface", kSurfaceWords, kind);
  s.surface.kind = static_cast<SurfaceKind>(kind);
  std::string image;
  // A blank Surface image line keeps the default. A relative path is taken from the folder passed
  // in.
  if (r.text("Surface image", image) && !image.empty()) {
    s.surface.image = image;
    if (s.surface.image.is_relative()) s.surface.image = folder / s.surface.image;
  }
  r.number("Surface x", s.surface.x);
  r.number("Surface y", s.surface.y);
  r.number("Surface width", s.surface.width);
  r.number("Surface length", s.surface.length);
  r.number("Surface low", s.surface.low);
  r.number("Surface high", s.surface.high);
  // Faults are read after the axes, so the obstacle position is checked against the axes just
  // read.
  readFaults(r, s.axes, s.faults);

  // Checks that span settings run after all reads, each only while no error is set yet.
  if (r.ok() && s.resetStatus != 0x84 && s.resetStatus != 0xC4)
    r.problem("Reset status must be &H84 or &HC4");
  if (r.ok() && !(s.clockMHz >= kLowestClockMHz && s.clockMHz <= kHighestClockMHz))
    r.problem("Clock MHz must be 0.1 to 100");
  if (r.ok() && !(s.busyMicroseconds >= 0 && s.busyMicroseconds <= kLongestBusyUs &&
                  s.resetMicroseconds >= 0 && s.resetMicroseconds <= kLongestBusyUs))
    r.problem("Busy us and Reset us must be 0 to 1000000");
  // In virtual time only port accesses move the clock: an access that takes
  // no tick would leave a ready wait polling for ever.
  if (r.ok() && !(std::llround(s.portAccessMicroseconds * s.clockMHz) >= 1 &&
                  s.portAccessMicroseconds <= kLongestBusyUs))
    r.problem("Port access us must be at least one chip clock (1 / Clock MHz) and at most "
              "1000000");
  if (r.ok() && s.servoLagSamples < 1) r.problem("Servo lag samples must be 1 or more");
  if (r.ok() && (s.deadPortValue < 0 || s.deadPortValue > 255))
    r.problem("Dead port value must be 0 to 255");
  if (r.ok() && (s.surface.width <= 0 || s.surface.length <= 0))
    r.problem("Surface width and length must be above 0");
  if (r.ok() && s.surface.kind == SurfaceKind::Image && s.surface.image.empty())
    r.problem("Surface = image needs a \"Surface image\" file");
  // Any error, from a read or a check, returns no settings, with the message in error.
  if (!r.ok()) return std::nullopt;
  return s;
}

// Starts from FaultSettings' defaults rather than the current faults, so a fault line left out
// returns to its default. The obstacle is checked against this object's axes.
std::optional<FaultSettings> MachineSettings::faultsFromText(const std::string& text,
                                                             std::string& error) const {
  error.clear();
  FaultSettings f;
  Reader r(text, error);
  readFaults(r, axes, f);
  if (!r.ok()) return std::nullopt;
  return f;
}

// Each line ends in CR LF. Whole-number settings such as the seed and fault axes go through num as
// doubles.
std::string MachineSettings::toText() const {
  std::string t;
  auto line = [&t](const std::string& s) { t += s + "\r\n"; };
  auto num = [&](const std::string& key, double v) { line(key + " = " + shortestNumber(v)); };
  auto hex = [&](const std::string& key, int v) {
    char b[16];
    // Writes the value as unsigned upper-case hex, so 0x300 becomes &H300.
    std::snprintf(b, sizeof b, "&H%X", static_cast<unsigned>(v));
    line(key + " = " + b);
  };
  auto flag = [&](const std::string& key, bool v) { line(key + " = " + (v ? "True" : "False")); };
  line("' The simulated machine behind varnekpnp.dll and fifo.dll. See README.md.");
  line("' The card");
  hex("Card address", cardAddress);
  num("Clock MHz", clockMHz);
  num("Busy us", busyMicroseconds);
  num("Reset us", resetMicroseconds);
  num("Port access us", portAccessMicroseconds);
  hex("Reset status", resetStatus);
  hex("Dead port value", deadPortValue);
  // Choice words come from the tables fromText reads, indexed by the enum value.
  line(std::string("Time = ") + kTimeWords[static_cast<int>(time)]);
  num("Start time of day", startTimeOfDay);
  line("' The motors (positions in each axis's inches, as counts / counts per inch)");
  num("Servo lag samples", servoLagSamples);
  num("Index counts", indexCounts);
  for (int n = 0; n < 4; ++n) {
    const std::string a = "Axis " + std::to_string(n) + " ";
    num(a + "counts per inch", axes[n].countsPerInch);
    num(a + "start", axes[n].start);
    num(a + "min", axes[n].minTravel);
    num(a + "max", axes[n].maxTravel);
    num(a + "home", axes[n].homeSwitch);
    line(a + "home opens = " + kSideWords[axes[n].homeOpensBelow ? 0 : 1]);
  }
  line("' The probe");
  num("Probe standoff mm", probe.standoffMm);
  num("Probe noise mm", probe.noiseMm);
  num("Probe seed", probe.seed);
  line(std::string("Probe clock = ") + kProbeClockWords[probe.servoClock ? 1 : 0]);
  line(std::string("Probe noise from = ") + kNoiseWords[probe.noiseBySpot ? 1 : 0]);
  num("Probe lens", probe.activeLens);
  hex("Parallel port", probe.parallelPort);
  // Each lens is written as Lens n = focal, min, max, name, the form fromText splits at its
  // commas.
  for (const auto& l : probe.lenses)
    line("Lens " + std::to_string(l.index) + " = " + std::to_string(l.focal) + ", " +
         shortestNumber(l.minMm) + ", " + shortestNumber(l.maxMm) + ", " + l.name);
  line("' The surface (world inches)");
  line(std::string("Surface = ") + kSurfaceWords[static_cast<int>(surface.kind)]);
  // The image path is written even when the surface is not an image.
  line("Surface image = " + surface.image.string());
  num("Surface x", surface.x);
  num("Surface y", surface.y);
  num("Surface width", surface.width);
  num("Surface length", surface.length);
  num("Surface low", surface.low);
  num("Surface high", surface.high);
  line("' Faults");
  flag("Fault power off", faults.powerOff);
  num("Fault stuck busy axis", faults.stuckBusyAxis);
  num("Fault obstacle axis", faults.obstacleAxis);
  num("Fault obstacle at", faults.obstaclePosition);
  flag("Fault emergency stop", faults.emergencyStop);
  flag("Fault probe silent", faults.probeSilent);
  num("Fault probe lost after", faults.probeLostAfter);
  return t;
}

}  // namespace qv::sim
