#include "jog/ProbeReadout.h"

#include "probe/ProbeStatus.h"
#include "text/NumberText.h"

namespace qv {

namespace {
constexpr double kMmPerInch = 25.4;
}  // namespace

double inchesOf(float mm) {
  return mm / kMmPerInch;
}

ProbeReadout probeReadout(bool readOk, const MeasurementRecord& record, float lensmin,
                          float lensmax) {
  ProbeReadout r;
  r.valid = readingFault(readOk, record, lensmin, lensmax).empty();
  if (r.valid) {
    r.distance = record.distance;
    r.text = formatNumber(inchesOf(record.distance), patterns::kFixed3);
  } else {
    r.distance = (lensmin + lensmax) / 2;
    r.text = record.status != 0 ? std::to_string(record.status) : "???";
    // The code as the probe gives it, and what it means where the probe names it.
    const std::string words = probeStatusWords(record.status);
    if (!words.empty()) r.text += " (" + words + ")";
  }
  return r;
}

}  // namespace qv
