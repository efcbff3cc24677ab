// varnekpnp.dll for the real card: the routines the program imports, over
// the card that card.cfg beside the library names.

#include "pci/exports/LibraryCard.h"
#include "sim/exports/LibraryAbi.h"
#include "sim/exports/LibraryFolder.h"

#include <algorithm>
#include <cstring>

QV_EXPORT short setupPCISERVO(void) {
  return qv::pci::libraryCard().setup(
      qv::sim::libraryFolder(reinterpret_cast<const void*>(&setupPCISERVO)), qv::pci::sysfsRoot());
}
QV_EXPORT void closePCISERVO(void) {
  qv::pci::libraryCard().close();
}
QV_EXPORT short inportpci(short port) {
  return qv::pci::libraryCard().in(port);
}
QV_EXPORT void outportpci(short port, short value) {
  qv::pci::libraryCard().out(port, value);
}
QV_EXPORT void geterrstr(char* buffer) {
  if (!buffer) return;
  const std::string& e = qv::pci::libraryCard().error();
  const std::size_t n = std::min<std::size_t>(e.size(), 255);
  std::memcpy(buffer, e.data(), n);
  buffer[n] = '\0';
}
