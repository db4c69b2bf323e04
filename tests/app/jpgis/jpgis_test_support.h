#pragma once
// What the JPGIS tests share: the sample files, a scripted wait window, shell output and
// the outside count of xmllint.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/jpgis/jpgis_records.h"
#include "tests/support/test_paths.h"

namespace dorn::jpgis::test {

// Records what the reader shows and asks for the abort after a set number of questions.
class ScriptedProgress : public JpgisProgress {
public:
    long abortAfter = -1;  // questions answered "no" before the first "yes"; -1: never
    std::vector<std::string> messages;
    std::vector<long> ranges;
    long pumps = 0;
    long asked = 0;
    long lastValue = -1;

    void setMessage(const std::string& text) override { messages.push_back(text); }
    void setRange(long maximum) override { ranges.push_back(maximum); }
    void setValue(long value) override { lastValue = value; }
    void pump() override { ++pumps; }
    bool abortRequested() override { return abortAfter >= 0 && asked++ >= abortAfter; }
};

// The sample data sets of the two generations of the format.
inline const std::filesystem::path& gen1Sample() {
    static const auto p = dorn::test::dataDir() / "jpgis" / "gen1_sample.xml";
    return p;
}
inline const std::filesystem::path& gen2Sample() {
    static const auto p = dorn::test::dataDir() / "jpgis" / "gen2_sample.xml";
    return p;
}

inline bool haveXmllint() { return std::filesystem::exists("/usr/bin/xmllint"); }

// What a shell command prints, without the line ends at its end.
inline std::string commandOutput(const std::string& cmd) {
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// The result of an XPath expression over the file, as xmllint prints it.
inline std::string xpath(const std::filesystem::path& file, const std::string& expr) {
    return commandOutput("xmllint --xpath \"" + expr + "\" '" + file.string() + "' 2>/dev/null");
}

inline long xpathCount(const std::filesystem::path& file, const std::string& expr) {
    const std::string s = xpath(file, "count(" + expr + ")");
    return s.empty() ? -1 : std::stol(s);
}

}  // namespace dorn::jpgis::test
