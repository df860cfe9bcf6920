// CConvertInfoHelper: the facts a project conversion keeps inside the
// project, so that the conversion can be undone later.
//
// The facts (version before the conversion, internal version text before
// it, a temporary file and an instance count) live in the stream
// "wr9t_converter_infos" of the project storage, one "<KEY>=value" line
// each:
//
//     <ORIG_VERSION_MIN>=2
//     <ORIG_VERSION_MAJ>=4
//     <INSTANCES>=1
//     <TMP_FILE>=C:\t.tmp
//     <ORIG_INT_VER>=70.01.00.00
//
// Every call reads the stream afresh; the object holds only a counted
// reference to the project storage. Nothing is reported and nothing throws:
// without storage, stream or instance count, reads find nothing and
// read-modify-write operations do nothing.
//
// Texts handed out are new allocations (new[]) that the caller releases
// with delete[]. An out text is written only when its key was read, so
// callers initialise their pointers to null.
#pragma once

#include "IMC_ProjectStorage.h"

#include "winplat/com.h"
#include "winplat/types.h"

// A project version: major and minor number.
struct ES_ProjVersion {
    ULONG major;
    ULONG minor;
};

class CConvertInfoHelper {
public:
    // Takes the project storage from `project` (none when it is null or does
    // not offer IMC_ProjectStorage).
    explicit CConvertInfoHelper(IUnknown* project);
    // Copies share the storage reference.
    CConvertInfoHelper(const CConvertInfoHelper& other);
    CConvertInfoHelper& operator=(const CConvertInfoHelper& other);
    ~CConvertInfoHelper();

    // Writes a fresh stream with `version`, the temporary file path (may be
    // empty) and the internal version text, and instance count 1. Both texts
    // must be given. Returns whether the stream was written: nothing is
    // written without storage, for a null text, or for a text the stream
    // could not give back (a line feed in it, or a line longer than 256
    // bytes).
    bool InitInfos(ES_ProjVersion& version, const char* tmpFile, const char* internalVersion) const;

    // Add 1 to, or subtract 1 from, the stored instance count (no bounds).
    void operator++(int) const;
    void operator--(int) const;

    // Whether the project can be converted back: the stored instance count
    // is 0 and the stored version (written to `version`) supports it. Then
    // `*internalVersion` receives the stored internal version text when a
    // temporary file is stored, else "68.11.00.00"; either way a new
    // allocation the caller releases.
    bool CanReconvertProject(ES_ProjVersion& version, char** internalVersion) const;

    // True for a major number of 3 or more.
    bool IsReconversionSupported(ES_ProjVersion& version) const;

    // The stored version (the fields found), temporary file path and
    // internal version text.
    void GetInfos(ES_ProjVersion& version, char** tmpFile, char** internalVersion);
    // The stored temporary file path.
    void GetTmpFileName(char** tmpFile);
    // Stores an empty temporary file path.
    void ResetTmpFileName();
    // Deletes the temporary file, stores an empty path, then removes the
    // stream from the storage.
    void RemoveStream() const;

    // Sets or clears the conversion info bit (bit mask 1 of flag group 3 of
    // the project-wide settings object) through the project's
    // IMC_ObjectFlags.
    void SetConversionInfoBit(IUnknown* project, bool on) const;
    bool IsConversionInfoBitSet(IUnknown* project) const;

private:
    struct Values; // what a read of the stream found

    bool GetValues(Values& values) const;
    void StoreValues(LONG instances, const ES_ProjVersion& version, const char* tmpFile,
                     const char* internalVersion) const;
    void IncreaseValueBy(LONG delta) const;
    void Synchronize() const;

    IMC_ProjectStorage* storage; // counted reference, or null
};
