// Names in the hierarchy of structured variables and the relations between
// symbols that follow from them.
#include "symbol_test_support.h"

#include <gtest/gtest.h>

#include <string>

using symtest::TestSymbol;

// MakeGridName keeps the text after the last dot, so an index on the last part stays, a name
// ending in a dot gives empty text, and a name without a dot is kept whole.
TEST(HierarchyNames, GridName) {
    const struct {
        const char* name;
        const char* grid;
    } cases[] = {{"a.b.c", "c"},     {"abc", "abc"}, {"a[1].b", "b"},
                 {"a.b[2]", "b[2]"}, {"a.", ""},     {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSymbol s;
        EXPECT_EQ(s.MakeGridName(c.name), c.grid);
    }
}

// In every case one dot goes in front of the last "[", even at the start of the name or when the
// bracket is never closed; "a[1][2]" gives "a[1].[2]", and a name without "[" stays unchanged.
TEST(HierarchyNames, StructuredName) {
    const struct {
        const char* name;
        const char* structured;
    } cases[] = {{"a[3]", "a.[3]"}, {"a[1][2]", "a[1].[2]"}, {"a.b", "a.b"},
                 {"[1]", ".[1]"},   {"a[", "a.["},           {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSymbol s;
        EXPECT_EQ(s.MakeStructuredName(c.name), c.structured);
    }
}

// The father is the structured path of the parent node, in which an indexed element is a child of
// its array: a[1].b has the father "a.a[1]", and a[1].b[2].c has "a.a[1].b.b[2]", each indexed
// part preceded by its bare name.
TEST(HierarchyNames, FatherOfWellFormedNames) {
    const struct {
        const char* name;
        const char* father;
    } cases[] = {
        {"a.b", "a"},
        {"a[1].b", "a.a[1]"},
        {"a[1]", "a"},
        {"s.t[2]", "s.t"},
        {"s.a[1].b", "s.a.a[1]"},
        {"x", ""},
        {"", ""},
        {"a.b.c", "a.b"},
        {"a[1].b[2].c", "a.a[1].b.b[2]"},
        {"a[1][2].b", "a.a[1].[2]"},
        {"a[1][2]", "a.a[1]"},
        {"a .b", "a"}, // trailing white space goes
        {"a\t.b", "a"},
        {"[1].b", ".[1]"},
        {"a]b[1].c", "a]b.a]b[1]"},
        {"%IX0.1", "%IX0"}, // the derivation itself does not know process images
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSymbol s;
        // Vater starts as "old", so each case shows that setFather overwrites it, with empty text
        // for a top-level name as well.
        s.Vater = "old";
        s.BasisESName = c.name;
        s.setFather();
        EXPECT_EQ(s.Get_Vater(), c.father);
    }
}

// A "[" that is never closed cannot name an element: the text from it on is
// taken as it stands and the derivation ends.
TEST(HierarchyNames, FatherOfNamesWithAnUnclosedBracket) {
    // Trace of "a[1.b": the "[" is never closed, so "a[1" is kept whole and, like any indexed
    // part, preceded by its name "a", giving "a.a[1".
    const struct {
        const char* name;
        const char* father;
    } cases[] = {
        {"a[1.b", "a.a[1"}, {"s.t[x.y[2]", "s.t.t[x.y"}, {"a[1].b[.c", "a.a[1].b.b["},
        {"[.x", ".["},      {"a[b[c.d", "a.a[b[c"},      {"a[[[[.z", "a.a[[[["},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSymbol s;
        s.BasisESName = c.name;
        s.setFather();
        EXPECT_EQ(s.Get_Vater(), c.father);
    }
}

TEST(HierarchyNames, LongNamesEndWithAFatherOfBoundedLength) {
    // Many levels, indices and unclosed brackets: the father never grows
    // beyond twice the name.
    std::string name;
    // The parts end in turn in "[", "]." and ".", so each "[" closes one part later in a name of
    // 2000 parts.
    for (int i = 0; i < 2000; ++i)
        name += "m" + std::to_string(i) + (i % 3 == 0 ? "[" : i % 3 == 1 ? "]." : ".");
    name += "leaf";
    TestSymbol s;
    s.BasisESName = CString(name);
    s.setFather();
    EXPECT_FALSE(s.Get_Vater().IsEmpty());
    EXPECT_LE(s.Get_Vater().GetLength(), 2 * static_cast<int>(name.size()));

    std::string unclosed(10000, '[');
    unclosed += ".x";
    s.BasisESName = CString(unclosed);
    s.setFather();
    // As with "[.x" above, the whole run of ten thousand unclosed brackets is kept as one part
    // after a dot.
    EXPECT_EQ(s.Get_Vater().str(), "." + std::string(10000, '['));
}

namespace {

// Builds a symbol with its names, its father and its object id set directly, without setFather;
// object defaults to "{A}", so a test names it only when it must differ.
TestSymbol Node(const char* basis, const char* structured, const char* father,
                const char* object = "{A}") {
    TestSymbol s;
    s.BasisESName = basis;
    s.StrukturierterName = structured;
    s.Vater = father;
    s.ObjektID = object;
    return s;
}

} // namespace

TEST(HierarchyRelations, ChildAndExpanded) {
    // A symbol with a father is a child, but a process-image name such as "%IX0.0" is not, even
    // with a father.
    EXPECT_EQ(Node("a.b", "a.b", "a").IsChild(), 1);
    EXPECT_EQ(Node("a", "a", "").IsChild(), 0);
    EXPECT_EQ(Node("%IX0.0", "%IX0.0", "x").IsChild(), 0);
    TestSymbol s;
    EXPECT_EQ(s.IsExpanded(), 0);
    // Only the exact text "JA" marks a symbol as expanded; the lower-case text does not.
    s.Expanded = "JA";
    EXPECT_EQ(s.IsExpanded(), 1);
    s.Expanded = "ja";
    EXPECT_EQ(s.IsExpanded(), 0);
}

TEST(HierarchyRelations, BrotherParentDescendant) {
    const TestSymbol array = Node("a", "a", "");
    const TestSymbol element = Node("a[1]", "a.a[1]", "a");
    const TestSymbol element2 = Node("a[2]", "a.a[2]", "a");
    const TestSymbol member = Node("a[1].b", "a.a[1].b", "a.a[1]");
    const TestSymbol deep = Node("a[1].b.c", "a.a[1].b.c", "a.a[1].b");
    const TestSymbol other = Node("ab.c", "ab.c", "ab");
    const TestSymbol top2 = Node("z", "z", "");
    const TestSymbol elsewhere = Node("a[1]", "a.a[1]", "a", "{B}");
    // The process-image basis name keeps image out of every relation, even though its structured
    // name and father are those of a node.
    const TestSymbol image = Node("%IX1.0", "a", "a");

    struct Case {
        const char* name;
        const TestSymbol& self;
        const TestSymbol& other;
        int brother, parent, descendant;
    };
    // In "prefix is not a node", the father "ab" only begins with the text "a", and that does not
    // make ab.c a descendant of a; in "same node", a symbol counts as its own brother.
    const Case cases[] = {
        {"elements of one array", element, element2, 1, 0, 0},
        {"array and its element", array, element, 0, 1, 0},
        {"element and its array", element, array, 0, 0, 1},
        {"member and the array", member, array, 0, 0, 1},
        {"deep member and the element", deep, element, 0, 0, 1},
        {"element and a member", element, member, 0, 1, 0},
        {"top-level symbols", array, top2, 0, 0, 0},
        {"other object", element, elsewhere, 0, 0, 0},
        {"prefix is not a node", other, array, 0, 0, 0},
        {"same node", element, element, 1, 0, 0},
        {"process image", image, array, 0, 0, 0},
        {"process image other side", array, image, 0, 0, 0},
    };
    // Each pair is checked for all three relations, so every case also states which relations must
    // not hold.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.self.IsBrother(c.other), c.brother);
        EXPECT_EQ(c.self.IsParent(c.other), c.parent);
        EXPECT_EQ(c.self.IsNachkomme(c.other), c.descendant);
    }
}
