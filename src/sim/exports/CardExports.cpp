// varnekpnp.dll: the card library of the simulated machine.

#include "sim/exports/LibraryAbi.h"
#include "sim/exports/LibraryFolder.h"

extern "C" {
short qvsim_setup(const char* folder);
void qvsim_close(void);
short qvsim_in(short port);
void qvsim_out(short port, short value);
void qvsim_error(char* buffer);
double qvsim_now(void);
void qvsim_pause(double seconds);
void qvsim_virtual_time(void);
long long qvsim_skip_idle_passes(double maxSeconds);
long long qvsim_stray_writes(void);
}

// Passes the folder of the shared object holding this routine, so sim.cfg is read beside the card
// library. A return of 0 means success.
QV_EXPORT short setupPCISERVO(void) {
  return qvsim_setup(qv::sim::libraryFolder(reinterpret_cast<const void*>(&setupPCISERVO)).c_str());
}
QV_EXPORT void closePCISERVO(void) {
  qvsim_close();
}
QV_EXPORT short inportpci(short port) {
  return qvsim_in(port);
}
QV_EXPORT void outportpci(short port, short value) {
  qvsim_out(port, value);
}
// The text is the reason the machine could not be made, and it is empty once a machine exists.
QV_EXPORT void geterrstr(char* buffer) {
  qvsim_error(buffer);
}
QV_EXPORT double quorvane_sim_now(void) {
  return qvsim_now();
}
QV_EXPORT void quorvane_sim_pause(double seconds) {
  qvsim_pause(seconds);
}
// Takes effect only when sim.cfg leaves the time mode on Auto. It also holds for a machine made
// later.
QV_EXPORT void quorvane_sim_virtual_time(void) {
  qvsim_virtual_time();
}
QV_EXPORT long long quorvane_sim_skip_idle_passes(double maxSeconds) {
  return qvsim_skip_idle_passes(maxSeconds);
}
// Counts the writes made while no card was open.
QV_EXPORT long long quorvane_sim_stray_writes(void) {
  return qvsim_stray_writes();
}
