/*
 * Drives the SAX parser with strings, files and special files, and compares the events it sends to
 * a handler with the expected ones. Recorder turns the handler calls into lines of text, so that
 * order, names and error lines can be checked in one vector. The tests of encodings, attribute
 * values and file types also load their input into an ElementTree, to show that both ways of
 * reading agree on the characters and on what is refused.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "common/text/cp932.h"
#include "common/xml/element_tree.h"
#include "common/xml/sax_parser.h"
#include "tests/support/test_paths.h"

using namespace dorn::xml;

namespace {

// Writes each event as one line.
class Recorder : public SaxHandler {
public:
    std::vector<std::string> events;
    // Index of the start tag at which to abort, counted from 0. The counter never equals -1, so by
    // default the parse runs through.
    int abortAtStart = -1;
    int starts = 0;

    void startDocument() override { events.push_back("doc"); }
    void endDocument() override { events.push_back("/doc"); }
    void startElement(std::string_view uri, std::string_view local, std::string_view qName,
                      const std::vector<SaxAttribute>& atts) override {
        flush();
        std::string e = "<";
        e.append(qName).append("|").append(local).append("|").append(uri);
        for (const auto& a : atts) e += " " + a.qName + "=" + a.value;
        events.push_back(e);
        // The event is recorded before the abort: with abortAtStart 1, the second start tag is
        // still in the list and is the last one.
        if (starts++ == abortAtStart) abort();
    }
    void endElement(std::string_view, std::string_view, std::string_view qName) override {
        flush();
        std::string e = "</";
        events.push_back(e.append(qName));
    }
    // Text may arrive in several pieces, for instance around an entity or a CDATA section, so it
    // is gathered here and written as one event at the next tag.
    void characters(std::string_view text) override { pending += text; }
    void error(const ParseError& e) override { events.push_back("error " + std::to_string(e.line)); }
    void fatalError(const ParseError& e) override { events.push_back("fatal " + std::to_string(e.line)); }

private:
    void flush() {
        // Text made of blanks and line feeds alone is dropped, so the layout between elements
        // leaves no event.
        if (pending.find_first_not_of(" \n") != std::string::npos) events.push_back("text " + pending);
        pending.clear();
    }
    std::string pending;
};

}  // namespace

TEST(SaxParser, EventsInDocumentOrder) {
    Recorder r;
    ParseError error;
    ASSERT_TRUE(parseMemory("<?xml version=\"1.0\"?>\n<j:A xmlns:j=\"urn:j\" k=\"v\">\n"
                            "<B j:x=\"1\">t&amp;u<![CDATA[<c>]]></B>\n</j:A>",
                            r, &error))
        << error.message;
    // The namespace declaration supplies the uri of j:A but is not listed as an attribute. B has
    // no prefix and no default namespace is declared, so its uri is empty.
    const std::vector<std::string> want{
        "doc", "<j:A|A|urn:j k=v", "<B|B| j:x=1", "text t&u<c>", "</B", "</j:A", "/doc",
    };
    EXPECT_EQ(r.events, want);
}

TEST(SaxParser, FatalErrorsEndTheParse) {
    dorn::test::TempDir dir;
    std::string big = "<?xml version=\"1.0\"?>\n<a>\n";
    for (int i = 0; i < 20000; ++i) big += "<b n=\"" + std::to_string(i) + "\">x</b>\n";
    dorn::test::writeFile(dir / "whole.xml", big + "</a>\n");
    // Cutting 7 characters removes the end of the last start tag, its x, the end tag and the line
    // feed, so the file stops inside a tag some 369 kB in.
    dorn::test::writeFile(dir / "cut.xml", big.substr(0, big.size() - 7));

    Recorder whole;
    EXPECT_TRUE(parseFile(dir / "whole.xml", whole));
    // The 20,000 b elements and the root.
    EXPECT_EQ(whole.starts, 20001);

    Recorder cut;
    ParseError error;
    EXPECT_FALSE(parseFile(dir / "cut.xml", cut, &error));
    EXPECT_FALSE(error.message.empty());
    ASSERT_FALSE(cut.events.empty());
    // A fatal error is the last event, with no endDocument after it. Searching backwards from
    // position 0 tests for the prefix.
    EXPECT_EQ(cut.events.back().rfind("fatal", 0), 0u);
    EXPECT_EQ(std::count_if(cut.events.begin(), cut.events.end(),
                            [](const std::string& e) { return e.rfind("fatal", 0) == 0; }),
              1);

    Recorder missing;
    EXPECT_FALSE(parseFile(dir / "none.xml", missing, &error));

    Recorder bad;
    EXPECT_FALSE(parseMemory("<a></b>", bad, &error));
    EXPECT_EQ(bad.events.back(), "fatal 1");
}

TEST(SaxParser, RecoverableErrorsAndAbort) {
    Recorder ns;
    EXPECT_TRUE(parseMemory("<a><p:b/></a>", ns));  // unbound prefix: an error, not fatal
    EXPECT_NE(std::find(ns.events.begin(), ns.events.end(), "error 1"), ns.events.end());

    Recorder r;
    r.abortAtStart = 1;
    ParseError error;
    EXPECT_FALSE(parseMemory("<a><b/><c/><d/></a>", r, &error));
    EXPECT_EQ(error.message, "aborted");
    EXPECT_EQ(r.starts, 2);  // nothing after the abort
    EXPECT_EQ(r.events.back(), "<b|b|");
}

TEST(SaxParser, AttributeValuesCarryTheCharactersMeant) {
    struct Case { const char* written; const char* meant; };
    // References are resolved once and the result is not read again: &amp;#38; has to come out as
    // the five characters &#38; and not as a bare ampersand.
    const Case cases[] = {
        {"A&amp;B", "A&B"},       {"A&#38;B", "A&B"},   {"A&#x26;B", "A&B"},  {"&lt;&gt;&quot;&apos;", "<>\"'"},
        {"&amp;#38;", "&#38;"},   {"&amp;amp;", "&amp;"}, {"&#38;&#38;", "&&"}, {"a&#10;b", "a\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const std::string doc = std::string("<a v=\"") + c.written + "\"/>";
        Recorder r;
        ASSERT_TRUE(parseMemory(doc, r));
        // Event 0 is the start of the document, so the element is event 1.
        EXPECT_EQ(r.events.at(1), std::string("<a|a| v=") + c.meant);
        ElementTree tree;
        ASSERT_TRUE(tree.loadXml(doc));
        EXPECT_EQ(tree.documentElement().attribute("v"), c.meant);
    }
}

// Real Japanese files declared Shift_JIS are written in code page 932.
TEST(SaxParser, ShiftJisIsReadAsCodePage932) {
    const std::string text = "①㈱Ⅲ髙≒ⅰ";
    // ≒ and ⅰ also as their NEC and IBM duplicate codes.
    const std::string body = *dorn::text::utf8ToCp932(text) + "\x87\x90\xEE\xEF\xFA\x40";
    for (const char* name : {"Shift_JIS", "shift_jis", "SJIS", "x-sjis", "Windows-31J", "CP932"}) {
        SCOPED_TRACE(name);
        // The same bytes stand in the attribute and in the text, so the decoding is checked for
        // both.
        const std::string doc = std::string("<?xml version=\"1.0\" encoding=\"") + name + "\"?><a v=\"" + body +
                                "\">" + body + "</a>";
        ElementTree tree;
        ParseError error;
        ASSERT_TRUE(tree.loadXml(doc, &error)) << error.message;
        // The three raw byte pairs at the end of body come back as ≒, ⅰ and ⅰ, characters that the
        // converted text already holds under other codes.
        EXPECT_EQ(tree.documentElement().text(), text + "≒ⅰⅰ");
        EXPECT_EQ(tree.documentElement().attribute("v"), text + "≒ⅰⅰ");
    }
}

// A byte the declared encoding cannot decode fails the parse wherever it stands, also past
// the first chunk of a file read in pieces.
TEST(SaxParser, UndecodableBytesFailTheParse) {
    std::string filler;
    for (int i = 0; i < 20000; ++i) filler += "<b n=\"" + std::to_string(i) + "\">x</b>";
    struct Case { const char* encoding; std::string bad; };
    // The end tag follows directly on each bad value. \x82 opens a two-byte code and \xE3\x81 a
    // three-byte one, and the opening bracket of that tag (0x3C) can complete neither.
    const Case cases[] = {{"Shift_JIS", "\x80"}, {"Shift_JIS", "\xFD"}, {"Shift_JIS", "\x82"},
                          {"UTF-8", "\xFF"},      {"UTF-8", "\xE3\x81"}, {"EUC-JP", "\xFF\xFF"}};
    dorn::test::TempDir dir;
    for (const Case& c : cases) {
        // The late case puts about 349 kB of valid elements before the bad byte, so much has been
        // parsed by the time it turns up.
        for (bool late : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.encoding << (late ? " late" : " early"));
            const std::string head = std::string("<?xml version=\"1.0\" encoding=\"") + c.encoding + "\"?><a>";
            // Valid elements and the root's end tag follow the bad byte, so the failure cannot
            // come from a document that is merely cut short.
            const std::string doc = head + (late ? filler : "") + "<c>" + c.bad + "</c>" + filler + "</a>";
            Recorder r;
            ParseError error;
            EXPECT_FALSE(parseMemory(doc, r, &error));
            EXPECT_FALSE(error.message.empty());
            dorn::test::writeFile(dir / "bad.xml", doc);
            ElementTree tree;
            EXPECT_FALSE(tree.load(dir / "bad.xml", &error));
            EXPECT_FALSE(tree.isLoaded());
        }
    }
}

TEST(SaxParser, OnlyRegularFilesAreRead) {
    // The process id in the name keeps test runs at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("sax_special_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto fifo = dir / "pipe.xml";
    // Opening a pipe for reading normally blocks until a writer comes, and here none does.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto zero = dir / "zero.xml";
    // A link to a device, so the check of the file type has to look at the target. Read as data,
    // it would never end.
    std::filesystem::create_symlink("/dev/zero", zero);
    for (const auto& path : {fifo, zero, dir}) {
        Recorder r;
        ParseError err;
        EXPECT_FALSE(parseFile(path, r, &err)) << path;  // refused at once, never blocking
        EXPECT_FALSE(err.message.empty());
        ElementTree tree;
        EXPECT_FALSE(tree.load(path));
    }
    // This deletes the link itself, not the device it points to.
    std::filesystem::remove_all(dir);
}
