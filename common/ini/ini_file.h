#pragma once
// Settings files with the profile-string rules of the platform they come from:
// sections and keys compare without regard to ASCII case, the first match wins, a missing
// entry reads as the default, and a write touches only the line it changes. Files hold
// CP932 bytes; the functions below take and give UTF-8.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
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

    // Whether a section of the name is there.
    bool hasSection(std::string_view section) const { return findSection(section) != npos_; }
    // The keys of the first matching section in file order, each trimmed of blanks with its
    // value as get gives it; a key given twice is there twice (get takes the first). Empty
    // when the section is not there.
    std::vector<std::pair<std::string, std::string>> entries(std::string_view section) const;

    // Changes the first matching key in place, or adds it after the last line of the
    // section, or adds the section at the end of the file. False when the key already
    // held exactly that value, so nothing changed.
    bool set(std::string_view section, std::string_view key, std::string_view value);
    // The keys of a section added as set adds them one after another, in one step: for a
    // section of many keys. Where the section is there already, each key is set.
    void addSection(std::string_view section, const std::vector<std::pair<std::string, std::string>>& keys);
    // False when there was nothing to remove.
    bool removeKey(std::string_view section, std::string_view key);
    bool removeSection(std::string_view section);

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
    // The header line of each section's first header, by the hash of its name as names
    // compare (a project file of many sections is read a key at a time): made at the first
    // look, kept in step with each change but a section's removal, after which it is made again.
    void indexSections() const;
    void shiftSections(std::size_t from, std::ptrdiff_t by);

    static constexpr std::size_t npos_ = std::string::npos;
    std::vector<Line> lines_;
    mutable std::optional<std::unordered_multimap<std::uint64_t, std::size_t>> sections_;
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

// The read of a whole section: the keys of the first section of that name in file order,
// each with its value read as getPrivateProfileString reads it (size the same); empty when
// the file or the section is missing. Section and results are UTF-8.
std::vector<std::pair<std::string, std::string>> getPrivateProfileSection(std::string_view section, std::size_t size,
                                                                          const std::filesystem::path& path);

// The write of one key. No key deletes the whole section, no value deletes the key.
// Creates the file and the section when missing. False when the file cannot be written
// or a name or value has no CP932 form.
bool writePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value,
                               const std::filesystem::path& path);

}  // namespace dorn::ini
