#pragma once
// The one place where the program's SQL dialect becomes SQLite, and where names and
// text are quoted.

#include <optional>
#include <string>
#include <string_view>

namespace dorn::dao {

// Translates one statement of the program's dialect:
//   [name] (with ]] for a ] inside)  -> "name"
//   "text" and 'text'                -> 'text'
//   #m/d/yyyy [h:mm[:ss]]#, #yyyy/m/d# -> 'yyyy-mm-dd[ hh:mm:ss]'
//   True / False                     -> -1 / 0
//   &                                -> ||
//   DELETE * FROM / DELETE t.* FROM  -> DELETE FROM
//   DISTINCTROW                      -> DISTINCT
//   -- and /* outside text           -> kept as arithmetic, never a comment
//   Val(Format(x, p))                -> dorn_val_format(x, p), the number without the text
// Everything else passes through. Throws Error(SyntaxError) on an unterminated literal
// or name, or a date literal that is not a date.
std::string translateSql(std::string_view sql);
inline constexpr const char* kValFormatFunction = "dorn_val_format";

// A name as a SQLite identifier: "name" with " doubled. Any characters are safe.
std::string quoteIdentifier(std::string_view name);
// A name for SQL text in the program's dialect: [name] with ] doubled.
std::string bracketName(std::string_view name);
// The name that text spells as one whole [bracketed] name, the form bracketName writes
// (]] inside is one ], nothing trimmed); nullopt for any other text.
std::optional<std::string> bracketedName(std::string_view text);
// Text as a literal: 'text' with ' doubled. Prefer bound parameters for user values.
std::string quoteText(std::string_view text);

// The program's Like: * any run, ? one character, # one digit, [abc], [a-z], [!abc];
// letters compare without regard to ASCII case.
bool dialectLike(std::string_view text, std::string_view pattern);

}  // namespace dorn::dao
