// Runs every file of a corpus folder (or the files named) through a fuzz target's entry point, so
// the host test build replays the checked-in inputs under the sanitizers.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static int RunFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  return 1;
}

int main(int argc, char** argv) {
  int runs = 0;
  // Always the empty input, then every corpus file.
  LLVMFuzzerTestOneInput(nullptr, 0);
  for (int i = 1; i < argc; ++i) {
    struct stat st;
    if (::stat(argv[i], &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      DIR* d = ::opendir(argv[i]);
      while (auto* e = d ? ::readdir(d) : nullptr) {
        if (e->d_name[0] == '.') continue;
        runs += RunFile(std::string(argv[i]) + "/" + e->d_name);
      }
      if (d) ::closedir(d);
    } else {
      runs += RunFile(argv[i]);
    }
  }
  std::printf("replayed %d inputs\n", runs + 1);
  return 0;
}
