// The reference type information component and its registration.
#include "refsymbol/TypeInfoComponent.h"

#include "refsymbol/IecDateTime.h"

#include "winplat/com.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace refsymbol {

namespace {

// g_created only ever rises, once per construction; g_alive rises with it and falls in the
// destructor, so created minus alive is the number of components already destroyed.
std::atomic<LONG> g_created{0};
std::atomic<LONG> g_alive{0};

// Guards every access to the UserTypes list; the list is a function-local static, so it exists
// before its first use.
std::mutex g_userTypesLock;
std::vector<std::pair<GUID, LONG>>& UserTypes() {
    static std::vector<std::pair<GUID, LONG>> types;
    return types;
}

// Linear search under the lock; on a miss `size` is left as it was and false is returned, so a
// caller must not rely on `size` after false.
bool FindUserTypeSize(const GUID& type, LONG& size) {
    std::lock_guard<std::mutex> lock(g_userTypesLock);
    for (const auto& [guid, s] : UserTypes()) {
        if (IsEqualGUID(guid, type)) {
            size = s;
            return true;
        }
    }
    return false;
}

// The kinds of literal a type code asks for: ES_ANY all four, a date or
// time type its own; None for any other code.
bool KindsOfTypeSpec(LONG typeSpec, bool kinds[5]) {
    // All five slots are cleared first, so the array is defined even when the code is rejected.
    for (int i = 0; i < 5; ++i)
        kinds[i] = false;
    switch (typeSpec) {
    case ES_ANY:
        // The loop starts at 1, so slot 0 stays false for ES_ANY.
        for (int i = 1; i < 5; ++i)
            kinds[i] = true;
        return true;
    case ES_TIME:
        kinds[static_cast<int>(IecLiteralKind::Duration)] = true;
        return true;
    case ES_DATE:
        kinds[static_cast<int>(IecLiteralKind::Date)] = true;
        return true;
    case ES_TOD:
        kinds[static_cast<int>(IecLiteralKind::TimeOfDay)] = true;
        return true;
    case ES_DT:
        kinds[static_cast<int>(IecLiteralKind::DateAndTime)] = true;
        return true;
    default:
        return false;
    }
}

// Only GetMemSizeForType and CheckDateTime do work; the reserved methods answer E_NOTIMPL.
class TypeInfoComponent final : public winplat::ComObject<ITypeInfoComponent, ITypeInfoDateTime> {
public:
    TypeInfoComponent() {
        g_created.fetch_add(1);
        g_alive.fetch_add(1);
    }

    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT Reserved6() override { return E_NOTIMPL; }

    // On E_POINTER or E_INVALIDARG nothing is written. Otherwise both outputs are zeroed first, so
    // a type without a size reports size 0 and TYPEINFO_STATUS_NO_SIZE with S_OK, not an error.
    // For example, GUID_NULL with ES_INT gives size 2 and status 0, while GUID_NULL with ES_ANY
    // gives size 0 and status NO_SIZE.
    HRESULT GetMemSizeForType(GUID type, LONG kind, ESTypeSpec* spec, LONG* size,
                              LONG* status) override {
        if (!spec || !size || !status)
            return E_POINTER;
        if (kind != 1)
            return E_INVALIDARG;
        *size = 0;
        *status = 0;
        LONG found = -1;
        // GUID_NULL selects an elementary type by `*spec`; any other GUID is looked up in the user
        // table, and `spec` is then ignored.
        if (IsEqualGUID(type, GUID_NULL))
            found = ElementaryTypeSize(*spec);
        else if (!FindUserTypeSize(type, found))
            found = -1;
        if (found < 0) {
            *status = TYPEINFO_STATUS_NO_SIZE;
            return S_OK;
        }
        *size = found;
        return S_OK;
    }

    // `*result` is set to IECLIT_SYNTAX before the type code is checked, so it holds that value
    // even when E_INVALIDARG is returned. A non-empty type name narrows the wanted kinds to its
    // own kind, which the code must allow. For example, ES_ANY with a name of kind Date accepts
    // only date literals, while ES_TIME with that name is E_INVALIDARG.
    HRESULT CheckDateTime(const char* typeName, const char* text, LONG typeSpec,
                          LONG* result) override {
        if (!text || !result)
            return E_POINTER;
        *result = IECLIT_SYNTAX;
        bool wanted[5];
        if (!KindsOfTypeSpec(typeSpec, wanted))
            return E_INVALIDARG;
        if (typeName && *typeName) {
            const IecLiteralKind named = IecKindOfTypeName(typeName);
            if (named == IecLiteralKind::None || !wanted[static_cast<int>(named)])
                return E_INVALIDARG; // an unknown name, or one the code contradicts
            for (int i = 0; i < 5; ++i)
                wanted[i] = i == static_cast<int>(named);
        }
        // A parse failure passes its own verdict through. A valid literal of a kind that is not
        // wanted gives IECLIT_KIND; for example, a duration checked under ES_DATE.
        const IecLiteralCheck check = CheckIecLiteral(text);
        if (check.verdict != IECLIT_VALID)
            *result = check.verdict;
        else
            *result = wanted[static_cast<int>(check.kind)] ? IECLIT_VALID : IECLIT_KIND;
        return S_OK;
    }

protected:
    // Being protected, it cannot be reached by a plain delete from outside the class hierarchy; it
    // is the only place g_alive falls.
    ~TypeInfoComponent() override { g_alive.fetch_sub(1); }
};

} // namespace

// -1 marks a code without a fixed size; 0 for ES_VOIDTYPE is a real size. GetMemSizeForType treats
// only negatives as missing, so void reports size 0 with status 0.
LONG ElementaryTypeSize(ESTypeSpec spec) {
    switch (spec) {
    case ES_VOIDTYPE:
        return 0;
    case ES_BOOL:
    case ES_BYTE:
    case ES_SHORTINT:
    case ES_USHORTINT:
        return 1;
    case ES_WORD:
    case ES_INT:
    case ES_UINT:
        return 2;
    case ES_DWORD:
    case ES_DOUBLEINT:
    case ES_UDOUBLEINT:
    case ES_REAL:
    case ES_SYSADDR:
    case ES_MEMADDR:
    case ES_TIME:
    case ES_DATE:
    case ES_TOD:
    case ES_DT:
    case ES_ALARMID:
        return 4;
    case ES_LWORD:
    case ES_LONGINT:
    case ES_ULONGINT:
    case ES_LREAL:
        return 8;
    case ES_STRING:
        return 81;
    default: // ANY and codes without a type
        return -1;
    }
}

// A negative size removes an existing entry and is ignored for an unknown GUID; otherwise the
// entry is overwritten or appended, so each GUID appears at most once.
void SetUserTypeSize(const GUID& type, LONG size) {
    std::lock_guard<std::mutex> lock(g_userTypesLock);
    auto& types = UserTypes();
    for (auto it = types.begin(); it != types.end(); ++it) {
        if (IsEqualGUID(it->first, type)) {
            if (size < 0)
                types.erase(it);
            else
                it->second = size;
            return;
        }
    }
    if (size >= 0)
        types.emplace_back(type, size);
}

void ClearUserTypeSizes() {
    std::lock_guard<std::mutex> lock(g_userTypesLock);
    UserTypes().clear();
}

// The cookie written here is what RevokeTypeInfoComponent later takes.
HRESULT RegisterTypeInfoComponent(DWORD* cookie) {
    if (!cookie)
        return E_POINTER;
    auto factory = winplat::MakeComObject<winplat::ClassFactory<TypeInfoComponent>>();
    return CoRegisterClassObject(CLSID_TypeInfoComponent, factory.Get(), CLSCTX_ALL,
                                 REGCLS_MULTIPLEUSE, cookie);
}

HRESULT RevokeTypeInfoComponent(DWORD cookie) {
    return CoRevokeClassObject(cookie);
}

LONG TypeInfoComponentsCreated() {
    return g_created.load();
}

LONG TypeInfoComponentsAlive() {
    return g_alive.load();
}

} // namespace refsymbol
