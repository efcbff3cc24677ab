#pragma once

#include <cstdint>
#include <string>

#include "probe/ProbeRecords.h"

namespace qv {

// A probe status code in words, as the probe controller's codes mean: 1 too
// near (closer than the lens range), 2 too far, 3 no return (nothing
// reflected the laser). Empty for 0 and for a code the probe does not name.
std::string probeStatusWords(std::uint8_t status);

// Why a reading cannot be used, in words ("too far", "no answer", "status 7");
// empty when it is valid: read, status 0 and within the lens range.
std::string readingFault(bool readOk, const MeasurementRecord& record, float lensmin,
                         float lensmax);

}  // namespace qv
