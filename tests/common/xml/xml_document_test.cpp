/*
 * Loads XML into a Document from strings and files and checks what it gives back: nodes reached by
 * links, tag names and XPath, text in declared encodings, and errors for input it refuses. A
 * Document is loaded first and then queried, and a failed load leaves it empty even if it held
 * something before. Looking for a node that does not exist gives a null node, which answers
 * further calls with null or empty values.
 */
#include <gtest/gtest.h>

#include "common/text/cp932.h"
#include "common/xml/xml_document.h"
#include "tests/support/test_paths.h"

using namespace dorn::xml;

namespace {

const char* const kDoc = R"(<?xml version="1.0" encoding="UTF-8"?>
<g:Root xmlns:g="urn:g" version="1">
  <!-- a comment -->
  <Feature category="道路" empty="">
    <Property propertytypename="名前">  国道 <b>1</b> 号  </Property>
    <Geometry>
      <Point><Coordinates>1,2</Coordinates></Point>
    </Geometry>
  </Feature>
  <Feature>
    <Point/>
  </Feature>
</g:Root>
)";

// Reduces nodes to their names in the same order, so a whole child list can be compared in one
// check.
std::vector<std::string> names(const std::vector<Node>& nodes) {
    std::vector<std::string> out;
    for (const Node& n : nodes) out.push_back(n.name());
    return out;
}

}  // namespace

TEST(XmlDocument, NodesAsTheMarkupReads) {
    Document doc;
    ASSERT_TRUE(doc.loadXml(kDoc));
    const Node root = doc.documentElement();
    EXPECT_EQ(root.name(), "g:Root");
    EXPECT_EQ(root.attribute("version"), "1");
    // blanks between elements are not nodes; comments are
    EXPECT_EQ(names(root.childNodes()), (std::vector<std::string>{"#comment", "Feature", "Feature"}));
    // The lookup goes by name and so passes over the comment, which is the root's first child.
    const Node feature = root.child("Feature");
    ASSERT_TRUE(feature);
    EXPECT_EQ(feature.attribute("category"), "道路");
    EXPECT_EQ(feature.attribute("empty"), "");
    EXPECT_EQ(feature.attribute("missing"), std::nullopt);
    const Node property = feature.firstChild();
    EXPECT_EQ(property.name(), "Property");
    EXPECT_EQ(property.text(), "国道 1 号");  // descendants' text, outer blanks dropped
    EXPECT_EQ(property.nextSibling().name(), "Geometry");
    EXPECT_TRUE(property.nextSibling().nextSibling().isNull());
    EXPECT_EQ(property.parent(), feature);
    EXPECT_EQ(feature.nextSibling().child("Point").text(), "");
    EXPECT_TRUE(feature.child("point").isNull());  // names compare with case
    EXPECT_TRUE(Node().firstChild().isNull());
    EXPECT_EQ(Node().text(), "");

    EXPECT_EQ(doc.getElementsByTagName("Point").size(), 2u);
    EXPECT_EQ(doc.getElementsByTagName("Point")[0].child("Coordinates").text(), "1,2");
    // Only elements count here: the comment and the texts are not among the nine.
    EXPECT_EQ(names(doc.getElementsByTagName("*")).size(), 9u);
    EXPECT_EQ(doc.getElementsByTagName("g:Root").size(), 1u);
    EXPECT_TRUE(doc.getElementsByTagName("Root").empty());
}

TEST(XmlDocument, XPath) {
    Document doc;
    ASSERT_TRUE(doc.loadXml(kDoc));
    // A prefix in an XPath expression is resolved by the bindings of the query, so g is bound
    // before the path below uses it.
    doc.setNamespace("g", "urn:g");
    // Feature has no prefix because it is in no namespace. The predicate keeps the first of the
    // two, the only one with a category.
    auto features = doc.selectNodes("/g:Root/Feature[@category]");
    ASSERT_TRUE(features);
    ASSERT_EQ(features->size(), 1u);
    EXPECT_EQ(doc.selectSingleNode("//Coordinates").text(), "1,2");
    EXPECT_TRUE(doc.selectSingleNode("//Nothing").isNull());
    std::string error;
    // An expression that cannot be parsed gives no list at all and fills in the error, unlike a
    // valid path that matches nothing.
    EXPECT_FALSE(doc.selectNodes("//[", &error));
    EXPECT_FALSE(error.empty());
    // The expression is valid, but count gives a number and not nodes, so there is no list to
    // return.
    EXPECT_FALSE(doc.selectNodes("count(//Point)"));
}

TEST(XmlDocument, DeclaredEncodingsAreRead) {
    // The NEC and IBM characters of code page 932 as well.
    const std::string utf8 = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a n=\"地図①\">道路㈱Ⅲ髙</a>";
    // The whole document is converted, declaration included. The declaration is plain ASCII and
    // keeps its bytes, so the encoding name stays readable.
    const auto sjis = dorn::text::utf8ToCp932(utf8);
    ASSERT_TRUE(sjis);
    Document doc;
    ASSERT_TRUE(doc.loadXml(*sjis));
    EXPECT_EQ(doc.documentElement().text(), "道路㈱Ⅲ髙");
    EXPECT_EQ(doc.documentElement().attribute("n"), "地図①");
}

TEST(XmlDocument, BrokenDocumentsAreRefused) {
    const std::string sjisAsUtf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>" +
                                   *dorn::text::utf8ToCp932("道路") + "</a>";
    const std::string cases[] = {
        "<a><b></a>",
        "<a>",
        "",
        "not xml",
        sjisAsUtf8,
        "<?xml version=\"1.0\" encoding=\"no-such-encoding\"?><a/>",
        "<a x=\"1\" x=\"2\"/>",
    };
    for (const std::string& c : cases) {
        SCOPED_TRACE(c);
        // Each case gets a new Document, so an empty result cannot depend on the case before it.
        Document doc;
        ParseError error;
        EXPECT_FALSE(doc.loadXml(c, &error));
        EXPECT_FALSE(doc.isLoaded());
        EXPECT_FALSE(error.message.empty());
        EXPECT_TRUE(doc.documentElement().isNull());
        EXPECT_TRUE(doc.getElementsByTagName("a").empty());
    }
    Document doc;
    ParseError error;
    EXPECT_FALSE(doc.load("/nonexistent/file.xml", &error));
    EXPECT_FALSE(error.message.empty());
    // a failed load drops what was loaded before
    ASSERT_TRUE(doc.loadXml("<a/>"));
    EXPECT_FALSE(doc.loadXml("<a"));
    EXPECT_FALSE(doc.isLoaded());
}

TEST(XmlDocument, LoadsFilesWithoutFetchingEntities) {
    dorn::test::TempDir dir;
    // Lies beside doc.xml, where the relative name in the entity declaration leads.
    dorn::test::writeFile(dir / "secret.txt", "SECRET");
    dorn::test::writeFile(dir / "doc.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY s SYSTEM \"secret.txt\">]>\n"
                                           "<a line=\"2\">x&s;y</a>\n");
    Document doc;
    ASSERT_TRUE(doc.load(dir / "doc.xml"));
    // The load succeeds with the entity left unread, so the reference to it brings none of the
    // file's content into the text.
    EXPECT_EQ(doc.documentElement().text().find("SECRET"), std::string::npos);
    dorn::test::writeFile(dir / "bad.xml", "<a>\n<b>\n</a>\n");
    ParseError error;
    EXPECT_FALSE(doc.load(dir / "bad.xml", &error));
    EXPECT_EQ(error.line, 3);
}
