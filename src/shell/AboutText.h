#pragma once

#include <string>

namespace qv {

class LoadedCardLibrary;
class LoadedProbeLibrary;

// What Help > About tells: the version, and which card and probe libraries
// the application folder gave the program (the simulated machine's or a real
// one's, or none and why).
struct AboutFacts {
  std::string caption;  // "Quorvane v1.0"
  enum class Library { Simulated, Real, Missing };
  Library card = Library::Missing;
  Library probe = Library::Missing;
  bool probeEthernet = false;  // the simulated probe's variant
  std::string cardError;       // why the card library is missing
  std::string probeError;      // why the probe library is missing
  std::string appFolder;
};

AboutFacts aboutFacts(std::string caption, LoadedCardLibrary& card,
                      const LoadedProbeLibrary& probe, std::string appFolder);

// The box's text, its lines joined with "\n".
std::string aboutText(const AboutFacts& facts);

}  // namespace qv
