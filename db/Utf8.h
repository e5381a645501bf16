#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quarrow {

// What DecodeUtf8 returns for a byte that does not start a well-formed
// sequence: this plus the byte, apart from every real character.
constexpr char32_t kInvalidUtf8Byte = 0x110000;

// Decodes the character at text[at] and moves `at` past it. A byte that does
// not start a well-formed sequence (a stray continuation byte, a sequence cut
// short, an overlong form, a surrogate) is returned as kInvalidUtf8Byte plus
// the byte and moves `at` by one.
char32_t DecodeUtf8(std::string_view text, std::size_t& at);

// Appends the UTF-8 form of `c`, a character below 0x110000.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace quarrow
