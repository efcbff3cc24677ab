#pragma once

#include "pci/PortAccess.h"

namespace qv::pci {

// An I/O region's resourceN file: the kernel turns a one-byte pread or pwrite
// at an offset into inb or outb at the region's start plus that offset.
class ResourceFilePorts final : public PortAccess {
 public:
  // Nothing, with errno set, when the file cannot be opened for `write`
  // (reading and writing) or for reading only.
  static std::unique_ptr<ResourceFilePorts> open(const std::filesystem::path& file, bool write);
  ~ResourceFilePorts() override;

  int read(std::uint32_t offset, std::uint8_t& value) override;
  int write(std::uint32_t offset, std::uint8_t value) override;
  std::string name() const override { return "resource file " + file_.string(); }

 private:
  ResourceFilePorts(int fd, std::filesystem::path file) : fd_(fd), file_(std::move(file)) {}
  int fd_;
  std::filesystem::path file_;
};

}  // namespace qv::pci
