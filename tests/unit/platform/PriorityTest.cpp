/*
 * Checks SystemPriority's real-time handling. In a death-test child stripped of the rights to use
 * SCHED_FIFO, realtimeRefusal must print its note with the setcap hint and leave the policy at 0
 * (SCHED_OTHER). Where the process may use SCHED_FIFO, the note is empty and setRealtime(false)
 * restores SCHED_OTHER.
 */
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/Priority.h"

namespace qv {
namespace {

// Takes CAP_SYS_NICE and any rtprio limit from this process, as a user
// without rights has it.
void asAUserWithoutRights() {
  // Both the soft and the hard limit are zero, and an unprivileged process cannot raise the hard
  // limit back.
  rlimit none{0, 0};
  setrlimit(RLIMIT_RTPRIO, &none);
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  syscall(SYS_capget, &header, data);
  // CAP_SYS_NICE is below 32, so its bit lies in the first data word. Clearing it from the
  // permitted set as well keeps it from being regained.
  data[0].effective &= ~(1u << CAP_SYS_NICE);
  data[0].permitted &= ~(1u << CAP_SYS_NICE);
  syscall(SYS_capset, &header, data);
}

TEST(SystemPriority, SaysOnceWhyTheScanCannotRunAtRealTimePriority) {
  EXPECT_EXIT(
      {
        asAUserWithoutRights();
        const std::string note = SystemPriority::realtimeRefusal();
        // The attempt changed nothing.
        std::fprintf(stderr, "%s|policy %d\n", note.c_str(), sched_getscheduler(0));
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "Real-time priority not permitted: scans and homing run at normal priority, where other "
      "programs can delay a stroke \\(Operation not permitted\\)\\..*setcap cap_sys_nice\\+ep"
      ".*\\|policy 0");
}

TEST(SystemPriority, WherePermittedNothingIsSaidAndThePolicyIsRestored) {
  SystemPriority probe;
  probe.setRealtime(true);
  const bool permitted = sched_getscheduler(0) == SCHED_FIFO;
  probe.setRealtime(false);
  if (!permitted) GTEST_SKIP() << "this process may not use SCHED_FIFO";
  EXPECT_EQ(SystemPriority::realtimeRefusal(), "");
  EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
}

}  // namespace
}  // namespace qv
