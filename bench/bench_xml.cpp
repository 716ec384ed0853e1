// Our XML reader and writer against pugixml on the same UTF-8 bytes: an environment option file
// and a document of about 4,000 param elements (the size of a written key configuration file).
// Our read includes the UTF-8 -> ANSI code page step that the launcher always takes.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>
#include <sstream>
#include <string>

#include "config/GameConfig.h"
#include "config/Xml.h"

namespace {

std::string EnvironmentFile() {
  vlm::GameConfig config;
  config.SetEnvironmentDefaults();
  return vlm::XmlWriteUtf8(config.EnvironmentOptionDocument().get(), u"UTF-8");
}

// 113 actions x 9 slots, plus mouse, window and pad settings, in a few sections; with
// japanese=true every 50th value is Japanese text, so the code page conversion runs.
std::string KeyConfigFile(bool japanese) {
  auto doc = vlm::XmlCreateDocument();
  vlm::XmlNode* root = vlm::XmlAppendElement(doc.get(), "Valmora");
  int n = 0;
  for (const char* section : {"Keyboard", "Pad", "Mouse", "Window"}) {
    vlm::XmlNode* s = vlm::XmlAppendElement(root, section);
    for (int action = 0; action < 113; ++action) {
      for (int slot = 0; slot < 9; ++slot, ++n) {
        const std::string name = "Action" + std::to_string(action) + "_Slot" + std::to_string(slot);
        std::string value = "KEY_" + std::to_string((action * 9 + slot) % 256);
        if (japanese && n % 50 == 0) value = "\x83\x4c\x81\x5b";  // "キー" in the ANSI code page
        vlm::XmlSetParam(vlm::XmlAppendElement(s, "param"), name, value);
      }
    }
  }
  return vlm::XmlWriteUtf8(doc.get(), u"UTF-8");
}

const std::string& Input(int which) {
  static const std::string env = EnvironmentFile();
  static const std::string keys = KeyConfigFile(false);
  static const std::string keysJa = KeyConfigFile(true);
  return which == 0 ? env : which == 1 ? keys : keysJa;
}

void Label(benchmark::State& state) {
  const std::string& in = Input(static_cast<int>(state.range(0)));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
  static const char* names[] = {"env", "keyconfig", "keyconfig-ja"};
  state.SetLabel(names[state.range(0)]);
}

void OursRead(benchmark::State& state) {
  const std::string& in = Input(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    vlm::XmlDocument doc = vlm::XmlParseBuffer(in.data(), in.size());
    benchmark::DoNotOptimize(doc.get());
  }
  Label(state);
}

void PugiRead(benchmark::State& state) {
  const std::string& in = Input(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    pugi::xml_document doc;
    auto r = doc.load_buffer(in.data(), in.size(), pugi::parse_default, pugi::encoding_utf8);
    benchmark::DoNotOptimize(r);
  }
  Label(state);
}

void OursWrite(benchmark::State& state) {
  const std::string& in = Input(static_cast<int>(state.range(0)));
  vlm::XmlDocument doc = vlm::XmlParseBuffer(in.data(), in.size());
  for (auto _ : state) {
    std::string out = vlm::XmlWriteUtf8(doc.get(), u"UTF-8");
    benchmark::DoNotOptimize(out.data());
  }
  Label(state);
}

struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

void PugiWrite(benchmark::State& state) {
  const std::string& in = Input(static_cast<int>(state.range(0)));
  pugi::xml_document doc;
  doc.load_buffer(in.data(), in.size(), pugi::parse_default | pugi::parse_declaration, pugi::encoding_utf8);
  for (auto _ : state) {
    StringWriter w;
    doc.save(w, "\t", pugi::format_default, pugi::encoding_utf8);
    benchmark::DoNotOptimize(w.out.data());
  }
  Label(state);
}

BENCHMARK(OursRead)->DenseRange(0, 2);
BENCHMARK(PugiRead)->DenseRange(0, 2);
BENCHMARK(OursWrite)->DenseRange(0, 2);
BENCHMARK(PugiWrite)->DenseRange(0, 2);

}  // namespace

BENCHMARK_MAIN();
