// A reference symbol data server: answers the operations of
// IEKMSymboldatenserver that the symbol model calls (array values, array
// length, enumeration values, unit texts, maximum string length) from an
// in-memory table of symbols, so that the library's server calls run
// against something real.
//
// Symbols are found by their object id and their key; keys are 4-byte
// integer variants (VT_I4). The server counts the calls of each slot and can
// be told to fail a slot, for tests of the failure paths. It is meant for
// one thread at a time.
//
//     auto server = winplat::MakeComObject<refsymbol::ReferenceSymbolServer>();
//     refsymbol::ServerSymbol s;
//     s.objectId = object; s.key = 7; s.arrayLength = 3;
//     s.elements = {refsymbol::OwnedVariant::Long(1), ...};
//     server->AddSymbol(std::move(s));
//     symbol.AddComplete(out, server.Get(), 0);
#pragma once

#include "IEKMSymboldatenserver.h"

#include "winplat/com.h"
#include "winplat/oleauto.h"

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace refsymbol {

// A VARIANT that owns its value (a BSTR, an array) and copies deeply.
class OwnedVariant {
public:
    OwnedVariant() { VariantInit(&v_); }
    explicit OwnedVariant(const VARIANT& v);
    OwnedVariant(const OwnedVariant& other);
    OwnedVariant& operator=(const OwnedVariant& other);
    ~OwnedVariant() { VariantClear(&v_); }

    static OwnedVariant Long(LONG value);   // VT_I4
    static OwnedVariant Short(SHORT value); // VT_I2
    static OwnedVariant Byte(BYTE value);   // VT_UI1
    static OwnedVariant Bool(bool value);   // VT_BOOL
    static OwnedVariant Real(float value);  // VT_R4
    static OwnedVariant Double(double value);
    static OwnedVariant Text(const std::u16string& value); // VT_BSTR

    const VARIANT& get() const { return v_; }
    VARIANT& get() { return v_; }

private:
    VARIANT v_;
};

// What the server knows about one symbol.
struct ServerSymbol {
    GUID objectId = GUID_NULL;
    LONG key = 0; // matched against a VT_I4 key
    // Slot 6: the enumeration's names and values, in this order.
    std::vector<std::pair<std::string, LONG>> enumValues;
    // Slot 6 reports the values as 2-byte integers (VT_I2) when set.
    bool enumValuesAsShort = false;
    // Slot 19: the number of elements; negative when the symbol is no array
    // (the call then reports a status).
    LONG arrayLength = -1;
    // Slots 4 and 5: the element values; none for a symbol without them.
    std::vector<OwnedVariant> elements;
    // Slot 22: the maximum length of a STRING value; negative for none.
    LONG maxStringLength = -1;
};

// The status the server reports for a symbol, unit or read it does not know.
inline constexpr LONG REFSERVER_STATUS_UNKNOWN = 1;

class ReferenceSymbolServer final : public winplat::ComObject<IEKMSymboldatenserver> {
public:
    ReferenceSymbolServer() = default;

    // Adds or replaces the symbol of (objectId, key).
    void AddSymbol(ServerSymbol symbol);
    // The texts of a unit; slot 18 answers them, the unit itself first.
    void AddUnit(LONG unitId, std::vector<std::u16string> texts);

    // Makes `slot` (4, 5, 6, 18, 19 or 22) answer `hr` and `status`. With
    // `withData` and a successful `hr` the slot first does its normal work
    // (so it hands out its data as on success) and then reports them;
    // otherwise it hands out nothing.
    void FailSlot(int slot, HRESULT hr, LONG status, bool withData = false);
    void ClearFailures();

    // How often a slot was called since the server was made.
    int Calls(int slot) const;
    // The pass-through number of the last slot-4 call.
    ULONG LastPassThrough() const { return lastPassThrough_; }
    // The object id and key of the last call that carried them.
    GUID LastObjectId() const { return lastObjectId_; }

    // IEKMSymboldatenserver
    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT OpenArrayValues(GUID objectId, VARIANT key, ULONG passThrough, LONG* a, LONG* b,
                            LONG* status) override;
    HRESULT GetArrayValues(GUID objectId, LONG fixed64, LONG a, LONG b, LONG* count,
                           ESArrayElement** entries, LONG* status) override;
    HRESULT GetEnumValues(GUID objectId, VARIANT key, LONG* count, ESEnumEntry** entries,
                          LONG* status) override;
    HRESULT Reserved7() override { return E_NOTIMPL; }
    HRESULT Reserved8() override { return E_NOTIMPL; }
    HRESULT Reserved9() override { return E_NOTIMPL; }
    HRESULT Reserved10() override { return E_NOTIMPL; }
    HRESULT Reserved11() override { return E_NOTIMPL; }
    HRESULT Reserved12() override { return E_NOTIMPL; }
    HRESULT Reserved13() override { return E_NOTIMPL; }
    HRESULT Reserved14() override { return E_NOTIMPL; }
    HRESULT Reserved15() override { return E_NOTIMPL; }
    HRESULT Reserved16() override { return E_NOTIMPL; }
    HRESULT Reserved17() override { return E_NOTIMPL; }
    HRESULT GetUnitTexts(GUID objectId, LONG unitId, LONG* count, BSTR** texts,
                         LONG* status) override;
    HRESULT GetArrayLength(GUID objectId, VARIANT key, LONG* length, LONG* status) override;
    HRESULT Reserved20() override { return E_NOTIMPL; }
    HRESULT Reserved21() override { return E_NOTIMPL; }
    HRESULT GetMaxStringLength(GUID objectId, VARIANT key, LONG* maxLength, LONG* status) override;

protected:
    ~ReferenceSymbolServer() override;

private:
    struct Failure {
        bool active = false;
        HRESULT hr = S_OK;
        LONG status = 0;
        bool withData = false;
    };

    const ServerSymbol* Find(const GUID& objectId, const VARIANT& key) const;
    // Counts the call; true when the slot is told to fail without data.
    bool Enter(int slot, HRESULT& hr, LONG* status);
    // Applies a failure with data after the normal work.
    HRESULT Leave(int slot, HRESULT hr, LONG* status) const;
    void ReleaseElements();

    std::vector<ServerSymbol> symbols_;
    std::map<LONG, std::vector<std::u16string>> units_;
    std::array<Failure, 23> failures_{};
    std::array<int, 23> calls_{};
    ULONG lastPassThrough_ = 0;
    GUID lastObjectId_ = GUID_NULL;
    // The element values handed out by slot 5; they stay the server's and
    // live until the next slot-5 call or the server's end.
    std::vector<ESArrayElement> handedOut_;
};

} // namespace refsymbol
