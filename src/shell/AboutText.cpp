/*
 * Gathers which card and probe libraries were loaded, and in which form, into AboutFacts, then
 * turns those facts into the About box's text. The facts are taken once from the loaded libraries;
 * the text is built from the facts alone, so it can be produced without any library present.
 */
#include "shell/AboutText.h"

#include "probe/LoadedProbeLibrary.h"
#include "servo/LoadedCardLibrary.h"

namespace qv {

AboutFacts aboutFacts(std::string caption, LoadedCardLibrary& card,
                      const LoadedProbeLibrary& probe, std::string appFolder) {
  using Library = AboutFacts::Library;
  AboutFacts f;
  f.caption = std::move(caption);
  // Not loaded always counts as Missing; a loaded library is Simulated or Real by its own report.
  f.card = !card.loaded() ? Library::Missing : card.simulated() ? Library::Simulated : Library::Real;
  // An error text is kept only for a missing library; for a loaded one it stays empty and the line
  // shows none.
  if (f.card == Library::Missing) f.cardError = card.geterrstr();
  f.probe =
      !probe.loaded() ? Library::Missing : probe.simulated() ? Library::Simulated : Library::Real;
  // Recorded whatever the probe library is; the text uses it only for a simulated probe.
  f.probeEthernet = probe.simulatedEthernet();
  if (f.probe == Library::Missing) f.probeError = probe.loadError();
  f.appFolder = std::move(appFolder);
  return f;
}

std::string aboutText(const AboutFacts& f) {
  using Library = AboutFacts::Library;
  const auto line = [](const std::string& name, Library kind, const std::string& simulated,
                       const std::string& error) {
    std::string s = name + ": ";
    switch (kind) {
      case Library::Simulated:
        return s + simulated;
      case Library::Real:
        return s + "a real device's library";
      case Library::Missing:
        break;
    }
    // Missing ends the line "not loaded", with the reason in parentheses when there is one: "...:
    // not loaded (reason)".
    return s + "not loaded" + (error.empty() ? "" : " (" + error + ")");
  };
  // The caption, a one-line description and a blank line, then one line each for the card and the
  // probe library, a blank line and the application folder.
  return f.caption + "\n" + "Turns a CNC machine with a laser probe into a surface scanner.\n\n" +
         line(std::string("Card library ") + LoadedCardLibrary::kFileName, f.card,
              "the simulated machine", f.cardError) +
         "\n" +
         line(std::string("Probe library ") + LoadedProbeLibrary::kFileName, f.probe,
              std::string("the simulated probe (") + (f.probeEthernet ? "ethernet" : "parallel") +
                  " variant)",
              f.probeError) +
         "\n\nApplication folder: " + f.appFolder;
}

}  // namespace qv
