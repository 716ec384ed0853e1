/*
 * Gathers this PC's facts on Windows: the DNS host name, the interface table rows and the version
 * the system reports. A source that fails is left at its MachineFacts default, and the fingerprint
 * is still formed from whatever was read.
 */
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <algorithm>
#include <vector>

#include "web/UserAgent.h"

namespace vlm {

MachineFacts CollectMachineFacts() {
  MachineFacts facts;

  wchar_t name[257] = {};
  // The size is counted in characters: room for 256 plus the terminator. On success it holds the
  // length without the terminator, which is capped at 256 again.
  DWORD size = 257;
  if (::GetComputerNameExW(ComputerNameDnsHostname, name, &size)) {
    facts.dnsHostName = std::u16string(reinterpret_cast<const char16_t*>(name), std::min<DWORD>(size, 256));
  }

  ULONG bytes = 0;
  // The first call, made without a buffer, only asks for the size. The table is read only if that
  // size covers at least the header.
  if (::GetIfTable(nullptr, &bytes, FALSE) == ERROR_INSUFFICIENT_BUFFER && bytes >= sizeof(MIB_IFTABLE)) {
    std::vector<uint8_t> buffer(bytes);
    auto* table = reinterpret_cast<MIB_IFTABLE*>(buffer.data());
    if (::GetIfTable(table, &bytes, FALSE) == NO_ERROR) {
      // The count comes from the system; rows past the buffer are not read.
      const size_t fits = (buffer.size() - offsetof(MIB_IFTABLE, table)) / sizeof(MIB_IFROW);
      const size_t rows = std::min<size_t>(table->dwNumEntries, fits);
      for (size_t i = 0; i < rows; ++i) {
        const MIB_IFROW& row = table->table[i];
        InterfaceRow r;
        r.type = row.dwType;
        // The lengths a row reports are clamped to its fixed arrays, so a bad length cannot read
        // past them.
        const size_t addressLength = std::min<size_t>(row.dwPhysAddrLen, sizeof row.bPhysAddr);
        r.physicalAddress.assign(row.bPhysAddr, row.bPhysAddr + addressLength);
        const size_t descriptionLength = std::min<size_t>(row.dwDescrLen, sizeof row.bDescr);
        r.description.assign(row.bDescr, row.bDescr + descriptionLength);
        facts.interfaces.push_back(std::move(r));
      }
    }
  }

  OSVERSIONINFOW version = {};
  version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // If this fails, the NT platform default and version 0.0 remain.
  if (::GetVersionExW(&version)) {
#pragma GCC diagnostic pop
    facts.platformId = version.dwPlatformId;
    facts.major = version.dwMajorVersion;
    facts.minor = version.dwMinorVersion;
  }
  return facts;
}

}  // namespace vlm
