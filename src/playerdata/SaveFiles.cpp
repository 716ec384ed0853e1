/*
 * Holds the save file port in use: a port set here replaces the platform default until
 * SetSaveFilePort(nullptr) restores it.
 */
#include "playerdata/SaveFiles.h"

namespace vlm {
namespace {
SaveFilePort* current = nullptr;
}  // namespace

SaveFilePort& CurrentSaveFilePort() { return current ? *current : DefaultSaveFilePort(); }

SaveFilePort* SetSaveFilePort(SaveFilePort* port) {
  SaveFilePort* old = current;
  current = port;
  return old;
}

}  // namespace vlm
