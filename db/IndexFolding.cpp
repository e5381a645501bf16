/*
 * Folds a character the way the engine's trigram tokenizer does. IndexFold lowers ASCII itself,
 * returns values above U+10FFFF and surrogates unchanged, and for other characters asks a
 * TrigramFolder once, caching the answer in a table for the basic plane or a map for the rest.
 * TrigramFolder opens an in-memory database only to reach the FTS5 API and create a trigram
 * tokenizer. If any of those steps fails, fold returns each character unchanged.
 */
#include "IndexFolding.h"

#include "Utf8.h"

#include <sqlite3.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace quarrow {

namespace {

// Marks a cache entry not yet filled, and a token that gave no character; no Unicode character has
// this value.
constexpr char32_t kUnknown = 0xFFFFFFFFu;

// Asks the engine's own trigram tokenizer how it folds a character, once
// per character, by tokenizing three copies of it.
class TrigramFolder {
public:
    TrigramFolder() {
        if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return;
        fts5_api* api = nullptr;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT fts5(?1)", -1, &stmt, nullptr) == SQLITE_OK) {
            sqlite3_bind_pointer(stmt, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
            sqlite3_step(stmt);
        }
        sqlite3_finalize(stmt);
        if (api == nullptr) return;
        void* context = nullptr;
        if (api->xFindTokenizer(api, "trigram", &context, &tokenizer_) != SQLITE_OK) return;
        if (tokenizer_.xCreate(context, nullptr, 0, &instance_) != SQLITE_OK) instance_ = nullptr;
    }

    ~TrigramFolder() {
        if (instance_ != nullptr) tokenizer_.xDelete(instance_);
        sqlite3_close(db_);
    }

    char32_t fold(char32_t c) {
        if (instance_ == nullptr) return c;
        std::string text;
        // Three copies form exactly one trigram, the length at which the tokenizer emits a token.
        for (int k = 0; k < 3; ++k) AppendUtf8(text, c);
        char32_t folded = kUnknown;
        tokenizer_.xTokenize(instance_, &folded, FTS5_TOKENIZE_DOCUMENT, text.data(),
                             int(text.size()), &TrigramFolder::onToken);
        return folded == kUnknown ? c : folded;
    }

private:
    static int onToken(void* context, int, const char* token, int size, int, int) {
        auto* folded = static_cast<char32_t*>(context);
        // Only the first token's first character counts; any later token is ignored.
        if (*folded != kUnknown || size <= 0) return SQLITE_OK;
        std::size_t at = 0;
        const char32_t c = DecodeUtf8(std::string_view(token, std::size_t(size)), at);
        // A first byte that DecodeUtf8 cannot read leaves the result unknown, so fold returns c.
        if (c < kInvalidUtf8Byte) *folded = c;
        return SQLITE_OK;
    }

    sqlite3* db_ = nullptr;
    fts5_tokenizer tokenizer_{};
    Fts5Tokenizer* instance_ = nullptr;
};

}  // namespace

char32_t IndexFold(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return c;
    // Indexed by the character itself: 65,536 entries, kept for the life of the program.
    static std::vector<char32_t> basic(0x10000, kUnknown);
    static std::unordered_map<char32_t, char32_t> supplementary;
    if (c < 0x10000 && basic[c] != kUnknown) return basic[c];
    if (c >= 0x10000) {
        const auto it = supplementary.find(c);
        if (it != supplementary.end()) return it->second;
    }
    // Created on the first call that misses both caches.
    static TrigramFolder folder;
    const char32_t folded = folder.fold(c);
    if (c < 0x10000) {
        basic[c] = folded;
    } else {
        supplementary.emplace(c, folded);
    }
    return folded;
}

}  // namespace quarrow
