// The symbol data server is called through its table of slots: the named
// operations must sit at the positions the server's other clients use.
#include "IEKMSymboldatenserver.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

// Each operation answers with its own slot number.
class SlotServer : public IEKMSymboldatenserver {
public:
    // Each operation returns its own slot number, so a call through the table shows which slot it
    // reached; QueryInterface, AddRef and Release fill slots 0 to 2.
    HRESULT QueryInterface(REFIID, void**) override { return 0; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 2; }
    // The Reserved entries fill the unnamed slots so that each named operation lands at its
    // position.
    HRESULT Reserved3() override { return 3; }
    HRESULT OpenArrayValues(GUID, VARIANT, ULONG, LONG*, LONG*, LONG*) override { return 4; }
    HRESULT GetArrayValues(GUID, LONG, LONG, LONG, LONG*, ESArrayElement**, LONG*) override {
        return 5;
    }
    HRESULT GetEnumValues(GUID, VARIANT, LONG*, ESEnumEntry**, LONG*) override { return 6; }
    HRESULT Reserved7() override { return 7; }
    HRESULT Reserved8() override { return 8; }
    HRESULT Reserved9() override { return 9; }
    HRESULT Reserved10() override { return 10; }
    HRESULT Reserved11() override { return 11; }
    HRESULT Reserved12() override { return 12; }
    HRESULT Reserved13() override { return 13; }
    HRESULT Reserved14() override { return 14; }
    HRESULT Reserved15() override { return 15; }
    HRESULT Reserved16() override { return 16; }
    HRESULT Reserved17() override { return 17; }
    HRESULT GetUnitTexts(GUID, LONG, LONG*, BSTR**, LONG*) override { return 18; }
    HRESULT GetArrayLength(GUID, VARIANT, LONG*, LONG*) override { return 19; }
    HRESULT Reserved20() override { return 20; }
    HRESULT Reserved21() override { return 21; }
    HRESULT GetMaxStringLength(GUID, VARIANT, LONG*, LONG*) override { return 22; }
};

// Calls the operation in table position `slot` the way a client built
// against the table alone would.
template <class Fn, class... Args> HRESULT CallSlot(IEKMSymboldatenserver* s, int slot, Args... a) {
    // Reads the table pointer stored at the start of the object, where COM and the usual C++ ABI
    // place it; table[slot] is the entry at that position.
    auto table = *reinterpret_cast<void***>(s);
    // The object goes in as the first argument, in place of this; Fn must match the parameters of
    // the slot exactly.
    return reinterpret_cast<Fn>(table[slot])(s, a...);
}

} // namespace

TEST(SymbolServerInterface, NamedOperationsSitAtTheirSlots) {
    SlotServer server;
    // VariantInit gives an empty VARIANT; the stubs never read it.
    VARIANT key;
    VariantInit(&key);
    LONG a = 0, b = 0, status = 0, count = 0;
    using Slot4 = HRESULT (*)(IEKMSymboldatenserver*, GUID, VARIANT, ULONG, LONG*, LONG*, LONG*);
    using Slot5 =
        HRESULT (*)(IEKMSymboldatenserver*, GUID, LONG, LONG, LONG, LONG*, ESArrayElement**, LONG*);
    using Slot6 = HRESULT (*)(IEKMSymboldatenserver*, GUID, VARIANT, LONG*, ESEnumEntry**, LONG*);
    using Slot18 = HRESULT (*)(IEKMSymboldatenserver*, GUID, LONG, LONG*, BSTR**, LONG*);
    using Slot19 = HRESULT (*)(IEKMSymboldatenserver*, GUID, VARIANT, LONG*, LONG*);
    ESArrayElement* elements = nullptr;
    ESEnumEntry* entries = nullptr;
    BSTR* texts = nullptr;
    // The argument values only need the right types; every stub ignores them and returns its slot
    // number.
    EXPECT_EQ(CallSlot<Slot4>(&server, 4, GUID_NULL, key, 7u, &a, &b, &status), 4);
    EXPECT_EQ(CallSlot<Slot5>(&server, 5, GUID_NULL, 64, a, b, &count, &elements, &status), 5);
    EXPECT_EQ(CallSlot<Slot6>(&server, 6, GUID_NULL, key, &count, &entries, &status), 6);
    EXPECT_EQ(CallSlot<Slot18>(&server, 18, GUID_NULL, 1, &count, &texts, &status), 18);
    EXPECT_EQ(CallSlot<Slot19>(&server, 19, GUID_NULL, key, &count, &status), 19);
    // GetMaxStringLength has the same parameters as GetArrayLength, so the Slot19 type also serves
    // for slot 22.
    EXPECT_EQ(CallSlot<Slot19>(&server, 22, GUID_NULL, key, &count, &status), 22);
}

TEST(SymbolServerInterface, DescriptorKeepsItsFieldOrder) {
    // Pointers are 8 bytes here; the order and the widths of the other
    // fields are those of the server's descriptor.
    EXPECT_LT(offsetof(ESSymDsc, name), offsetof(ESSymDsc, typeName));
    EXPECT_LT(offsetof(ESSymDsc, typeName), offsetof(ESSymDsc, designation));
    // symClass and typeSpec each span exactly 4 bytes up to the next field, with no padding
    // between symClass, typeSpec and flags.
    EXPECT_EQ(offsetof(ESSymDsc, typeSpec), offsetof(ESSymDsc, symClass) + 4);
    EXPECT_EQ(offsetof(ESSymDsc, flags), offsetof(ESSymDsc, typeSpec) + 4);
    // The three value fields start 16 bytes apart, and unitId starts 16 bytes after the third one.
    EXPECT_EQ(offsetof(ESSymDsc, secondValue), offsetof(ESSymDsc, initialValue) + 16);
    EXPECT_EQ(offsetof(ESSymDsc, thirdValue), offsetof(ESSymDsc, secondValue) + 16);
    EXPECT_EQ(offsetof(ESSymDsc, unitId), offsetof(ESSymDsc, thirdValue) + 16);
    EXPECT_EQ(sizeof(ESSymDsc::symClass), 4u);
    EXPECT_EQ(sizeof(ESSymDsc::unitId), 4u);
}
