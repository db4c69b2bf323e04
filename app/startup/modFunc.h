#pragma once
// Small helpers that nearly every form and module calls: one key of a settings file,
// Null to value, the standard error box, a one-character tokenizer, the lookups over the
// global tables and the numbering of new layers.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/dao/dao.h"

namespace dorn::modFunc {

// The stored value (UTF-8), cut at 4,095 bytes in CP932 and without one pair of
// enclosing double quotes; empty when the file, section or key is missing.
std::string ReadIniValue(const std::string& file, std::string_view section, std::string_view key);
// The keys of a section in file order with their values, each read as ReadIniValue reads
// it (a key given twice is there twice: ReadIniValue gives the first); empty when the file or
// the section is missing.
std::vector<std::pair<std::string, std::string>> ReadIniSection(const std::string& file, std::string_view section);
// Writes one key; no key deletes the section, no value deletes the key. The result says
// whether the file was written; callers of the settings need not look at it.
bool WriteIniValue(const std::string& file, std::string_view section, std::optional<std::string_view> key,
                   std::optional<std::string_view> value);

// The value itself unless it is Null; for Null the default when one is given, else 0.
dao::Value NullToDefault(const dao::Value& value, const std::optional<dao::Value>& defaultValue = std::nullopt);

// help/index.html of the program folder in the system's browser; without the file or a
// browser the user is told so.
void ShowHelp();

// The critical box "description(number)" titled "エラーメッセージ".
void ShowErrorMessage(const std::string& description, int number);
// The same for a caught error: its own number and text for the program's error types.
void ShowErrorMessage(const std::exception& error);

// The next token of a scan: a non-empty source starts a new scan, an empty one goes on
// with the current. Raises vb::Error (Overflow) for a text over 32,767 characters.
std::string NextToken(const std::string& source, std::string_view separator);

// Indexes into the global tables, scanning from 1: by name (entries with an empty code
// skipped; 0 when none), link by code (0 when none), layer by code (-1 when none).
std::int32_t FindLayerIndexByName(std::string_view name);
std::int32_t FindLinkDefinition(std::string_view code);
std::int32_t FindLayerIndexByCode(std::string_view code);

// One more than the largest number in the last four characters of the codes of that
// file type (at least 1), plus offset, as at least four digits. The sum is a 16-bit
// Integer: beyond 32,767 it raises vb::Error (Overflow).
std::string GetNextLayerCode(std::string_view fileType, std::int32_t offset);

std::string DropLastChar(std::string_view text);

// True for a number, Null or an empty text; false for any other text.
bool IsNullOrNonNumeric(const dao::Value& value);

}  // namespace dorn::modFunc
