#include "platform/Priority.h"

#include <sched.h>

#include <cerrno>
#include <cstring>

namespace qv {

void SystemPriority::setRealtime(bool on) {
  if (on && !raised_) {
    sched_param old{};
    oldPolicy_ = sched_getscheduler(0);
    if (oldPolicy_ < 0 || sched_getparam(0, &old) != 0) return;
    oldPriority_ = old.sched_priority;
    sched_param rt{};
    rt.sched_priority = sched_get_priority_max(SCHED_FIFO);
    // Not permitted for most users: the scan then runs at normal priority.
    raised_ = sched_setscheduler(0, SCHED_FIFO, &rt) == 0;
  } else if (!on && raised_) {
    sched_param old{};
    old.sched_priority = oldPriority_;
    sched_setscheduler(0, oldPolicy_, &old);
    raised_ = false;
  }
}

std::string SystemPriority::realtimeRefusal() {
  SystemPriority p;
  p.setRealtime(true);
  if (p.raised_) {
    p.setRealtime(false);
    return {};
  }
  const int err = errno;
  // The status line shows the start: what it means comes first.
  return std::string(
             "Real-time priority not permitted: scans and homing run at normal priority, where "
             "other programs can delay a stroke (") +
         std::strerror(err) +
         "). Run as root, or give the program CAP_SYS_NICE (setcap cap_sys_nice+ep) or an "
         "rtprio limit (limits.conf).";
}

}  // namespace qv
