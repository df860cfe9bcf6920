// CConvertInfoHelper: conversion facts in the project storage stream
// "wr9t_converter_infos".
#include "CConvertInfoHelper.h"

#include "CLineLexer.h"
#include "IMC_Project.h"
#include "wFunctionsStream.h"

#include "winplat/codepage.h"
#include "winplat/oleauto.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The name of the project stream that holds the five key lines.
constexpr const char* kStreamName = "wr9t_converter_infos";

// The ids the lexer returns for each key in kKeys; GetValues switches on them.
enum Key : std::int32_t {
    kMinor = 1,
    kMajor = 2,
    kInstances = 3,
    kTmpFile = 4,
    kInternalVersion = 5,
};

// Sorted by signed bytes, as the lexer's search needs.
const CLineLexer::KeyIdent kKeys[] = {
    {"<INSTANCES>=", kInstances},    {"<ORIG_INT_VER>=", kInternalVersion},
    {"<ORIG_VERSION_MAJ>=", kMajor}, {"<ORIG_VERSION_MIN>=", kMinor},
    {"<TMP_FILE>=", kTmpFile},
};
constexpr int kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);

// The longest line the reader takes, line feed included.
constexpr std::size_t kLineBuffer = 256;

// Given out by CanReconvertProject when no temporary file name is stored.
constexpr const char* kDefaultInternalVersion = "68.11.00.00";

// Group and bit of the project settings flags that SetConversionInfoBit and IsConversionInfoBitSet
// share.
constexpr std::int32_t kSettingsFlagGroup = 3;
constexpr ULONG kConversionInfoBit = 1;

// A signed decimal number as the C library's conversion reads it: leading
// white space, an optional sign, digits up to the first other character; no
// digits give 0. The value is taken modulo 2^32, so an unsigned number
// written in decimal reads back as the same 32 bits.
std::uint32_t ParseDecimal(const char* text) {
    // A null text reads as empty and so gives 0.
    const char* p = text ? text : "";
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    std::uint32_t value = 0;
    while (*p >= '0' && *p <= '9')
        value = value * 10u + static_cast<std::uint32_t>(*p++ - '0');
    // The negation is done in unsigned arithmetic: "-1" gives 0u - 1 = 4294967295, which a LONG
    // cast turns back into -1; digits beyond 2^32 wrap without error.
    return negative ? 0u - value : value;
}

char* NewText(std::string_view text) {
    // nothrow new gives null on failure, and the caller then receives a null pointer; a copy is
    // released with delete[].
    char* copy = new (std::nothrow) char[text.size() + 1];
    if (copy) {
        std::memcpy(copy, text.data(), text.size());
        copy[text.size()] = '\0';
    }
    return copy;
}

// Whether a "<KEY>=text" line comes back whole through the reader.
bool Storable(std::string_view key, const char* text) {
    const std::size_t length = std::strlen(text);
    // The key, the text and the line feed must fit the 256-byte line buffer; with "<TMP_FILE>="
    // (11 characters) the text may hold at most 244.
    return std::memchr(text, '\n', length) == nullptr && key.size() + length + 1 <= kLineBuffer;
}

} // namespace

// Each optional is set only when its line was read; instances carries its own flag.
struct CConvertInfoHelper::Values {
    bool hasInstances = false;
    LONG instances = 0;
    std::optional<ULONG> minor;
    std::optional<ULONG> major;
    std::optional<std::string> tmpFile;
    std::optional<std::string> internalVersion;

    // The version record with the fields that were read.
    void FillVersion(ES_ProjVersion& version) const {
        // Fields that were not read leave the caller's value as it was, which is why callers start
        // from {0, 0}.
        if (major)
            version.major = *major;
        if (minor)
            version.minor = *minor;
    }
};

CConvertInfoHelper::CConvertInfoHelper(IUnknown* project) : storage(nullptr) {
    // storage stays null with a null project or a failed query, and each method checks it before
    // use.
    if (project &&
        FAILED(project->QueryInterface(IID_IMC_ProjectStorage, reinterpret_cast<void**>(&storage))))
        storage = nullptr;
}

CConvertInfoHelper::CConvertInfoHelper(const CConvertInfoHelper& other) : storage(other.storage) {
    if (storage)
        storage->AddRef();
}

CConvertInfoHelper& CConvertInfoHelper::operator=(const CConvertInfoHelper& other) {
    // AddRef comes before Release, so assigning an object to itself cannot drop the last
    // reference.
    if (other.storage)
        other.storage->AddRef();
    if (storage)
        storage->Release();
    storage = other.storage;
    return *this;
}

CConvertInfoHelper::~CConvertInfoHelper() {
    if (storage)
        storage->Release();
}

void CConvertInfoHelper::Synchronize() const {
    if (!storage)
        return;
    // Storage without the sync interface is left as it is.
    winplat::ComPtr<IMC_StorageSync> sync;
    if (SUCCEEDED(storage->QueryInterface(IID_IMC_StorageSync, sync.ReleaseAndGetVoidAddress())) &&
        sync)
        sync->Synchronize(MC_SYNC_STREAMS);
}

bool CConvertInfoHelper::GetValues(Values& values) const {
    // Synchronized first so that the read sees the current stream contents.
    Synchronize();
    if (!storage)
        return false;
    winplat::ComPtr<IStream> stream;
    if (FAILED(storage->OpenProjectStream(kStreamName, stream.ReleaseAndGetAddressOf(),
                                          MC_STREAM_PROJECT, MC_STREAM_READWRITE)) ||
        !stream)
        return false;

    try {
        // Constructing the lexer can throw bad_alloc, which is caught below; in that case nothing
        // is read.
        CLineLexer lexer(kLineBuffer, kKeys, kKeyCount, '\n');
        for (;;) {
            const int found = lexer.ParseLine(stream.Get(), kKeys, kKeyCount, '\n');
            // Reading stops at the end of the stream or when the lexer reports no separator;
            // whatever was read before stays in values.
            if (found == CLineLexer::LexEndOfInput || found == CLineLexer::LexNoSeparator)
                break;
            const char* value = lexer.Value();
            switch (found) {
            case kMinor:
                // A key that appears twice keeps the value from its later line.
                values.minor = ParseDecimal(value);
                break;
            case kMajor:
                values.major = ParseDecimal(value);
                break;
            case kInstances:
                values.instances = static_cast<LONG>(ParseDecimal(value));
                values.hasInstances = true;
                break;
            case kTmpFile:
                values.tmpFile = value ? value : "";
                break;
            case kInternalVersion:
                values.internalVersion = value ? value : "";
                break;
            default: // empty lines, comments, other keys
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        // No line buffer: nothing more is read.
    }
    // True only when an INSTANCES line was read; the other fields may be filled either way, and
    // GetInfos and GetTmpFileName use them while ignoring the result.
    return values.hasInstances;
}

void CConvertInfoHelper::StoreValues(LONG instances, const ES_ProjVersion& version,
                                     const char* tmpFile, const char* internalVersion) const {
    if (!storage)
        return;
    winplat::ComPtr<IStream> stream;
    if (SUCCEEDED(storage->CreateProjectStream(kStreamName, stream.ReleaseAndGetAddressOf(),
                                               MC_STREAM_PROJECT, MC_STREAM_READWRITE)) &&
        stream) {
        char numbers[3][16];
        // Sixteen characters hold any 32-bit number with its sign and terminator.
        std::snprintf(numbers[0], sizeof numbers[0], "%u", static_cast<unsigned>(version.minor));
        std::snprintf(numbers[1], sizeof numbers[1], "%u", static_cast<unsigned>(version.major));
        std::snprintf(numbers[2], sizeof numbers[2], "%d", static_cast<int>(instances));
        std::strstream text;
        // All five lines are written every time, each ending in a line feed, in the order minor,
        // major, instances, temporary file, internal version; a null text is written as empty.
        text << "<ORIG_VERSION_MIN>=" << numbers[0] << '\n'
             << "<ORIG_VERSION_MAJ>=" << numbers[1] << '\n'
             << "<INSTANCES>=" << numbers[2] << '\n'
             << "<TMP_FILE>=" << (tmpFile ? tmpFile : "") << '\n'
             << "<ORIG_INT_VER>=" << (internalVersion ? internalVersion : "") << '\n';
        wFunctions::WriteStrStream(text, stream.Get());
        // Released before Synchronize so that the stream is no longer held open.
        stream.Reset();
    }
    // Runs even when the stream could not be created.
    Synchronize();
}

bool CConvertInfoHelper::InitInfos(ES_ProjVersion& version, const char* tmpFile,
                                   const char* internalVersion) const {
    if (!storage || !tmpFile || !internalVersion)
        return false;
    // A stream the reader cannot give back whole would make every later
    // read-modify-write silently do nothing.
    if (!Storable("<TMP_FILE>=", tmpFile) || !Storable("<ORIG_INT_VER>=", internalVersion))
        return false;
    // The count starts at 1 for a new stream.
    StoreValues(1, version, tmpFile, internalVersion);
    return true;
}

void CConvertInfoHelper::IncreaseValueBy(LONG delta) const {
    Values values;
    // Nothing is written unless INSTANCES and both text lines were read, so a stream that lacks
    // one of them is left unchanged.
    if (!GetValues(values) || !values.tmpFile || !values.internalVersion)
        return;
    ES_ProjVersion version{0, 0};
    values.FillVersion(version);
    // Wraps around rather than overflow: the count has no bounds.
    const LONG count = static_cast<LONG>(static_cast<std::uint32_t>(values.instances) +
                                         static_cast<std::uint32_t>(delta));
    // With instances 2147483647 and delta 1 the sum is 0x80000000, so -2147483648 is stored; the
    // other fields are written back as they were read.
    StoreValues(count, version, values.tmpFile->c_str(), values.internalVersion->c_str());
}

// Post-increment and post-decrement change the stored count by one and return nothing.
void CConvertInfoHelper::operator++(int) const {
    IncreaseValueBy(1);
}

void CConvertInfoHelper::operator--(int) const {
    IncreaseValueBy(-1);
}

bool CConvertInfoHelper::IsReconversionSupported(ES_ProjVersion& version) const {
    // Only projects of major version 3 or higher can be reconverted.
    return version.major >= 3u;
}

bool CConvertInfoHelper::CanReconvertProject(ES_ProjVersion& version,
                                             char** internalVersion) const {
    Values values;
    // False without an INSTANCES line; version then keeps its own values.
    if (!GetValues(values))
        return false;
    values.FillVersion(version);
    // Reconversion needs a count of zero; version is filled even when false is returned here.
    if (values.instances != 0 || !IsReconversionSupported(version))
        return false;
    if (internalVersion) {
        // With a stored temporary file name, the stored internal version is copied, and the output
        // is left untouched if there is none; otherwise the default is copied. Either way the
        // caller owns a text it releases with delete[].
        if (values.tmpFile && !values.tmpFile->empty()) {
            if (values.internalVersion)
                *internalVersion = NewText(*values.internalVersion);
        } else {
            // A copy as well, so that the caller releases the text whatever
            // it holds.
            *internalVersion = NewText(kDefaultInternalVersion);
        }
    }
    return true;
}

void CConvertInfoHelper::GetInfos(ES_ProjVersion& version, char** tmpFile, char** internalVersion) {
    Values values;
    // The result is ignored: fields read before a missing INSTANCES line are still handed out, and
    // absent ones leave the outputs untouched.
    GetValues(values);
    values.FillVersion(version);
    if (tmpFile && values.tmpFile)
        *tmpFile = NewText(*values.tmpFile);
    if (internalVersion && values.internalVersion)
        *internalVersion = NewText(*values.internalVersion);
}

void CConvertInfoHelper::GetTmpFileName(char** tmpFile) {
    Values values;
    GetValues(values);
    if (tmpFile && values.tmpFile)
        *tmpFile = NewText(*values.tmpFile);
}

void CConvertInfoHelper::ResetTmpFileName() {
    Values values;
    // Keeps the count, the version and the internal version while the temporary file name is
    // written as empty.
    if (!GetValues(values) || !values.internalVersion)
        return;
    ES_ProjVersion version{0, 0};
    values.FillVersion(version);
    StoreValues(values.instances, version, "", values.internalVersion->c_str());
}

void CConvertInfoHelper::RemoveStream() const {
    Values values;
    // The temporary file is deleted and the stream rewritten with an empty name first, so that if
    // the stream cannot be removed below it no longer names a deleted file.
    if (GetValues(values)) {
        if (values.tmpFile && !values.tmpFile->empty()) {
            // Paths are stored in the ANSI code page; the file system's
            // names are UTF-8. A failure is of no consequence.
            const std::string path = winplat::AnsiToUtf8(*values.tmpFile);
            std::remove(path.c_str());
        }
        if (values.internalVersion) {
            ES_ProjVersion version{0, 0};
            values.FillVersion(version);
            StoreValues(values.instances, version, "", values.internalVersion->c_str());
        }
    }
    if (!storage)
        return;
    winplat::ComPtr<IMC_StorageElements> elements;
    if (FAILED(storage->QueryInterface(IID_IMC_StorageElements,
                                       elements.ReleaseAndGetVoidAddress())) ||
        !elements)
        return;
    const std::u16string wide = winplat::AnsiToWide(kStreamName);
    // RemoveElement takes the name as a BSTR built from the UTF-16 form of the ANSI name.
    BSTR name = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    if (!name)
        return;
    // The result is not checked; the BSTR is freed either way.
    elements->RemoveElement(name, MC_ELEMENT_STREAM);
    SysFreeString(name);
}

void CConvertInfoHelper::SetConversionInfoBit(IUnknown* project, bool on) const {
    if (!project)
        return;
    winplat::ComPtr<IMC_ObjectFlags> flags;
    if (FAILED(project->QueryInterface(IID_IMC_ObjectFlags, flags.ReleaseAndGetVoidAddress())) ||
        !flags)
        return;
    // ret is not read after the call, and the outcome is not reported to the caller.
    ULONG ret = 0xFFFF;
    flags->ChangeFlagBits(GUID_ProjectSettingsObject, kSettingsFlagGroup, kConversionInfoBit,
                          on ? MC_FLAGS_SET : MC_FLAGS_CLEAR, &ret);
}

bool CConvertInfoHelper::IsConversionInfoBitSet(IUnknown* project) const {
    if (!project)
        return false;
    winplat::ComPtr<IMC_ObjectFlags> flags;
    if (FAILED(project->QueryInterface(IID_IMC_ObjectFlags, flags.ReleaseAndGetVoidAddress())) ||
        !flags)
        return false;
    ULONG bits = 0;
    // Preset to 0xFFFF so that a call which does not write it counts as a failure.
    ULONG ret = 0xFFFF;
    const HRESULT hr =
        flags->GetFlagBits(GUID_ProjectSettingsObject, kSettingsFlagGroup, &bits, &ret);
    // The bit counts as set only when the call succeeded, the low 16 bits of ret are zero and the
    // bit is on.
    return SUCCEEDED(hr) && (ret & 0xFFFF) == 0 && (bits & kConversionInfoBit) != 0;
}
