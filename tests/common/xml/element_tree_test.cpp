/*
 * Loads XML from strings and files into an ElementTree and checks what its nodes answer. One test
 * walks a fixed document through parent, child and sibling links and by tag name; the other feeds
 * in malformed input, where a failed load has to leave an empty document. Not finding a node is a
 * valid answer: the result is a null node, which can be queried further.
 */
#include <gtest/gtest.h>

#include "common/text/cp932.h"
#include "common/xml/element_tree.h"
#include "tests/support/test_paths.h"

using dorn::xml::ElementTree;
using dorn::xml::ParseError;
using TreeNode = ElementTree::Node;

namespace {

const char* const kDocWithCdata = R"(<?xml version="1.0" encoding="UTF-8"?>
<g:Root xmlns:g="urn:g" version="1">
  <!-- a comment -->
  <Feature category="道路" empty="">
    <Property propertytypename="名前">  国道 <b>1</b> 号  </Property>
    <Geometry>
      <Point><Coordinates>1,2</Coordinates></Point>
    </Geometry>
  </Feature>
  <Feature>
    <Point/><![CDATA[ raw <text> ]]>
  </Feature>
</g:Root>
)";

}  // namespace

TEST(ElementTree, NodesAsTheMarkupReads) {
    ElementTree doc;
    ASSERT_TRUE(doc.loadXml(kDocWithCdata));
    const TreeNode root = doc.documentElement();
    EXPECT_EQ(root.name(), "g:Root");
    EXPECT_EQ(root.attribute("version"), "1");
    EXPECT_TRUE(root.parent().isNull());
    ASSERT_EQ(root.childNodes().size(), 2u);  // blanks and comments are not nodes
    const TreeNode feature = root.child("Feature");
    EXPECT_EQ(feature.attribute("category"), "道路");
    EXPECT_EQ(feature.attribute("empty"), "");
    // A present but empty attribute gives an empty string and a missing one gives no value, so
    // callers can tell the two apart.
    EXPECT_EQ(feature.attribute("missing"), std::nullopt);
    const TreeNode property = feature.firstChild();
    EXPECT_EQ(property.name(), "Property");
    EXPECT_EQ(property.attribute("propertytypename"), "名前");
    EXPECT_EQ(property.text(), "国道 1 号");
    EXPECT_EQ(property.nextSibling().name(), "Geometry");
    EXPECT_TRUE(property.nextSibling().nextSibling().isNull());
    EXPECT_EQ(property.parent(), feature);
    // The descendants' texts are joined before the outer blanks are dropped. The two blanks after
    // 号 ended Property's text and now stand inside, while the line breaks and indents between
    // elements add nothing.
    EXPECT_EQ(feature.text(), "国道 1 号  1,2");  // inner blanks of a text stay
    const TreeNode second = feature.nextSibling();
    EXPECT_EQ(second.child("Point").text(), "");
    EXPECT_EQ(second.text(), "raw <text>");
    // The CDATA section becomes a text node like any other, and its angle brackets are not read as
    // markup.
    EXPECT_EQ(second.childNodes().back().name(), "#text");
    EXPECT_TRUE(feature.child("point").isNull());
    EXPECT_TRUE(TreeNode().firstChild().isNull());
    EXPECT_EQ(TreeNode().text(), "");

    const auto points = doc.getElementsByTagName("Point");
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].child("Coordinates").text(), "1,2");
    EXPECT_EQ(points[1].parent(), second);
    // These are g:Root, two Feature, Property, b, Geometry, two Point and Coordinates; text nodes
    // are not counted.
    EXPECT_EQ(doc.getElementsByTagName("*").size(), 9u);
    // The search compares the name with its prefix, so the local name alone finds nothing.
    EXPECT_TRUE(doc.getElementsByTagName("Root").empty());
    EXPECT_EQ(doc.getElementsByTagName("g:Root").size(), 1u);
}

TEST(ElementTree, BrokenDocumentsAreRefused) {
    const std::string sjisAsUtf8 =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>" + *dorn::text::utf8ToCp932("道路") + "</a>";
    const std::string cases[] = {"<a><b></a>", "<a>", "", "not xml", sjisAsUtf8, "<a x=\"1\" x=\"2\"/>"};
    for (const std::string& c : cases) {
        SCOPED_TRACE(c);
        ElementTree doc;
        ParseError error;
        EXPECT_FALSE(doc.loadXml(c, &error));
        EXPECT_FALSE(doc.isLoaded());
        EXPECT_FALSE(error.message.empty());
        EXPECT_TRUE(doc.documentElement().isNull());
        EXPECT_TRUE(doc.getElementsByTagName("a").empty());
    }
    dorn::test::TempDir dir;
    const std::string sjis = *dorn::text::utf8ToCp932("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a n=\"地図\">道路</a>");
    dorn::test::writeFile(dir / "sjis.xml", sjis);
    ElementTree doc;
    ASSERT_TRUE(doc.load(dir / "sjis.xml"));
    EXPECT_EQ(doc.documentElement().text(), "道路");
    EXPECT_EQ(doc.documentElement().attribute("n"), "地図");
    // The document still holds sjis.xml here, so this also shows that a failed load drops the
    // earlier content.
    EXPECT_FALSE(doc.load(dir / "missing.xml"));
    EXPECT_FALSE(doc.isLoaded());
}
