#pragma once
// The login page request: the fixed OAuth-style query and the form body that tells the page
// which launcher flow it serves.
#include <string>
#include <string_view>

#include "net/LoginParams.h"

namespace vlm {

// Escapes a form value: bytes outside 0x20..0x7E, the blank, '"', '`', '@' and
// # $ & + , ; < = > ? [ \ ] ^ { | } become "%" and two lower-case hex digits; everything else
// (the percent sign included) is copied. The escaped text with its terminator must fit the
// 2048-byte buffer of the page request: false (out unchanged) when it would not.
inline constexpr size_t kEscapeBufferBytes = 2048;
bool EscapeLoginValue(std::string_view value, std::string& out);

// query: "client_id=vlm_win&redirect_uri=<escaped login root>&response_type=code".
// body: "vlmmode=<mode>" and "&id=", "&deviceid=", "&easyplayid=", "&code=" for the non-empty
// values, escaped. Returns false, with both outputs empty, when a value cannot be escaped within
// the limit or the mode has more than three characters; the caller then does not load the page,
// since a page loaded with a cut identity would log in the wrong way.
bool BuildLoginRequest(std::string& query, std::string& body, int mode, const LoginParams& params);

}  // namespace vlm
