#pragma once
// Settings files with the profile-string rules of the platform they come from:
// sections and keys compare without regard to ASCII case, the first match wins, a missing
// entry reads as the default, and a write touches only the line it changes. Files hold
// CP932 bytes; the functions below take and give UTF-8.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dorn::ini {

// A settings file held as its raw lines, so that a rewrite keeps every other byte.
// Names and values passed in and out here are raw CP932 bytes.
class IniFile {
public:
    // A missing or unreadable file, or anything that is no regular file, gives an empty one.
    static IniFile load(const std::filesystem::path& path);
    static IniFile parse(std::string_view bytes);

    // The value of the first matching key of the first matching section, trimmed of
    // blanks; nullopt when the section or key is not there.
    std::optional<std::string> get(std::string_view section, std::string_view key) const;
    // What get gives, looked up in a table of the keys made at the first find after a change
    // rather than by a walk along the lines: for many reads of a file that does not change
    // between them (a project's link sections hold hundreds of thousands of keys).
    std::optional<std::string> find(std::string_view section, std::string_view key) const;

    // Changes the first matching key in place, or adds it after the last line of the
    // section, or adds the section at the end of the file. False when the key already
    // held exactly that value, so nothing changed.
    bool set(std::string_view section, std::string_view key, std::string_view value);
    // False when there was nothing to remove.
    bool removeKey(std::string_view section, std::string_view key);
    bool removeSection(std::string_view section);

    // The sections and keys that get finds, by the hash of their names as they compare: each
    // section's first header, each key's line in it; open addressing, probed in line order.
    struct Table {
        struct Entry {
            std::uint64_t hash = 0;
            std::size_t section = 0;  // the line of the section's header
            std::size_t line = 0;     // one past the entry's line: 0 marks a free slot
        };
        std::vector<Entry> sections, keys;
    };

    std::string bytes() const;
    // Writes through a temporary file in the same folder, so a failed write never leaves
    // half a file behind. False, with nothing written, when something that is no regular
    // file stands under the name.
    bool save(const std::filesystem::path& path) const;

private:
    struct Line {
        std::string text;  // without its line end
        std::string eol;   // "\r\n", "\n", "\r" or empty on the last line
    };
    // Index of the first header line of the section, or npos.
    std::size_t findSection(std::string_view section) const;
    // One past the last line belonging to the section that starts at header.
    std::size_t sectionEnd(std::size_t header) const;
    std::size_t findKey(std::size_t header, std::string_view key) const;
    std::string newline() const;

    const Table& table() const;

    std::vector<Line> lines_;
    // Made by find, dropped by every change.
    mutable std::shared_ptr<const Table> table_;
};

// Whether path names a regular file (following links): a folder, a device or a pipe under a
// settings file's name reads as a missing file and takes no write.
bool IsSettingsFile(const std::filesystem::path& path);

// ASCII case-insensitive comparison of CP932 text that never folds a trail byte.
bool equalsNoCaseCp932(std::string_view a, std::string_view b);

// The read of one key: the stored value with one pair of enclosing double quotes dropped
// and cut to at most size - 1 bytes at a character boundary, or the default when the
// section or key is missing. Section, key, default and result are UTF-8.
std::string getPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t size,
                                    const std::filesystem::path& path);

// A settings file read once for a run of reads that nothing writes between (a project's link
// sections, of hundreds of thousands of keys): each read gives what getPrivateProfileString
// gives for the file as it was read, without looking at the file again.
class ProfileReader {
public:
    explicit ProfileReader(const std::filesystem::path& path) : file_(IniFile::load(path)) {}
    std::string get(std::string_view section, std::string_view key, std::string_view defaultValue,
                    std::size_t size) const;

private:
    IniFile file_;
};

// The write of one key. No key deletes the whole section, no value deletes the key.
// Creates the file and the section when missing. False when the file cannot be written
// or a name or value has no CP932 form.
bool writePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value,
                               const std::filesystem::path& path);

}  // namespace dorn::ini
