// The switch text of the structured-text compiler and its record form.
//
// The compiler is driven by blank-separated switches ("-c", "-w all_warn",
// "-l sel", "-s_off", "-C preproc", ...) and definitions introduced by "-D".
// Callers edit the switches as a record of separate settings:
// getCompilerSwitches reads a text into the record, updateCompilerSwitches
// brings an existing text in line with a record and leaves everything the
// record does not govern in place. The project keeps one global switch text,
// which GetGlobalCompileSwitches fetches from the host.
//
// All texts are 8-bit, in the ANSI code page; switch texts are compared
// case-sensitively.
#pragma once

#include "winplat/com.h"
#include "winplat/cstring.h"
#include "winplat/types.h"

// The switches as separate settings. In every integer field 255 means "not
// set": updateCompilerSwitches leaves that switch untouched (except
// `cAbsent`, where anything but 0 means "-c" absent, and `noWarn`, where 255
// still removes "-w no_warn").
//
// Three-state fields govern a pair of switches: 1 = the first ("on") switch
// is written, 0 = the second ("off") switch is written, 2 = neither.
struct compSwitchesT {
    LONG cAbsent = 255; // "-c": 1 absent, 0 present
    LONG noWarn = 255;  // "-w no_warn": 1 present, 0 absent
    LONG allWarn = 255; // "-w all_warn": 1 present, 0 absent
    LONG warning[8] = {255, 255, 255, 255, 255, 255, 255, 255}; // "-w n_on" / "-w n_off"
    LONG listSel = 255;                                         // "-l sel" / "-l no_sel"
    LONG sOn = 255;                                             // "-s" / "-s_off"
    LONG opcSym = 255;    // "-C opcsym" present and "-C no_opcsym" absent: 1, else 0
    LONG preproc = 255;   // "-C preproc" / "-C no_preproc"
    LONG eLocal = 255;    // "-e local": 1 present, 0 absent
    LONG eUser = 255;     // "-e user": 1 present, 0 absent
    CString defines;      // the "-D" definitions, each preceded by one blank
    LONG langExt = 255;   // "-C lang_ext" / "-C lang_iec"
    LONG progOnce = 255;  // "-C prog_once" / "-C prog_multi"
    LONG scanTwice = 255; // "-C scan_twice" / "-C scan_once"
};

namespace wSTCompiler {

// Fills every field of `switches` from `text`; the text is not changed. A
// null record is ignored.
void getCompilerSwitches(CString& text, compSwitchesT* switches);

// Edits `*text` so that it holds the switches of `switches`; returns 1 when
// the text was changed, 0 when not (also for a null text).
int updateCompilerSwitches(CString* text, compSwitchesT switches);

// The system's default switches: every integer field 255, then the list,
// preprocessor, language, program and scan settings and the warnings 0 to 7
// set. `defines` is not touched. E_POINTER for a null record.
HRESULT GetGlobalDefaultCompilerSwitches(compSwitchesT* switches);

// Reads the project's global switch text from the host into `switches`
// (starting from the defaults). E_POINTER for a null project or record,
// E_FAIL when the host does not deliver the text (the record then holds the
// defaults).
HRESULT GetGlobalCompileSwitches(IUnknown* project, compSwitchesT* switches);

} // namespace wSTCompiler
