/*
 * Tests the winplat CArray and CMap containers with CString values. For CArray, it covers
 * index-based add, insert, remove and grow, deep copies and bounds-checked access. For CMap, it
 * covers set, lookup, removal and walking entries through a POSITION cursor.
 */
#include "winplat/collections.h"
#include "winplat/cstring.h"

#include <gtest/gtest.h>

TEST(CArray, GrowInsertRemove) {
    CArray<CString, CString&> a;
    EXPECT_TRUE(a.IsEmpty());
    CString x("x"), y("y"), z("z");
    EXPECT_EQ(a.Add(x), 0);
    EXPECT_EQ(a.Add(z), 1);
    a.InsertAt(1, y);
    ASSERT_EQ(a.GetSize(), 3);
    EXPECT_EQ(a[0], "x");
    EXPECT_EQ(a[1], "y");
    EXPECT_EQ(a[2], "z");
    a.RemoveAt(0, 2);
    EXPECT_EQ(a.GetSize(), 1);
    EXPECT_EQ(a[0], "z");
    a.RemoveAt(5); // outside: ignored
    // Growing from size 1 to index 3 fills indexes 1 and 2 with default (empty) strings.
    a.SetAtGrow(3, x);
    EXPECT_EQ(a.GetSize(), 4);
    EXPECT_EQ(a[2], "");
    EXPECT_EQ(a.GetUpperBound(), 3);
    CArray<CString, CString&> b;
    b.Copy(a);
    b[0] = "changed";
    EXPECT_EQ(a[0], "z"); // deep copy
    // Append returns the index where the appended elements start, which is b's old size of 4.
    EXPECT_EQ(b.Append(a), 4);
    EXPECT_EQ(b.GetSize(), 8);
    a.SetSize(0);
    EXPECT_TRUE(a.IsEmpty());
    // GetAt is bounds-checked and throws on an empty array.
    EXPECT_THROW(a.GetAt(0), std::out_of_range);
}

TEST(CArray, GrowingWithItsOwnElement) {
    // The value passed may be an element of the array itself; growing must
    // not read it after the elements moved.
    CArray<CString, CString&> a;
    CString big(std::string(100, 'x'));
    a.Add(big);
    a.SetAtGrow(1000, a[0]);
    EXPECT_EQ(a[1000], CString(std::string(100, 'x')));
    // Inserting past the end pads up to index 2000, then adds three copies, giving 2003 elements.
    a.InsertAt(2000, a[1000], 3);
    EXPECT_EQ(a.GetSize(), 2003);
    EXPECT_EQ(a[2002], CString(std::string(100, 'x')));
}

TEST(CMap, LookupAndIteration) {
    CMap<long, long, CString, CString&> m;
    CString b("b");
    m.SetAt(2, b);
    CString a("a");
    m.SetAt(-1, a);
    // operator[] on an existing key replaces its value.
    m[2] = "two";
    CString v;
    EXPECT_TRUE(m.Lookup(2, v));
    EXPECT_EQ(v, "two");
    EXPECT_FALSE(m.Lookup(3, v));
    EXPECT_EQ(m.GetCount(), 2);

    std::vector<long> keys;
    POSITION pos = m.GetStartPosition();
    while (pos) {
        long k;
        CString t;
        m.GetNextAssoc(pos, k, t);
        keys.push_back(k);
    }
    // Iteration yields -1 before 2, even though 2 was inserted first.
    EXPECT_EQ(keys, (std::vector<long>{-1, 2}));
    EXPECT_TRUE(m.RemoveKey(-1));
    EXPECT_FALSE(m.RemoveKey(-1));
    m.RemoveAll();
    // After RemoveAll the start position is null, so a walk loop ends at once.
    EXPECT_EQ(m.GetStartPosition(), nullptr);
}
