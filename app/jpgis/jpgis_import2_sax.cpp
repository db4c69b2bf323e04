/*
 * Builds the records of a second-generation JPGIS file from parse events, holding only the current
 * feature's position texts, ring starts and attribute pairs between them. Start tags set flags for
 * what follows, characters gathers text while a flag asks for it, and takeText files that text at
 * the next tag, start or end. The feature's end tag turns the gathered state into records, and the
 * start tag of the next one clears it. Once the user stops the read, ReadStopped mutes the element
 * and text callbacks. The line count taken at the start serves only as the range of the progress
 * bar.
 */
#include "app/jpgis/jpgis_import2_sax.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

namespace dorn::jpgis {

namespace {

const char* const kReadingMessage = "只今、読み込み中です。しばらくお待ちください．．．";

std::string place(long featureNumber, const std::string& name, const std::string& id) {
    std::string s = "feature " + std::to_string(featureNumber) + " <" + name + ">";
    if (!id.empty()) s += " id \"" + id + "\"";
    return s;
}

}  // namespace

void jpgis_import2_sax_err::fatalError(const xml::ParseError& e) {
    if (hasFatal_) return;
    hasFatal_ = true;
    firstFatal_ = e;
}
void jpgis_import2_sax_err::error(const xml::ParseError&) {}
void jpgis_import2_sax_err::ignorableWarning(const xml::ParseError&) {}

long CountFileLines(const std::filesystem::path& path, JpgisProgress* progress) {
    if (path.empty()) return -1;
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    long lines = 0;
    bool open = false;  // characters after the last line end
    // Kept across blocks, so that a CR at the end of one block and the LF that opens the next
    // count as one line end. For a, CR, LF, b the CR counts 1, the LF nothing and the open b 1
    // more: 2 lines.
    bool afterCr = false;
    std::array<char, 1 << 16> buf;
    // The last, short read fails the stream, yet its gcount characters are still counted before
    // the loop ends.
    while (in) {
        in.read(buf.data(), buf.size());
        const std::streamsize n = in.gcount();
        if (progress) progress->pump();
        for (std::streamsize i = 0; i < n; ++i) {
            const char c = buf[static_cast<std::size_t>(i)];
            if (c == '\n') {
                if (!afterCr) ++lines;
                open = false;
                afterCr = false;
            } else if (c == '\r') {
                ++lines;
                open = false;
                afterCr = true;
            } else {
                open = true;
                afterCr = false;
            }
        }
    }
    return lines + (open ? 1 : 0);
}

std::string jpgis_import2_sax::idOf(const std::vector<xml::SaxAttribute>& attributes, const std::string& current) {
    // An element without an id keeps the current one, so a feature can carry the id of the feature
    // before it.
    for (const xml::SaxAttribute& a : attributes)
        if (a.localName == "id") return a.value;
    return current;
}

void jpgis_import2_sax::startDocument() {
    AfterDataset = false;
    if (Progress) Progress->pump();
    FileLineTotal = CountFileLines(SourcePath, Progress);
    if (Progress) {
        Progress->setMessage(kReadingMessage);
        Progress->setRange(FileLineTotal);
        Progress->pump();
    }
}

void jpgis_import2_sax::takeText() {
    if (InCoordinate) {
        std::erase(text_, '\n');
        if (!text_.empty()) {
            PositionTexts.push_back(std::move(text_));
            InCoordinate = false;
        }
    } else if (ValuePending) {
        // AttrPairs has a last element here: ValuePending is set only right after a pair is added,
        // and it is cleared before the pairs are.
        std::erase(text_, '\n');
        AttrPairs.back().second = std::move(text_);
        ValuePending = false;
    }
    text_.clear();
}

void jpgis_import2_sax::characters(std::string_view text) {
    if (ReadStopped) return;
    if (InCoordinate || ValuePending) text_.append(text);
}

void jpgis_import2_sax::startElement(std::string_view, std::string_view localName, std::string_view qName,
                                     const std::vector<xml::SaxAttribute>& attributes) {
    // Start and end tags both count, so an element moves the bar by 2.
    ++EventCount;
    if (ReadStopped) return;
    if (Progress) {
        // The bar follows the elements while they are fewer than the file's lines; the
        // window is served on, so that the abort button keeps answering.
        if (EventCount - lastServed_ >= 256) {
            lastServed_ = EventCount;
            if (FileLineTotal > EventCount) Progress->setValue(EventCount);
            Progress->pump();
        }
        if (Progress->abortRequested()) {
            // The flag lets the caller tell a stop from a broken file, and it silences callbacks
            // that may still follow.
            ReadStopped = true;
            abort();  // nothing after the stop is read: the import abandons the file
            return;
        }
    }
    // Pending text is filed before the element is sorted, so that a ring start counts every
    // position ahead of it. With 5 positions in the first ring, the starts of two rings are 0 and
    // 5.
    takeText();
    InCoordinate = false;
    ValuePending = false;
    if (localName == "GM_Ring" && !FeatureName.empty()) RingStarts.push_back(PositionTexts.size());

    if (localName == "dataset") {
        AfterDataset = true;
    } else if (localName == "coordinate") {
        InCoordinate = true;
    } else if (!FeatureName.empty() && localName == FeatureName) {
        // The first feature does not come this way but through the AfterDataset branch, which sets
        // the name this test compares with.
        ++featureNumber_;
        FeatureId = idOf(attributes, FeatureId);
        PositionTexts.clear();
        RingStarts.clear();
        AttrPairs.clear();
        InPos = InPolygon = IsLine = false;
    } else if (isSkippedProperty(localName)) {
    } else if (localName == "pos") {
        InPos = true;
    } else if (localName == "GM_Polygon") {
        InPolygon = true;
    } else if (AfterDataset) {
        FeatureName = std::string(localName);
        layerName_ = FeatureName;
        ++featureNumber_;
        FeatureId = idOf(attributes, FeatureId);
        AfterDataset = false;
    } else if (!FeatureName.empty() && !qName.starts_with("jps:")) {
        AttrPairs.emplace_back(std::string(localName), std::string());
        ValuePending = true;
    }
}

void jpgis_import2_sax::endElement(std::string_view, std::string_view localName, std::string_view) {
    ++EventCount;
    if (ReadStopped) return;
    takeText();
    if (FeatureName.empty() || localName != FeatureName) return;
    ValuePending = false;
    endFeature();
}

void jpgis_import2_sax::endFeature() {
    if (PositionTexts.empty()) return;
    // A line is what has neither mark. A feature with both a pos and a GM_Polygon gives a point
    // and a polygon, each with the same id and attributes.
    if (!InPos && !InPolygon) IsLine = true;
    std::vector<double> X, Y;
    X.reserve(PositionTexts.size());
    Y.reserve(PositionTexts.size());
    // All positions are parsed before a record is made, so a malformed one leaves no half-built
    // feature in the lists.
    for (const std::string& t : PositionTexts) {
        double x = 0, y = 0;
        if (!parsePosition(t, x, y)) {
            logFailure(SourcePath, place(featureNumber_, FeatureName, FeatureId) + ": malformed position \"" + t +
                                       "\"; the feature was skipped");
            return;
        }
        X.push_back(x);
        Y.push_back(y);
    }
    auto attributes = [&](auto& record) {
        // Without pairs the record keeps the names and values it was created with.
        if (AttrPairs.empty()) return;
        record.AtrNames.clear();
        record.AtrValues.clear();
        for (const auto& [name, value] : AttrPairs) {
            record.AtrNames.push_back(name);
            record.AtrValues.push_back(value);
        }
    };
    if (InPos) {
        JpgisPoint& p = points_.emplace_back();
        p.Id = FeatureId;
        p.X = X.front();
        p.Y = Y.front();
        attributes(p);
    }
    auto shape = [&](ShapeList& list) {
        JpgisShape& s = list.emplace_back();
        s.Id = FeatureId;
        s.X = X;
        s.Y = Y;
        if (&list == &polygons_) WritePolygonRings(s.X, s.Y, RingStarts);
        attributes(s);
    };
    if (IsLine) shape(lines_);
    if (InPolygon) shape(polygons_);
}

void jpgis_import2_sax::error(const xml::ParseError& e) {
    if (ErrorHandler) ErrorHandler->error(e);
}

void jpgis_import2_sax::fatalError(const xml::ParseError& e) {
    if (ErrorHandler) ErrorHandler->fatalError(e);
    logFailure(SourcePath, e.message + " (line " + std::to_string(e.line) + ", column " + std::to_string(e.column) + ")");
}

}  // namespace dorn::jpgis
