// The message pack compiler of the build: turns a catalogue source into an ETP pack.
//   vlm_etpc SOURCE DEPLOYMENT_INI OUT
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "core/Etp.h"
#include "core/EtpSource.h"

// Reads the whole file as raw bytes into out. A file that cannot be opened gives false and leaves
// out as it was.
static bool ReadAll(const char* path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

// Exit status is 2 for a wrong argument count, 1 for any read, parse or write failure, and 0 once
// the pack is written. The INI's deployment values go to the parser together with the source text,
// so the source is expanded with them before the pack is built.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: vlm_etpc SOURCE DEPLOYMENT_INI OUT\n");
    return 2;
  }
  std::string source, ini;
  if (!ReadAll(argv[1], source) || !ReadAll(argv[2], ini)) {
    std::fprintf(stderr, "vlm_etpc: cannot read %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  auto parsed = vlm::ParseMessageSource(source, vlm::ParseDeploymentValues(ini));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "vlm_etpc: %s: %s\n", argv[1], parsed.error.c_str());
    return 1;
  }
  auto pack = vlm::BuildEtpPack(parsed.entries);
  std::ofstream out(argv[3], std::ios::binary);
  out.write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
  // A stream whose file could not be opened also fails on write, so this one check covers both
  // opening OUT and writing to it.
  if (!out) {
    std::fprintf(stderr, "vlm_etpc: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
