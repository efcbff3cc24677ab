#pragma once

#include "pci/PortAccess.h"

namespace qv::pci {

// inb/outb after ioperm on the region's first ports: needs CAP_SYS_RAWIO, and
// the permission holds for the thread that asked for it only. x86 only.
class IoPortPorts final : public PortAccess {
 public:
  // Nothing, with errno set, when ioperm refuses (or on another processor:
  // ENOSYS).
  static std::unique_ptr<IoPortPorts> open(std::uint64_t start, std::uint64_t count);
  ~IoPortPorts() override;

  int read(std::uint32_t offset, std::uint8_t& value) override;
  int write(std::uint32_t offset, std::uint8_t value) override;
  std::string name() const override;

 private:
  IoPortPorts(std::uint64_t start, std::uint64_t count) : start_(start), count_(count) {}
  std::uint64_t start_;
  std::uint64_t count_;
};

}  // namespace qv::pci
