/*
 * Reads the needed-library names out of an ELF image held in memory, without loading it. It checks
 * the header, collects the load and dynamic segments from the program headers, and walks the
 * dynamic entries for name offsets and the string table's address. That address is mapped to a
 * file offset through a load segment, and each name is read there up to its zero byte. Any bound
 * or shape that does not hold gives an empty list.
 */
#include "platform/NeededLibraries.h"

#include <elf.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

namespace qv {

namespace {

// A T at `offset`, when the bytes hold one there.
template <typename T>
std::optional<T> at(std::string_view bytes, std::uint64_t offset) {
  // Tested without forming offset + sizeof(T), which could wrap for a huge offset taken from the
  // file.
  if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return std::nullopt;
  // Copied rather than cast, as the bytes need not be aligned for T.
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

}  // namespace

std::vector<std::string> neededLibraries(std::string_view elf) {
  const auto header = at<Elf64_Ehdr>(elf, 0);
  if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
      header->e_ident[EI_CLASS] != ELFCLASS64 ||
      header->e_ident[EI_DATA] != (std::endian::native == std::endian::little ? ELFDATA2LSB
                                                                              : ELFDATA2MSB) ||
      header->e_phentsize != sizeof(Elf64_Phdr))
    return {};
  std::vector<Elf64_Phdr> loads;
  std::optional<Elf64_Phdr> dynamic;
  for (std::uint64_t k = 0; k < header->e_phnum; ++k) {
    const auto ph = at<Elf64_Phdr>(elf, header->e_phoff + k * sizeof(Elf64_Phdr));
    if (!ph) return {};
    if (ph->p_type == PT_LOAD) loads.push_back(*ph);
    if (ph->p_type == PT_DYNAMIC) dynamic = *ph;
  }
  if (!dynamic) return {};
  // The string table is named by its address once loaded: its place in the file is that
  // address within the segment that loads it.
  std::optional<std::uint64_t> strtab;
  std::vector<std::uint64_t> needed;
  // Entries are read only within the segment's bytes in the file, and a DT_NULL ends the list
  // sooner.
  for (std::uint64_t k = 0; k < dynamic->p_filesz / sizeof(Elf64_Dyn); ++k) {
    const auto d = at<Elf64_Dyn>(elf, dynamic->p_offset + k * sizeof(Elf64_Dyn));
    if (!d || d->d_tag == DT_NULL) break;
    if (d->d_tag == DT_NEEDED) needed.push_back(d->d_un.d_val);
    if (d->d_tag == DT_STRTAB) strtab = d->d_un.d_ptr;
  }
  if (!strtab) return {};
  std::optional<std::uint64_t> table;
  for (const Elf64_Phdr& load : loads)
    if (*strtab >= load.p_vaddr && *strtab - load.p_vaddr < load.p_filesz)
      table = load.p_offset + (*strtab - load.p_vaddr);
  if (!table) return {};
  std::vector<std::string> names;
  for (std::uint64_t name : needed) {
    // Each needed value is an offset into the string table. One that falls past the image, or a
    // name with no zero byte after it, empties the whole list.
    if (*table > elf.size() || name >= elf.size() - *table) return {};
    const std::string_view rest = elf.substr(*table + name);
    const size_t end = rest.find('\0');
    if (end == std::string_view::npos) return {};
    names.emplace_back(rest.substr(0, end));
  }
  return names;
}

}  // namespace qv
