/*
 * Converts between UTF-8 bytes and characters, one character at a time. DecodeUtf8 reads the lead
 * byte to get the sequence length and the smallest value that length may carry, then takes six
 * bits from each continuation byte. A form that is cut short, overlong, a surrogate or out of
 * range returns kInvalidUtf8Byte plus the lead byte and steps one byte, so decoding resumes at the
 * next byte. AppendUtf8 writes the shortest form.
 */
#include "Utf8.h"

namespace quarrow {

// `at` must be below text.size().
char32_t DecodeUtf8(std::string_view text, std::size_t& at) {
    const auto b0 = static_cast<unsigned char>(text[at]);
    if (b0 < 0x80) {
        ++at;
        return b0;
    }
    std::size_t length = 0;
    char32_t c = 0;
    // least catches overlong forms: C0 80 decodes to 0, which is below 0x80, so it is rejected.
    char32_t least = 0;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        c = b0 & 0x1F;
        least = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        c = b0 & 0x0F;
        least = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        c = b0 & 0x07;
        least = 0x10000;
    } else {
        ++at;
        return kInvalidUtf8Byte + b0;
    }
    if (at + length > text.size()) {
        ++at;
        return kInvalidUtf8Byte + b0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(text[at + k]);
        if ((b & 0xC0) != 0x80) {
            ++at;
            return kInvalidUtf8Byte + b0;
        }
        c = (c << 6) | (b & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++at;
        return kInvalidUtf8Byte + b0;
    }
    at += length;
    return c;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace quarrow
