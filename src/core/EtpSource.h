#pragma once
// The source form of the message catalogue (resources/messages/pack*.txt): one text a line,
// "number<TAB>text", with \n, \t and \\ escapes; lines starting with '#' are comments.
// "{{Name}}" stands for a deployment value: a host name gets the service port appended when the
// deployment's port is not 443.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vlm {

struct MessageSource {
  std::vector<std::pair<uint32_t, std::string>> entries;  // sorted by number
  std::string error;                                     // empty when the source was good
};

MessageSource ParseMessageSource(const std::string& text, const std::map<std::string, std::string>& values);

// key=value pairs of a deployment ini file (sections flattened).
std::map<std::string, std::string> ParseDeploymentValues(const std::string& iniText);

// The catalogue-source escape of a text (the inverse of the parser's unescaping).
std::string EscapeMessageText(const std::string& text);

}  // namespace vlm
