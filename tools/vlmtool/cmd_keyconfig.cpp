// keyconfig new-keys: a key configuration file with the defaults of given preset files.
#include <cstdio>
#include <string>

#include "Command.h"
#include "config/GameConfig.h"
#include "config/Presets.h"
#include "config/Scramble.h"
#include "config/Xml.h"

namespace vlmtool {

// OUT gets the launcher-wide key configuration file with the defaults, byte for byte as the
// launcher writes it to save/Conf/ (UTF-8, scrambled; the stored name is
// `vlmtool name KeyConfigFile.xml`). --presets DIR names the folder of the installed (scrambled)
// preset files, normally <installation>/boot/bin. The input lists come from the program's
// resources (VLM_RESOURCE_DIR on the host).
int ConfigNewKeys(const Args& args) {
  auto o = ParseOptions(args);
  if (o.positional.size() != 1 || !o.Has("--presets")) return Usage("keyconfig");
  vlm::GameConfig config;
  if (!config.LoadInputCommonList(config.inputCommonListResource) ||
      !config.LoadInputIgnoreList(config.inputIgnoreListResource))
    std::fprintf(stderr, "vlmtool: input lists 165/166 not found; shared actions are not filled\n");

  const std::string dir = o.Get("--presets") + "/";
  auto load = [&](vlm::PresetDevice device, std::vector<vlm::InputPreset>& list) {
    const std::string path = dir + vlm::ScrambleFileName(vlm::PresetFileName(device));
    vlm::XmlDocument doc = vlm::XmlLoadFile(path, vlm::XmlScramble::Fixed);
    list = vlm::ReadPresets(doc.get(), device);
    return !list.empty();
  };
  if (!load(vlm::PresetDevice::Keyboard, config.keyboardPresets) || !load(vlm::PresetDevice::Pad, config.padPresets) ||
      !load(vlm::PresetDevice::Mouse, config.mousePresets))
    return Fail("no presets in " + dir + " (the installed, scrambled preset files)");

  config.SetKeyConfigDefaults();
  std::string bytes = vlm::XmlWriteUtf8(config.KeyConfigDocument().get(), u"UTF-8");
  vlm::ScrambleBytes(bytes.data(), bytes.data(), bytes.size());
  if (!WriteFileBytes(o.positional[0], bytes)) return Fail("cannot write " + o.positional[0]);
  return 0;
}

namespace {

int KeyConfig(const Args& args) {
  if (args.empty()) return Usage("keyconfig");
  const Args rest(args.begin() + 1, args.end());
  if (args[0] == "new-keys") return ConfigNewKeys(rest);
  return Usage("keyconfig");
}

Registration regKeyConfig("keyconfig", "keyconfig new-keys --presets DIR OUT", &KeyConfig);

}  // namespace
}  // namespace vlmtool
