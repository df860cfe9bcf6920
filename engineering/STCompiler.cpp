// The switch text of the structured-text compiler: reading it into a
// compSwitchesT record, editing it from one, and the project's global text.
#include "wSTCompiler.h"

#include "IMC_Project.h"

#include "winplat/com.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Switch identifiers. 30 + n and 50 + n (n = 0 to 7) are the warning pairs.
enum SwitchId : int {
    kC = 0,
    kNoWarn = 1,
    kAllWarn = 2,
    kListSel = 4,
    kListNoSel = 5,
    kS = 6,
    kSOff = 7,
    kOpcSym = 8,
    kNoOpcSym = 9,
    kPreproc = 10,
    kNoPreproc = 11,
    kELocal = 12,
    kEUser = 13,
    kLangExt = 14,
    kLangIec = 15,
    kProgMulti = 16,
    kProgOnce = 17,
    kScanOnce = 18,
    kScanTwice = 19,
    kWarningOn = 30,
    kWarningOff = 50,
};

constexpr const char* kSwitchTable[20] = {
    "-c",
    "-w no_warn",
    "-w all_warn",
    "",
    "-l sel",
    "-l no_sel",
    "-s",
    "-s_off",
    "-C opcsym",
    "-C no_opcsym",
    "-C preproc",
    "-C no_preproc",
    "-e local",
    "-e user",
    "-C lang_ext",
    "-C lang_iec",
    "-C prog_multi",
    "-C prog_once",
    "-C scan_once",
    "-C scan_twice",
};

// The text of a switch identifier; empty for an identifier without one.
std::string SwitchText(int id) {
    if (id >= 0 && id < 20)
        return kSwitchTable[id];
    if (id >= kWarningOn && id <= kWarningOn + 7)
        return "-w " + std::to_string(id - kWarningOn) + "_on";
    if (id >= kWarningOff && id <= kWarningOff + 7)
        return "-w " + std::to_string(id - kWarningOff) + "_off";
    return {};
}

constexpr LONG kNotSet = 255;

bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool Contains(const std::string& text, std::string_view what) {
    return text.find(what) != std::string::npos;
}

// Where each character of a text stands with respect to the definitions.
enum Cover : char {
    kOutside = 0,
    kInDefinition = 1, // part of a "-D" definition
    kInQuotes = 2,     // part of a definition, inside its quoted value
    kInOpenQuotes = 3, // inside a quoted value without closing quote
};

// Takes the "-D" definitions out of `text` and appends each, preceded by one
// blank, to `defs` (emptied first). A definition runs from "-D" over white
// space to its value: a quoted value ends after its closing quote (or runs
// to the end when there is none), any other value before the next white
// space. When exactly one character follows a definition, that character
// goes with the definition and the white space before "-D" is dropped with
// it.
//
// `cover`, when given, receives for every character of the text as it was
// passed in where it stands (Cover); `starts` the positions in that text of
// the definitions' "-D", ascending.
void TakeOutDefinitions(std::string& text, std::string& defs, std::vector<char>* cover = nullptr,
                        std::vector<std::size_t>* starts = nullptr) {
    defs.clear();
    // Original position of every character still in `text`.
    std::vector<std::size_t> origin;
    const bool track = cover || starts;
    if (cover)
        cover->assign(text.size(), kOutside);
    if (starts)
        starts->clear();
    if (track) {
        origin.resize(text.size());
        for (std::size_t k = 0; k < origin.size(); ++k)
            origin[k] = k;
    }
    auto mark = [&](std::size_t from, std::size_t to, std::size_t quoteFrom, std::size_t quoteTo,
                    Cover quoted) {
        if (!cover)
            return;
        for (std::size_t k = from; k < to; ++k)
            (*cover)[origin[k]] = (k >= quoteFrom && k < quoteTo) ? quoted : kInDefinition;
    };
    auto erase = [&](std::size_t from, std::size_t to) {
        text.erase(from, to - from);
        if (track)
            origin.erase(origin.begin() + static_cast<std::ptrdiff_t>(from),
                         origin.begin() + static_cast<std::ptrdiff_t>(to));
    };

    for (;;) {
        const std::size_t i = text.find("-D");
        if (i == std::string::npos)
            break;
        if (starts)
            starts->push_back(origin[i]);
        const std::size_t length = text.size();
        std::size_t value = i + 2;
        while (value < length && IsWhite(text[value]))
            ++value;
        std::size_t end;
        std::size_t quoteFrom = length, quoteTo = length;
        Cover quoted = kInQuotes;
        if (value < length && text[value] == '"') {
            const std::size_t close = text.find('"', value + 1);
            end = close == std::string::npos ? length : close + 1;
            quoteFrom = value;
            quoteTo = end;
            if (close == std::string::npos)
                quoted = kInOpenQuotes;
        } else {
            end = value;
            while (end < length && !IsWhite(text[end]))
                ++end;
        }
        if (end + 1 == length) {
            // One character follows: it goes with the definition, and the
            // separator before "-D" goes too. Only white space is dropped
            // there: a character glued to "-D" belongs to the switch before.
            defs += ' ';
            defs.append(text, i, std::string::npos);
            mark(i, length, quoteFrom, quoteTo, quoted);
            const std::size_t keep = (i > 0 && IsWhite(text[i - 1])) ? i - 1 : i;
            erase(keep, length);
        } else {
            defs += ' ';
            defs.append(text, i, end - i);
            mark(i, end, quoteFrom, quoteTo, quoted);
            erase(i, end);
        }
    }
}

std::vector<char> DefinitionCover(const std::string& text) {
    std::string rest = text;
    std::string defs;
    std::vector<char> cover;
    TakeOutDefinitions(rest, defs, &cover);
    return cover;
}

// Whole-word position of `sw` in `text`: the first occurrence followed by
// the end of the text or a blank (what precedes it is not examined). With
// `cover`, occurrences that touch a definition do not count.
std::size_t WholeWord(const std::string& text, const std::string& sw,
                      const std::vector<char>* cover) {
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(sw, from);
        if (at == std::string::npos)
            return std::string::npos;
        const std::size_t end = at + sw.size();
        bool counts = end == text.size() || text[end] == ' ';
        if (counts && cover) {
            for (std::size_t k = at; k < end; ++k)
                if ((*cover)[k] != kOutside) {
                    counts = false;
                    break;
                }
        }
        if (counts)
            return at;
        from = at + 1;
    }
}

// Which occurrences an edit may see. Switches that getCompilerSwitches reads
// with the definitions taken out are looked for outside the definitions
// only, so that a definition's value is never edited and a switch wanted
// present is not taken for written because a value holds its text. The
// preprocessor and warning switches are read in the whole text, and edited
// there alike.
enum class Scope { kOutsideDefinitions, kWholeText };

// The basic edit: mode 255 leaves the text, a nonzero mode makes the switch
// present (appended with one blank before it), 0 makes it absent (exactly
// its characters are deleted, the blanks around stay). Returns whether the
// text changed.
bool SetSwitch(std::string& text, LONG mode, int id, Scope scope) {
    if (mode == kNotSet)
        return false;
    const std::string sw = SwitchText(id);
    const std::vector<char> cover = DefinitionCover(text);
    const std::size_t at =
        WholeWord(text, sw, scope == Scope::kOutsideDefinitions ? &cover : nullptr);
    if (mode != 0) {
        if (at != std::string::npos)
            return false;
        if (!cover.empty() && cover.back() == kInOpenQuotes) {
            // The text ends in a quoted value that is never closed: a switch
            // appended there would become part of that definition. It goes
            // in front of the definition instead.
            std::size_t start = cover.size();
            while (start > 0 && cover[start - 1] != kOutside)
                --start;
            text.insert(start, ' ' + sw + ' ');
            return true;
        }
        text += ' ';
        text += sw;
        return true;
    }
    if (at == std::string::npos || sw.empty())
        return false;
    // Every whole-word occurrence goes: a switch written twice is still
    // written after one of them is deleted.
    text.erase(at, sw.size());
    for (;;) {
        std::vector<char> now;
        if (scope == Scope::kOutsideDefinitions)
            now = DefinitionCover(text);
        const std::size_t next =
            WholeWord(text, sw, scope == Scope::kOutsideDefinitions ? &now : nullptr);
        if (next == std::string::npos)
            break;
        text.erase(next, sw.size());
    }
    return true;
}

// A pair of switches from a three-state value; the on switch first.
bool SetPair(std::string& text, LONG value, int onId, int offId, Scope scope) {
    LONG onMode, offMode;
    switch (value) {
    case 1:
        onMode = 1;
        offMode = 0;
        break;
    case 0:
        onMode = 0;
        offMode = 1;
        break;
    case 2:
        onMode = 0;
        offMode = 0;
        break;
    default:
        return false;
    }
    const bool onChanged = SetSwitch(text, onMode, onId, scope);
    const bool offChanged = SetSwitch(text, offMode, offId, scope);
    return onChanged || offChanged;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        char x = a[k], y = b[k];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Reads a pair: 1 when the on switch is found, else 0 when the off switch
// is, else 2. When one switch text begins the other ("-s" and "-s_off"),
// both are found at the same place; the first blank-separated word there
// decides which it is.
LONG ReadPair(const std::string& text, int onId, int offId) {
    const std::string on = SwitchText(onId);
    const std::string off = SwitchText(offId);
    const std::size_t onAt = text.find(on);
    const std::size_t offAt = text.find(off);
    bool onFound = onAt != std::string::npos;
    bool offFound = offAt != std::string::npos;
    if (onFound && offFound && onAt == offAt) {
        const std::size_t blank = text.find(' ', onAt);
        const std::string_view word = std::string_view(text).substr(
            onAt, blank == std::string::npos ? std::string::npos : blank - onAt);
        onFound = EqualsNoCase(word, on);
        offFound = EqualsNoCase(word, off);
    }
    if (onFound)
        return 1;
    if (offFound)
        return 0;
    return 2;
}

// The definitions of a text as pieces: each piece runs from the "-D" of a
// definition to the "-D" of the next (the first with what precedes it, the
// last to the end). A text without definition has no pieces. A "-D" inside
// a definition's value starts no piece, so that putting the pieces together
// again gives the same definitions.
struct DefinitionPieces {
    explicit DefinitionPieces(const std::string& defines) {
        std::string rest = defines;
        std::string taken;
        std::vector<char> cover;
        std::vector<std::size_t> starts;
        TakeOutDefinitions(rest, taken, &cover, &starts);
        for (std::size_t k = 0; k < starts.size(); ++k) {
            const std::size_t from = k == 0 ? 0 : starts[k];
            const std::size_t to = k + 1 < starts.size() ? starts[k + 1] : defines.size();
            sorted.insert(defines.substr(from, to - from));
        }
        // A quoted value without closing quote runs to the end: its piece
        // must stay last, or it would take in the pieces after it.
        if (!starts.empty() && !cover.empty() && cover.back() == kInOpenQuotes)
            open = defines.substr(starts.size() == 1 ? 0 : starts.back());
    }

    bool operator==(const DefinitionPieces& other) const { return sorted == other.sorted; }

    // The pieces in ascending byte-wise order, each preceded by one blank.
    std::string Joined() const {
        std::string out;
        for (const std::string& piece : sorted) {
            if (open && piece == *open)
                continue;
            out += ' ';
            out += piece;
        }
        if (open) {
            out += ' ';
            out += *open;
        }
        return out;
    }

    std::set<std::string> sorted; // duplicates collapse
    std::optional<std::string> open;
};

// Replaces every run of blanks by one blank, except inside the quoted value
// of a definition, where blanks are part of the value.
void CollapseBlanks(std::string& text) {
    const std::vector<char> cover = DefinitionCover(text);
    std::string out;
    out.reserve(text.size());
    bool lastWasFreeBlank = false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const bool freeBlank = text[k] == ' ' && cover[k] != kInQuotes && cover[k] != kInOpenQuotes;
        if (freeBlank && lastWasFreeBlank)
            continue;
        out += text[k];
        lastWasFreeBlank = freeBlank;
    }
    text.swap(out);
}

} // namespace

namespace wSTCompiler {

void getCompilerSwitches(CString& text, compSwitchesT* switches) {
    if (!switches)
        return;
    const std::string whole = text.str();
    std::string work = whole;
    std::string defines;
    TakeOutDefinitions(work, defines);
    switches->defines = CString(defines);

    switches->cAbsent = Contains(work, "-c") ? 0 : 1;
    switches->eLocal = Contains(work, SwitchText(kELocal)) ? 1 : 0;
    switches->eUser = Contains(work, SwitchText(kEUser)) ? 1 : 0;

    switches->sOn = ReadPair(work, kS, kSOff);
    switches->listSel = ReadPair(work, kListSel, kListNoSel);
    switches->langExt = ReadPair(work, kLangExt, kLangIec);
    switches->progOnce = ReadPair(work, kProgOnce, kProgMulti);
    switches->scanTwice = ReadPair(work, kScanTwice, kScanOnce);

    switches->allWarn = Contains(work, SwitchText(kAllWarn)) ? 1 : 0;
    switches->noWarn = Contains(work, SwitchText(kNoWarn)) ? 1 : 0;
    switches->opcSym =
        (Contains(work, SwitchText(kOpcSym)) && !Contains(work, SwitchText(kNoOpcSym))) ? 1 : 0;

    // The preprocessor and warning switches are read in the whole text,
    // definitions included.
    switches->preproc = ReadPair(whole, kPreproc, kNoPreproc);
    for (int n = 0; n < 8; ++n)
        switches->warning[n] = ReadPair(whole, kWarningOn + n, kWarningOff + n);
}

int updateCompilerSwitches(CString* text, compSwitchesT switches) {
    if (!text)
        return 0;
    std::string t = text->str();
    constexpr Scope outside = Scope::kOutsideDefinitions;
    constexpr Scope whole = Scope::kWholeText;
    bool changed = false;

    changed |= SetSwitch(t, switches.eLocal, kELocal, outside);
    changed |= SetSwitch(t, switches.eUser, kEUser, outside);
    changed |= SetSwitch(t, switches.opcSym, kOpcSym, outside);

    changed |= SetSwitch(t, switches.cAbsent == 0 ? 1 : 0, kC, outside);

    changed |= SetPair(t, switches.sOn, kS, kSOff, outside);
    changed |= SetPair(t, switches.listSel, kListSel, kListNoSel, outside);
    changed |= SetPair(t, switches.preproc, kPreproc, kNoPreproc, whole);
    changed |= SetPair(t, switches.langExt, kLangExt, kLangIec, outside);
    changed |= SetPair(t, switches.progOnce, kProgOnce, kProgMulti, outside);
    changed |= SetPair(t, switches.scanTwice, kScanTwice, kScanOnce, outside);

    changed |= SetSwitch(t, switches.allWarn, kAllWarn, outside);

    for (int n = 0; n < 8; ++n)
        changed |= SetPair(t, switches.warning[n], kWarningOn + n, kWarningOff + n, whole);

    // "-w no_warn" always goes, and comes back at the end when wanted.
    changed |= SetSwitch(t, 0, kNoWarn, outside);
    changed |= SetSwitch(t, switches.noWarn, kNoWarn, outside);

    // Definitions: the text keeps its own unless the record's differ; then
    // they are taken out and the record's appended in sorted order.
    const DefinitionPieces wanted(switches.defines.str());
    std::string rest = t;
    std::string present;
    TakeOutDefinitions(rest, present);
    if (!(DefinitionPieces(present) == wanted)) {
        t = rest + wanted.Joined();
        changed = true;
        // The preprocessor and warning switches count in the whole text: one
        // that was found only inside a definition just replaced is written
        // now.
        SetPair(t, switches.preproc, kPreproc, kNoPreproc, whole);
        for (int n = 0; n < 8; ++n)
            SetPair(t, switches.warning[n], kWarningOn + n, kWarningOff + n, whole);
    }

    if (!changed)
        return 0;
    CollapseBlanks(t);
    // The edits can end where they started ("-w no_warn" taken out and put
    // back at the end, definitions rewritten as they stood): the result says
    // whether the text differs, not whether an edit was made.
    if (t == text->str())
        return 0;
    *text = CString(std::move(t));
    return 1;
}

HRESULT GetGlobalDefaultCompilerSwitches(compSwitchesT* switches) {
    if (!switches)
        return E_POINTER;
    switches->cAbsent = kNotSet;
    switches->noWarn = kNotSet;
    switches->allWarn = kNotSet;
    switches->opcSym = kNotSet;
    switches->eLocal = kNotSet;
    switches->eUser = kNotSet;
    switches->listSel = 1;
    switches->sOn = 0;
    switches->preproc = 0;
    for (int n = 0; n < 7; ++n)
        switches->warning[n] = 1;
    switches->warning[7] = 0;
    switches->langExt = 0;
    switches->progOnce = 0;
    switches->scanTwice = 0;
    return S_OK;
}

HRESULT GetGlobalCompileSwitches(IUnknown* project, compSwitchesT* switches) {
    if (!project || !switches)
        return E_POINTER;
    GetGlobalDefaultCompilerSwitches(switches);

    winplat::ComPtr<IMC_ProjectObjectAccess> access;
    if (FAILED(project->QueryInterface(IID_IMC_ProjectObjectAccess,
                                       access.ReleaseAndGetVoidAddress())) ||
        !access)
        return E_FAIL;

    winplat::ComPtr<IUnknown> settingsObject;
    ULONG ret = 0xFFFF;
    HRESULT hr = access->GetObjectByIdentifier(GUID_ProjectSettingsObject,
                                               settingsObject.ReleaseAndGetAddressOf(), &ret);
    if (FAILED(hr) || ret != 0 || !settingsObject)
        return E_FAIL;

    winplat::ComPtr<IMC_CompileSettings> compile;
    if (FAILED(settingsObject.As(compile)) || !compile)
        return E_FAIL;

    char* hostText = nullptr;
    ret = 0xFFFF;
    hr = compile->GetGlobalSwitches(&hostText, &ret);
    // The host's memory is freed whatever the outcome.
    CString text(hostText);
    CoTaskMemFree(hostText);
    if (FAILED(hr) || ret != 0)
        return E_FAIL;

    if (!text.IsEmpty()) {
        getCompilerSwitches(text, switches);
        if (switches->sOn == 2)
            switches->sOn = 0;
    } else {
        switches->listSel = 0;
        switches->sOn = 0;
        switches->preproc = 0;
        switches->langExt = 0;
        switches->progOnce = 0;
        switches->scanTwice = 0;
        for (int n = 0; n < 8; ++n)
            switches->warning[n] = n == 1 ? 0 : 1;
    }

    auto twoToZero = [](LONG& field) {
        if (field == 2)
            field = 0;
    };
    twoToZero(switches->cAbsent);
    twoToZero(switches->noWarn);
    twoToZero(switches->allWarn);
    for (LONG& w : switches->warning)
        twoToZero(w);
    twoToZero(switches->listSel);
    twoToZero(switches->sOn);
    twoToZero(switches->opcSym);
    twoToZero(switches->preproc);
    twoToZero(switches->langExt);
    twoToZero(switches->progOnce);
    twoToZero(switches->scanTwice);
    return S_OK;
}

} // namespace wSTCompiler
