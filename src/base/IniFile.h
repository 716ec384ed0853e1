#pragma once
// An ini document with the lookup rules of the Windows profile functions: sections and keys are
// matched without regard to ASCII case, blanks around names and values are dropped, the first
// matching section and key win, and writing keeps every other line as it was.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vlm {

class IniDocument {
 public:
  IniDocument() = default;
  explicit IniDocument(std::u16string_view text);

  std::optional<std::u16string> Get(std::u16string_view section, std::u16string_view key) const;
  void Set(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  std::u16string Text() const;  // lines joined with CR LF

 private:
  std::vector<std::u16string> lines_;
};

// GetPrivateProfileInt's reading of a value: optional sign, decimal digits; anything else 0.
int ProfileIntFromText(std::u16string_view value);

}  // namespace vlm
