/*
 * The constructor builds two things in step: the text of a comsh script, and a list of chunks
 * holding the label, quoting and trailing text around each value the script will print. run()
 * executes the script and gives the nth printed line to the nth chunk that is a call, so a call
 * statement has to print exactly one line, and the create and index assignments none. Loops are
 * unrolled into literal statements, which is why the caller must supply the layer, record and
 * point counts beforehand. Too few or too many printed lines leave a marker in the returned text.
 */
#pragma once
// Reads a fixture through a reader created by ProgID in a comsh script, member by member
// in the order readerdump prints them, and lays the printed values out as readerdump
// does, so the two can be compared as text.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/com/variant.h"
#include "tests/support/test_paths.h"

namespace dorn::readers::test {

struct ReaderShape {
    // A flag left false drops both the statement and its label. dataAttributeCount adds no call:
    // it only chooses whether a record's number of values comes from LayerShape::values or from
    // the layer's attribute count.
    bool names = false, info = false, lineType = false, dataAttributeCount = false, textDetails = false;
};

// What the reader holds: counts per layer, record and text, from an object that has read the file.
struct LayerShape {
    int32_t data = 0, attributes = 0, texts = 0;
    // Both are indexed by record. points needs an entry for each of the data records; values is
    // read only when ReaderShape::dataAttributeCount is set.
    std::vector<int32_t> points, values;
};

class ComshWalk {
public:
    ComshWalk(const std::string& progId, const std::filesystem::path& file, ReaderShape shape,
              const std::vector<LayerShape>& layers)
        : shape_(shape) {
        // Goes through line() and not call(): it has no chunk, so any output from it would shift
        // every later value by one.
        line("r = create " + progId);
        call("Init: ", "r.Init", false, "\n");
        call("OpenFile: ", "r.OpenFile(\"" + file.string() + "\")", false, "\n");
        call("ReadFile: ", "r.ReadFile", false, "\n");
        // The file is closed before the getters run, so the values below are those the reader
        // still answers after CloseFile.
        call("CloseFile: ", "r.CloseFile", false, "\n");
        call("FileType: ", "r.GetFileType", true, "\n");
        call("FileXyType: ", "r.GetFileXYType", false, "\n");
        call("CoordTypeWJ: ", "r.GetCoordTypeWJ", false, "\n");
        call("LayerCount: ", "r.GetLayerCount", false, "\n");
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const std::string li = std::to_string(i);
            const LayerShape& l = layers[i];
            // The attribute name, record and text members below take no layer index and depend on
            // this selection, so it has to come before them.
            line("r.SetCurLayerIndex = " + li);
            call("layer " + li + " code=", "r.GetLayerCode(" + li + ")", true, "");
            if (shape.names) call(" name=", "r.GetLayerName(" + li + ")", true, "");
            call(" type=", "r.GetLayerType(" + li + ")", false, "");
            call(" data=", "r.GetLayerDataCount(" + li + ")", false, "");
            call(" attributes=", "r.GetLayerAttributeCount(" + li + ")", false, "");
            call(" texts=", "r.GetLayerTextCount(" + li + ")", false, "\n");
            if (shape.info) {
                literal("  style");
                // The five numbers share one line of the layout; only the fifth call ends it.
                for (int k = 1; k <= 5; ++k)
                    call(" ", "r.GetLayerInfo(" + li + ", " + std::to_string(k) + ")", false, k == 5 ? "\n" : "");
            }
            for (int32_t k = 0; k < l.attributes; ++k)
                call("  attribute " + std::to_string(k) + ": ", "r.GetLayerAttributeName(" + std::to_string(k) + ")",
                     true, "\n");
            for (int32_t j = 0; j < l.data; ++j) {
                // Selects the record that the GetData members up to the next pass read from; their
                // arguments are only point or value indexes.
                line("r.SetCurDataIndex = " + std::to_string(j));
                call("  data " + std::to_string(j) + " points=", "r.GetDataXyCount", false, "");
                call(" mid=", "r.GetDataMidX", false, "");
                call(",", "r.GetDataMidY", false, "");
                call(" r=", "r.GetDataMidR", false, "");
                if (shape.lineType) call(" linetype=", "r.GetDataLineType", false, "");
                // The line end is a chunk of its own because the line type before it is optional.
                literal("\n");
                for (int32_t m = 0; m < l.points[j]; ++m) {
                    const std::string mi = std::to_string(m);
                    call("    point " + mi + ": ", "r.GetDataX(" + mi + ")", false, "");
                    call(" ", "r.GetDataY(" + mi + ")", false, "");
                    call(" ", "r.GetDataZ(" + mi + ")", false, "\n");
                }
                // With a layer of 3 attributes and a record holding 2 values, this asks for 2 when
                // the per-record count is in use and for 3 otherwise.
                const int32_t values = shape.dataAttributeCount ? l.values[j] : l.attributes;
                for (int32_t k = 0; k < values; ++k)
                    call("    value " + std::to_string(k) + ": ", "r.GetDataAttribute(" + std::to_string(k) + ")",
                         true, "\n");
            }
            for (int32_t k = 0; k < l.texts; ++k) {
                const std::string ki = std::to_string(k);
                call("  text " + ki + ": ", "r.GetDataTextInfo(" + ki + ")", true, "");
                call(" at ", "r.GetDataTextX(" + ki + ")", false, "");
                call(" ", "r.GetDataTextY(" + ki + ")", false, "");
                if (shape.textDetails) {
                    call(" bpoint=", "r.GetDataTextCurBPoint(" + ki + ")", false, "");
                    call(" tpoint=", "r.GetDataTextCurTPoint(" + ki + ")", false, "");
                    call(" font=", "r.GetDataTextFont(" + ki + ")", true, "");
                    call(" angle=", "r.GetDataTextAngle(" + ki + ")", false, "");
                    call(" tbtype=", "r.GetDataTextTBType(" + ki + ")", false, "");
                }
                literal("\n");
            }
        }
        call("Term: ", "r.Term", false, "\n");
    }

    // Runs the script with comsh and lays its values out; empty when comsh failed.
    std::string run(const std::filesystem::path& scratch) const {
        // Both files have fixed names in scratch, so a second run there overwrites the first.
        dorn::test::writeFile(scratch / "walk.comsh", script_);
        const std::string cmd = (dorn::test::binDir() / "comsh").string() + " '" + (scratch / "walk.comsh").string() +
                                "' > '" + (scratch / "walk.out").string() + "' 2>/dev/null";
        if (std::system(cmd.c_str()) != 0) return {};
        const std::string out = dorn::test::readFile(scratch / "walk.out");
        std::vector<std::string> values;
        std::size_t pos = 0;
        // A line end closes a value and does not open another: "I4 3\n\nI4 5\n" gives three
        // values, the middle one empty, and nothing after the last line end.
        while (pos < out.size()) {
            std::size_t end = out.find('\n', pos);
            if (end == std::string::npos) end = out.size();
            // Escapes are undone only after the split, so a line break written as \n inside a
            // string stays part of its value.
            values.push_back(plain(out.substr(pos, end - pos)));
            pos = end + 1;
        }
        std::string laid;
        std::size_t v = 0;
        for (const Chunk& p : chunks_) {
            laid += p.before;
            if (!p.call) continue;
            // When the output runs out, the remaining calls still print their labels, so the
            // comparison shows where the values stopped.
            const std::string value = v < values.size() ? values[v++] : "<missing>";
            laid += p.quote ? "\"" + value + "\"" : value;
            laid += p.after;
        }
        if (v != values.size()) laid += "<extra output>";
        return laid;
    }

private:
    // For a literal only before is used; quote and after apply to calls, where the value stands
    // between before and after.
    struct Chunk {
        std::string before;
        bool call = false, quote = false;
        std::string after;
    };
    void line(const std::string& s) { script_ += s + "\n"; }
    void literal(const std::string& s) { chunks_.push_back(Chunk{s, false, false, ""}); }
    // The one place that adds a statement together with its chunk, which keeps printed lines and
    // call chunks in the same order.
    void call(const std::string& before, const std::string& statement, bool quote, const std::string& after) {
        line(statement);
        chunks_.push_back(Chunk{before, true, quote, after});
    }
    // `I4 3` -> 3, `BSTR "a\"b"` -> a"b, `BOOL True` -> True.
    static std::string plain(const std::string& printed) {
        const std::size_t space = printed.find(' ');
        if (space == std::string::npos) return printed;
        std::string v = printed.substr(space + 1);
        // Only strings carry quotes and escapes; a number or BOOL is returned as printed after its
        // type word. Fewer than two characters cannot hold both quotes.
        if (printed.rfind("BSTR ", 0) != 0 || v.size() < 2) return v;
        std::string out;
        // Runs from after the opening quote to before the closing one. A backslash directly before
        // the closing quote has nothing to escape and is kept as it is.
        for (std::size_t i = 1; i + 1 < v.size(); ++i) {
            if (v[i] != '\\' || i + 2 >= v.size()) {
                out += v[i];
                continue;
            }
            const char c = v[++i];
            if (c == 'n') out += '\n';
            else if (c == 't') out += '\t';
            else if (c == 'r') out += '\r';
            else if (c == 'x' && i + 2 < v.size()) {
                // Here i stands on the x, so the two hex digits are at i + 1 and i + 2: \x41 gives
                // A. Moving i by 2 leaves it on the last digit, and the loop steps past it.
                out += static_cast<char>(std::stoi(v.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else out += c;
        }
        return out;
    }

    ReaderShape shape_;
    std::string script_;
    std::vector<Chunk> chunks_;
};

}  // namespace dorn::readers::test
