/*
 * Names the two settings files, builds their default contents and recreates a missing one after
 * asking the operator. Recreating scan.cfg asks whether the scanner is ethernet or parallel and
 * takes a port address for a parallel one. It then writes the file through writeOrReport and
 * copies the matching fifo library into place.
 */
#include "config/DefaultFiles.h"

#include "platform/AtomicFile.h"
#include "platform/Operator.h"

namespace qv {

std::string scanCfgPath(const std::filesystem::path& appFolder) {
  return (appFolder / kScanCfg).string();
}

std::string controlCfgPath(const std::filesystem::path& appFolder) {
  return (appFolder / kControlCfg).string();
}

namespace {

// Every item, the last one included, gets a CR LF, so an empty last item ends the text with a
// blank line.
std::string lines(std::initializer_list<const char*> items) {
  std::string s;
  for (const char* l : items) {
    s += l;
    s += "\r\n";
  }
  return s;
}

}  // namespace

bool writeOrReport(Operator& op, const std::filesystem::path& file, const std::string& text) {
  std::string error;
  // On failure the operator sees the error text from replaceFile after "Could not write ".
  if (replaceFile(file, text, error)) return true;
  op.tell("Could not write " + error);
  return false;
}

// A scanport text of "1" marks the ethernet scanner; the text ends with an extra blank line after
// the scanport line.
std::string defaultScanCfg(const std::string& scanportText) {
  return lines({"x Size = 0.3", "y Size = 0.3", "x Resolution = 0.01", "y Resolution = 0.01",
                "Scan speed(Max) = 650", "Scan Hz(Max) = 700", "M1 Scale=20320",
                "M2 Scale=20320", "M3 Scale=-20320", "Scan accel = 20", "Rapid accel = 20",
                "home speed = 100", "M1 Home Backoff=0.1", "M2 Home Backoff=0.1",
                "M3 Home Backoff=-0.1", "home accel = 30", "Rapid speed = 650",
                "Jog speed = 250", "Power Level = 10.5", "M4 Home Backoff=0.1", "M4 Scale=0",
                "Scan Axis 1=X", "Scan Axis 2=Y", "Lens = f = 250", "Lens number = 3",
                "Controller Address = 0", "M1 Backlash Comp = 0", "M2 Backlash Comp = 0",
                "Scan in both directions = True"}) +
         "scanport = " + scanportText + "\r\n\r\n";
}

std::string defaultControlCfg() {
  return lines({"PNP = y", "JOG DEFAULT STEP SIZE=0.1", "JOG CONTINUOUS DEFAULT=Y",
                "Max speed = 600", "Min speed = 0.1", "m0 gains = 150, 15, 600, 15",
                "m1 gains = 150, 15, 600, 15", "m2 gains = 150, 15, 600, 15",
                "m3 gains = 150, 15, 600, 15", ""});
}

void makescancfg(const std::filesystem::path& appFolder, Operator& op) {
  op.tell("Bad or missing scan.cfg file. Recreating...");
  const Answer a = op.message(
      {"Click Yes if you have an ethernet based scanner (small black controller) and No if you "
       "have a parallel port scanner (larger ~6x6x8 white box)",
       Buttons::YesNo});
  // Any answer but Yes counts as a parallel scanner.
  const bool ethernet = a == Answer::Yes;
  std::string port = "1";
  if (!ethernet) {
    // When input gives no value, the port text is left empty.
    port = op.input(
                 "Enter the location of the parallel port in hex eg: &H03F8 - This is only "
                 "important if you are using a separate PCI parallel port card. If the scanner "
                 "is plugged directly into your motherboard, enter 0",
                 "", "")
               .value_or("");
  }
  writeOrReport(op, appFolder / kScanCfg, defaultScanCfg(port));
  // Runs whether or not the write succeeded.
  selectfifolibrary(appFolder, ethernet);
}

void makecontrolcfg(const std::filesystem::path& appFolder, Operator& op) {
  op.tell("Bad or missing control.cfg file. Recreating...");
  // Lower case, as the other files of the program.
  writeOrReport(op, appFolder / "control.cfg", defaultControlCfg());
}

void selectfifolibrary(const std::filesystem::path& appFolder, bool ethernet) {
  namespace fs = std::filesystem;
  const fs::path variant = appFolder / (ethernet ? "fifo.ethernet" : "fifo.parallel");
  const fs::path target = appFolder / "fifo.dll";
  std::error_code ec;
  // With no variant file, the existing fifo.dll stays as it is.
  if (!fs::exists(variant, ec)) return;
  // copy_file without overwrite options fails when the target exists, so the old file is removed
  // first; errors land in ec and are ignored.
  if (fs::exists(target, ec)) fs::remove(target, ec);
  fs::copy_file(variant, target, ec);
}

}  // namespace qv
