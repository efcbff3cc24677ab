#pragma once

// The C routines of the two hardware libraries, as the program imports them.
// A library for real hardware exports the same names with these types.

#include <cstdint>

#include "probe/ProbeRecords.h"

// How the simulated machine's libraries export their routines.
#define QV_EXPORT extern "C" __attribute__((visibility("default")))

extern "C" {

// varnekpnp.dll
short setupPCISERVO(void);
void closePCISERVO(void);
short inportpci(short port);
void outportpci(short port, short value);
void geterrstr(char* buffer /* 256 characters */);
// Only the simulated machine's card library: its time, in machine seconds,
// and a pause in it; and the request to run in virtual time.
double quorvane_sim_now(void);
void quorvane_sim_pause(double seconds);
void quorvane_sim_virtual_time(void);
long long quorvane_sim_skip_idle_passes(double maxSeconds);
// Only the simulated card library: how many port writes it has dropped
// because no card was open (a real card would have received them).
long long quorvane_sim_stray_writes(void);

// fifo.dll (a copy of fifo.ethernet or fifo.parallel)
std::int32_t FifoDetect(void);
std::int16_t FifoInit(std::int32_t connection);
std::int16_t FifoInitEx(std::int32_t address);
std::int16_t FifoSetPower(std::int16_t channel, std::int16_t level);
std::int16_t FifoSetFrequency(std::int32_t hz);
std::int16_t FifoSetActiveLensIndex(std::uint8_t lens);
std::uint8_t FifoGetLensCount(void);
std::int16_t FifoGetLens(std::uint8_t lens, qv::LensRecord* record);
std::int16_t FifoReadMeasurement(qv::MeasurementRecord* record);
std::int16_t FifoBeginReadMeasurements(std::int32_t count, std::int32_t a, std::int32_t b,
                                       std::int32_t periodMicroseconds, std::int32_t c,
                                       std::int32_t d);
std::int16_t FifoGetMeasurements(qv::MeasurementRecord* first, std::int32_t count);
std::int16_t FifoTerminate(void);
}
