// The readers of scan.cfg and control.cfg, and the number rule every setting
// is read with, on arbitrary text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "FuzzFolder.h"
#include "config/ControlSettings.h"
#include "config/ScanSettings.h"
#include "platform/SilentOperator.h"
#include "servo/AxisTable.h"
#include "text/NumberText.h"

namespace {

std::filesystem::path folder() {
  return fuzzFolder("/tmp", "settings");
}

void put(const std::string& name, std::string_view text) {
  std::ofstream out(folder() / name, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)qv::roundhalfeven(qv::val(text));
  // The same bytes go into both files, so each loader reads text shaped for the other as well as
  // its own.
  put("scan.cfg", text);
  put("control.cfg", text);
  qv::SilentOperator op;
  qv::AxisTable axes;
  qv::ControlSettings control;
  // Neither loader's outcome is checked. A run fails only if reading stops the process.
  qv::loadcontrolsettings(folder(), op, axes, control);
  qv::ScanSettings settings;
  (void)qv::loadscansettings(folder(), op, settings);
  return 0;
}
