#include "jog/ProbeReadout.h"

#include "text/NumberText.h"

namespace qv {

ProbeReadout probeReadout(bool readOk, const MeasurementRecord& record, float lensmin,
                          float lensmax) {
  ProbeReadout r;
  r.valid = readOk && record.status == 0 && !(record.distance < lensmin) &&
            !(record.distance > lensmax);
  if (r.valid) {
    r.distance = record.distance;
    r.text = formatNumber(static_cast<double>(record.distance) / 25.4, patterns::kFixed3);
  } else {
    r.distance = (lensmin + lensmax) / 2;
    r.text = record.status != 0 ? std::to_string(record.status) : "???";
  }
  return r;
}

}  // namespace qv
