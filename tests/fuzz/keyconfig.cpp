// The readers of the key configuration file, the input lists and the preset files on arbitrary
// bytes: each takes what it can from the tree and never reads outside it. The record read is
// written back as a document, which walks every value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>
#include <string>

#include "config/GameConfig.h"
#include "config/InputLists.h"
#include "config/Presets.h"
#include "config/Xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Repairs and migration may save the key configuration: keep it in a scratch "home", never in
  // the real My Games folder of the machine running the fuzzer.
  static const bool home = [] {
    char tmpl[] = "/tmp/vlmfuzz_keyconfig.XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    return made && ::setenv("VLM_HOST_HOME", made, 1) == 0;
  }();
  (void)home;
  vlm::XmlDocument doc = vlm::XmlParseBuffer(data, size);
  if (!doc) return 0;

  vlm::InputLists lists;
  vlm::ReadInputCommonList(doc.get(), lists);
  vlm::ReadInputIgnoreList(doc.get(), lists);

  vlm::GameConfig config;
  config.inputLists = lists;
  config.keyboardPresets = vlm::ReadPresets(doc.get(), vlm::PresetDevice::Keyboard);
  config.padPresets = vlm::ReadPresets(doc.get(), vlm::PresetDevice::Pad);
  config.mousePresets = vlm::ReadPresets(doc.get(), vlm::PresetDevice::Mouse);
  // Read: a file below version 49 applies the default presets read above.
  if (config.LoadKeyConfigDocument(doc.get())) {
    vlm::XmlDocument written = config.KeyConfigDocument();
    (void)vlm::XmlWriteText(written.get(), u"UTF-8");
  }
  for (size_t i = 0; i < config.keyboardPresets.size() && i < 4; ++i) config.ApplyKeyboardPreset(i);
  return 0;
}
