#pragma once
// The two file operations of the save data that the general file port does not offer: reading
// the head of a file through a handle opened for reading and writing (so a read-only or locked
// save fails like in the game), and a removal that tells "not there" from "could not remove".
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vlm {

class SaveFilePort {
 public:
  enum class Removal { Removed, Missing, Failed };
  virtual ~SaveFilePort() = default;
  // Opens an existing file for reading and writing and reads at most maxBytes from its start.
  // Nothing when the file cannot be opened that way.
  virtual std::optional<std::vector<uint8_t>> ReadHeadForUpdate(const std::string& path, size_t maxBytes) = 0;
  virtual Removal Remove(const std::string& path) = 0;
};

SaveFilePort& DefaultSaveFilePort();  // the platform's own (SaveFiles_win.cpp / SaveFiles_host.cpp)
SaveFilePort& CurrentSaveFilePort();
SaveFilePort* SetSaveFilePort(SaveFilePort* port);  // nullptr: the default again; returns the previous

}  // namespace vlm
