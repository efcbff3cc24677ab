#pragma once

#include <string>

#include "probe/ProbeRecords.h"

namespace qv {

// What the jog dialog's probe readout shows for one measurement.
struct ProbeReadout {
  // The read succeeded, the status is 0 and the distance lies within the lens range.
  bool valid = false;
  // The distance in inches "0.000" when valid; else the status code, or "???" when it is 0.
  std::string text;
  // Where the marker goes, millimetres: the middle of the lens range when invalid.
  float distance = 0;
};

// The probe counts in millimetres, the dialog in inches.
double inchesOf(float mm);

ProbeReadout probeReadout(bool readOk, const MeasurementRecord& record, float lensmin,
                          float lensmax);

}  // namespace qv
