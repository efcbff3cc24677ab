/*
 * Turns a probe status code, or a whole reading, into a short reason in words, using an empty
 * string for "nothing wrong".
 */
#include "probe/ProbeStatus.h"

namespace qv {

std::string probeStatusWords(std::uint8_t status) {
  switch (status) {
    case 1:
      return "too near";
    case 2:
      return "too far";
    case 3:
      return "no return";
    default:
      return "";
  }
}

std::string readingFault(bool readOk, const MeasurementRecord& record, float lensmin,
                         float lensmax) {
  // A failed read wins over everything else, since the record's contents are then not the probe's.
  if (!readOk) return "no answer";
  if (record.status != 0) {
    const std::string words = probeStatusWords(record.status);
    // An unnamed code is shown by number: status 7 gives "status 7".
    return words.empty() ? "status " + std::to_string(record.status) : words;
  }
  // Range checks come after the status, so a non-zero status is reported even when the distance
  // lies outside the lens range.
  if (record.distance < lensmin) return "too near";
  if (record.distance > lensmax) return "too far";
  return "";
}

}  // namespace qv
