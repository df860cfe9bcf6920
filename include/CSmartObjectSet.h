// CSmartObjectSet: one temporary set of project objects, owned by the caller.
//
// The project (IMC_Project) hands out object sets by handle. The wrapper
// keeps a counted reference to the project, the handle of the set it created
// there (-1 when none) and the access mode in which it opens the set, and
// folds the host's two-level result (HRESULT and return code) into one
// HRESULT. Copying a wrapper creates a new set in the same project with the
// same members; destroying it empties and destroys its set.
//
// The wrapper locks nothing; use it on one thread.
#pragma once

#include "IMC_Project.h"

#include "winplat/guid.h"
#include "winplat/types.h"

class CSmartObjectSet {
public:
    explicit CSmartObjectSet(ESAccessMode mode);
    // A new set in the source's project with the source's members.
    CSmartObjectSet(const CSmartObjectSet& source);
    // Destroys this wrapper's own set, then takes the source's project and
    // mode and copies the source's members into a new set.
    CSmartObjectSet& operator=(const CSmartObjectSet& source);
    // Empties and destroys the set, then releases the project.
    ~CSmartObjectSet();

    // Destroys the current set, takes `project` (may be null) and creates and
    // opens a new set in it. E_FAIL when the set could not be created or
    // opened (the wrapper keeps the project, without a set).
    HRESULT SetProject(IMC_Project* project);
    // The project, without an added reference.
    IMC_Project* GetProject() const;
    // The set's handle; -1 when there is none.
    LONG GetAccessHandle();

    // Adds an object. An object already in the set counts as added. `ret`
    // (may be null) receives 0 on success, else the host's return code.
    HRESULT AddToObjectSet(GUID object, ULONG* ret);
    HRESULT RemoveFromObjectSet(GUID object);
    HRESULT RemoveAllFromObjectSet();
    // 1 when the object is in the set, else 0.
    int CheckObjectInSet(GUID object);
    // The object `object`. One that is not in the set is added first.
    // `ret` (may be null) receives the host's return code.
    HRESULT GetObjectByID(GUID object, IMC_Ident** ident, ULONG* ret);
    HRESULT SaveObjectSet(ESAccessMode mode);
    HRESULT ReopenObjectSet(ESAccessMode mode);
    // Ends the set early; S_OK when there is none.
    HRESULT DestroyObjectSet();

private:
    IMC_Project* project; // counted reference; null at construction
    LONG accessHandle;    // -1 when no set exists
    ESAccessMode accessMode;
};
