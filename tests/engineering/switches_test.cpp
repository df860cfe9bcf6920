// Compiler switch texts: reading them into the record, editing them from
// one, and the project's global switches from the reference host.
#include "wSTCompiler.h"

#include "refproject/refproject.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every field of a record in one line, so that a case states all of them.
std::string Render(const compSwitchesT& s) {
    // Fields are printed in a fixed order, so one string comparison checks the whole record,
    // including the fields a case does not expect to change.
    std::string out = "cAbsent=" + std::to_string(s.cAbsent) +
                      " noWarn=" + std::to_string(s.noWarn) +
                      " allWarn=" + std::to_string(s.allWarn) + " warning=";
    // The record holds eight warning states, for warning numbers 0 to 7.
    for (int n = 0; n < 8; ++n)
        out += (n ? "," : "") + std::to_string(s.warning[n]);
    out += " listSel=" + std::to_string(s.listSel) + " sOn=" + std::to_string(s.sOn) +
           " opcSym=" + std::to_string(s.opcSym) + " preproc=" + std::to_string(s.preproc) +
           " eLocal=" + std::to_string(s.eLocal) + " eUser=" + std::to_string(s.eUser) +
           " langExt=" + std::to_string(s.langExt) + " progOnce=" + std::to_string(s.progOnce) +
           " scanTwice=" + std::to_string(s.scanTwice) + " defines='" + s.defines.str() + "'";
    return out;
}

// The text is copied into a CString so the check below can show that getCompilerSwitches does not
// change the text it reads.
compSwitchesT Read(const std::string& text) {
    CString t(text);
    compSwitchesT s;
    // Garbage in every field first: reading must set them all.
    s.cAbsent = s.noWarn = s.allWarn = s.listSel = s.sOn = s.opcSym = s.preproc = -7;
    s.eLocal = s.eUser = s.langExt = s.progOnce = s.scanTwice = -7;
    for (LONG& w : s.warning)
        w = -7;
    // "stale" shows whether the definitions field is replaced or appended to.
    s.defines = "stale";
    wSTCompiler::getCompilerSwitches(t, &s);
    EXPECT_EQ(t, text.c_str()) << "reading changed the text";
    return s;
}

// A record with every integer field "not set" and no definitions.
compSwitchesT Unset() {
    // By the update cases, a value-initialised record has 255 in its integer fields.
    // updateCompilerSwitches treats 255 as "remove" for -c and -w no_warn.
    return compSwitchesT{};
}

// A field with a pair of switches is 1 or 0 when one of them is seen, and 2 when neither is.
// Single switches read 1 when present and 0 when absent, except cAbsent, which is 1 when "-c" is
// missing. A warning reads 1 for "N_on", 0 for "N_off" and 2 when not mentioned. Definitions
// collect every "-D" part, each with a blank in front.
TEST(GetCompilerSwitches, ReadsEveryField) {
    const struct {
        const char* text;
        const char* record;
    } cases[] = {
        {"", "cAbsent=1 noWarn=0 allWarn=0 warning=2,2,2,2,2,2,2,2 listSel=2 sOn=2 opcSym=0 "
             "preproc=2 eLocal=0 eUser=0 langExt=2 progOnce=2 scanTwice=2 defines=''"},
        {"-c -w all_warn -w no_warn -w 0_on -w 7_off -l no_sel -C opcsym -C no_preproc "
         "-e local -e user -C lang_ext -C prog_multi -C scan_twice -D A=1 -D \"B=x y\"",
         "cAbsent=0 noWarn=1 allWarn=1 warning=1,2,2,2,2,2,2,0 listSel=0 sOn=2 opcSym=1 "
         "preproc=0 eLocal=1 eUser=1 langExt=1 progOnce=0 scanTwice=1 "
         "defines=' -D A=1 -D \"B=x y\"'"},
        {"-l sel -s -C preproc -C lang_iec -C prog_once -C scan_once -w 3_off -w 3_on",
         "cAbsent=1 noWarn=0 allWarn=0 warning=2,2,2,1,2,2,2,2 listSel=1 sOn=1 opcSym=0 "
         "preproc=1 eLocal=0 eUser=0 langExt=0 progOnce=1 scanTwice=0 defines=''"},
        // "-C no_opcsym" cancels "-C opcsym"; the upper-case -C switches are
        // not "-c".
        {"-C opcsym -C no_opcsym",
         "cAbsent=1 noWarn=0 allWarn=0 warning=2,2,2,2,2,2,2,2 listSel=2 sOn=2 opcSym=0 "
         "preproc=2 eLocal=0 eUser=0 langExt=2 progOnce=2 scanTwice=2 defines=''"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Render(Read(c.text)), c.record);
    }
}

// The first whole word of "-s" or "-s_off" decides. Matching is case-sensitive, and "-s_offset" is
// neither word, so it leaves 2.
TEST(GetCompilerSwitches, TellsSFromSOffByTheFirstWord) {
    const struct {
        const char* text;
        LONG sOn;
    } cases[] = {
        {"-s_off", 0}, {"-s", 1},     {"-s_off -s", 0}, {"-s -s_off", 1},
        {"", 2},       {"-S_OFF", 2}, {"-c -s_off", 0}, {"-s_offset", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Read(c.text).sOn, c.sOn);
    }
}

// Definitions keep their blanks and quotes as written. The "-c" check looks only at the text left
// outside them, so a "-c" inside a quoted value, or after an unterminated quote, is not seen.
TEST(GetCompilerSwitches, TakesOutDefinitionsAsTheyStand) {
    const struct {
        const char* text;
        const char* defines;
        LONG cAbsent; // whether "-c" is seen once the definitions are out
    } cases[] = {
        {"-D A", " -D A", 1},
        {"-DA -c", " -DA", 0},
        {"-c -D A -D B", " -D A -D B", 0},
        {"-D   A=1 -c", " -D   A=1", 0},
        {"-D \"A -c B\"", " -D \"A -c B\"", 1},
        {"-D \"unterminated -c", " -D \"unterminated -c", 1},
        // Exactly one character after a definition goes with it.
        {"-c -D A ", " -D A ", 0},
        {"-D", " -D", 1},
        {"-D ", " -D ", 1},
        // A switch glued to the "-D" of a definition at the end keeps its
        // last character: only white space before "-D" is dropped.
        {"-c-D A ", " -D A ", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const compSwitchesT s = Read(c.text);
        EXPECT_EQ(s.defines.str(), c.defines);
        EXPECT_EQ(s.cAbsent, c.cAbsent);
    }
}

TEST(GetCompilerSwitches, ReadsPreprocessorAndWarningsWithDefinitionsIncluded) {
    // Unlike "-c", the preprocessor and warning switches are found even inside a quoted definition
    // value.
    const compSwitchesT s = Read("-D \"X=-C preproc -w 2_off\"");
    EXPECT_EQ(s.preproc, 1);
    EXPECT_EQ(s.warning[2], 0);
    EXPECT_EQ(s.defines.str(), " -D \"X=-C preproc -w 2_off\"");
}

TEST(GetCompilerSwitches, NullRecordIsIgnored) {
    CString text("-c");
    // A null record is accepted. Nothing is written and the text stays as it was.
    wSTCompiler::getCompilerSwitches(text, nullptr);
    EXPECT_EQ(text, "-c");
}

struct UpdateCase {
    const char* name;
    const char* before;
    compSwitchesT record;
    const char* after;
    // changed holds the result that updateCompilerSwitches must return: 1 when the text was
    // changed, 0 when not.
    int changed;
};

// The edit starts from Unset, so every field it does not touch is 255 in the record.
compSwitchesT With(void (*edit)(compSwitchesT&)) {
    compSwitchesT s = Unset();
    edit(s);
    return s;
}

TEST(UpdateCompilerSwitches, EditsTheText) {
    // When a switch is removed, its word is cut out and the blanks around it stay, as "-c -s"
    // becomes " -s". A switch that is added goes at the end with a blank in front. A pair field
    // writes one word for 1 and the other for 0, removes both for 2 and leaves both for values
    // above 2.
    const UpdateCase cases[] = {
        {"removes the whole word -s", "-s_off -s", With([](compSwitchesT& s) { s.sOn = 0; }),
         "-s_off ", 1},
        {"appends to an empty text", "", With([](compSwitchesT& s) { s.allWarn = 1; }),
         " -w all_warn", 1},
        {"moves -w no_warn to the end", "-w no_warn -w 1_on",
         With([](compSwitchesT& s) { s.noWarn = 1; }), " -w 1_on -w no_warn", 1},
        {"noWarn 255 still removes it", "-w no_warn -l sel", Unset(), " -l sel", 1},
        {"cAbsent 255 removes -c", "-c -s", Unset(), " -s", 1},
        {"cAbsent 0 writes -c", "-s", With([](compSwitchesT& s) { s.cAbsent = 0; }), "-s -c", 1},
        {"nothing to do", "-s -l sel", With([](compSwitchesT& s) { s.sOn = 1; }), "-s -l sel", 0},
        {"three-state 2 removes both", "-l sel -x -l no_sel",
         With([](compSwitchesT& s) { s.listSel = 2; }), " -x ", 1},
        {"three-state 0 swaps", "-C lang_ext -C prog_once", With([](compSwitchesT& s) {
             s.langExt = 0;
             s.progOnce = 0;
         }),
         " -C lang_iec -C prog_multi", 1},
        {"three-state 7 leaves the pair", "-C scan_once",
         With([](compSwitchesT& s) { s.scanTwice = 7; }), "-C scan_once", 0},
        {"warnings by number", "-w 3_on", With([](compSwitchesT& s) {
             s.warning[3] = 0;
             s.warning[5] = 1;
         }),
         " -w 3_off -w 5_on", 1},
        {"opcsym and the -e switches", "-e local", With([](compSwitchesT& s) {
             s.eLocal = 0;
             s.eUser = 1;
             s.opcSym = 1;
         }),
         " -e user -C opcsym", 1},
        {"a switch inside a word is not a whole word", "-cx",
         With([](compSwitchesT& s) { s.cAbsent = 0; }), "-cx -c", 1},
        {"what precedes a whole word is not examined", "x-s",
         With([](compSwitchesT& s) { s.sOn = 2; }), "x", 1},
        {"new definitions replace the old", "-c -D OLD=1", With([](compSwitchesT& s) {
             s.cAbsent = 0;
             s.defines = " -D NEW=2";
         }),
         "-c -D NEW=2", 1},
        // Pieces are cut at each "-D"; the first keeps the blank before it
        // and so sorts first.
        {"definitions are written in the order of their pieces", "-c", With([](compSwitchesT& s) {
             s.cAbsent = 0;
             s.defines = " -D C -D B -D A";
         }),
         "-c -D C -D A -D B ", 1},
        {"the same definitions stay in place", "-D A -D B -c", With([](compSwitchesT& s) {
             s.cAbsent = 0;
             s.defines = " -D A -D B";
         }),
         "-D A -D B -c", 0},
    };
    for (const UpdateCase& c : cases) {
        SCOPED_TRACE(c.name);
        CString text(c.before);
        // The same call both edits text in place and reports whether it changed.
        EXPECT_EQ(wSTCompiler::updateCompilerSwitches(&text, c.record), c.changed);
        EXPECT_EQ(text.str(), c.after);
    }
}

TEST(UpdateCompilerSwitches, DefaultsOnTheGlobalText) {
    compSwitchesT defaults;
    ASSERT_EQ(wSTCompiler::GetGlobalDefaultCompilerSwitches(&defaults), S_OK);
    CString text("-c");
    EXPECT_EQ(wSTCompiler::updateCompilerSwitches(&text, defaults), 1);
    // The defaults leave cAbsent at 255, so the "-c" is removed. The words that follow show the
    // order in which updates append switches: -s, -l, the -C pairs, then warnings 0 to 7.
    EXPECT_EQ(text.str(), " -s_off -l sel -C no_preproc -C lang_iec -C prog_multi -C scan_once "
                          "-w 0_on -w 1_on -w 2_on -w 3_on -w 4_on -w 5_on -w 6_on -w 7_off");
}

TEST(UpdateCompilerSwitches, SecondCallWithTheSameRecordChangesNothing) {
    const struct {
        const char* text;
        void (*edit)(compSwitchesT&);
    } cases[] = {
        {"-w no_warn -c", [](compSwitchesT&) {}},
        {"-c -s_off -l sel -D X=1", [](compSwitchesT& s) { s.sOn = 1; }},
        {"", [](compSwitchesT& s) { wSTCompiler::GetGlobalDefaultCompilerSwitches(&s); }},
        {"-D B=2 -C preproc -D A=1", [](compSwitchesT& s) { s.defines = " -D C=3 -D A=1"; }},
        {"-c  -s   -e user", [](compSwitchesT& s) { s.eUser = 0; }},
        {"-D \"Q=a  b\" -c", [](compSwitchesT& s) { s.cAbsent = 1; }},
        {"-D \"A -c B\"", [](compSwitchesT& s) { s.cAbsent = 0; }},
        {"-D \"A -c B\"", [](compSwitchesT&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CString text(c.text);
        compSwitchesT s;
        // The record is first read from the text itself, so only the edit differs from what the
        // text already says.
        wSTCompiler::getCompilerSwitches(text, &s);
        c.edit(s);
        wSTCompiler::updateCompilerSwitches(&text, s);
        const std::string first = text.str();
        // A second update with the same record must find nothing to change.
        EXPECT_EQ(wSTCompiler::updateCompilerSwitches(&text, s), 0);
        EXPECT_EQ(text.str(), first);
        // And the text reads back as the record asked for.
        compSwitchesT back;
        wSTCompiler::getCompilerSwitches(text, &back);
        // cAbsent is only checked when it is 0 or 1, and sOn only when it is at most 2, because
        // other values leave those switches as they were.
        if (s.cAbsent == 0 || s.cAbsent == 1) {
            EXPECT_EQ(back.cAbsent, s.cAbsent);
        }
        if (s.sOn <= 2) {
            EXPECT_EQ(back.sOn, s.sOn);
        }
        // eUser reads back as 1 only when the record asked for 1. Any other value removes "-e
        // user".
        EXPECT_EQ(back.eUser, s.eUser == 1 ? 1 : 0);
    }
}

TEST(UpdateCompilerSwitches, ReadThenUpdateLeavesACanonicalTextAlone) {
    for (const char* text : {"-c -s_off -l sel", "-c -w all_warn -w 2_on -C preproc -D A=1",
                             "-e local -e user -C opcsym -C lang_ext -C prog_once -C scan_twice",
                             "-s -w no_warn", "-D \"A -c B\"", "-c -D \"X=1  2\""}) {
        SCOPED_TRACE(text);
        CString t(text);
        compSwitchesT s;
        wSTCompiler::getCompilerSwitches(t, &s);
        // For these texts, the record read from them already matches them word for word, so
        // updating with that record changes nothing.
        EXPECT_EQ(wSTCompiler::updateCompilerSwitches(&t, s), 0);
        EXPECT_EQ(t, text);
    }
}

// A quoted definition value is the definition's own: a switch text inside it
// is neither edited nor taken for the switch itself, and its blanks stay.
TEST(UpdateCompilerSwitches, LeavesDefinitionValuesAlone) {
    {
        SCOPED_TRACE("a switch wanted present is written beside a value holding its text");
        CString text("-D \"A -c B\"");
        compSwitchesT s = Unset();
        s.cAbsent = 0;
        s.defines = " -D \"A -c B\"";
        EXPECT_EQ(wSTCompiler::updateCompilerSwitches(&text, s), 1);
        // The "-c" inside the quoted value does not count as present, so a real "-c" is appended
        // after the definition.
        EXPECT_EQ(text.str(), "-D \"A -c B\" -c");
        compSwitchesT back;
        wSTCompiler::getCompilerSwitches(text, &back);
        EXPECT_EQ(back.cAbsent, 0);
    }
    {
        SCOPED_TRACE("a switch wanted absent is not cut out of a value");
        CString text("-s -D \"A -s B\"");
        compSwitchesT s = Unset();
        s.sOn = 0;
        s.defines = " -D \"A -s B\"";
        EXPECT_EQ(wSTCompiler::updateCompilerSwitches(&text, s), 1);
        // The leading "-s" is cut, which leaves its blank. The "-s" inside the value stays, and
        // "-s_off" goes after the definition.
        EXPECT_EQ(text.str(), " -D \"A -s B\" -s_off");
    }
    {
        SCOPED_TRACE("blanks inside a quoted value are not collapsed");
        CString text("-c -D \"A  B\"  -s");
        compSwitchesT s = Unset();
        s.sOn = 1;
        s.defines = " -D \"A  B\"";
        EXPECT_EQ(wSTCompiler::updateCompilerSwitches(&text, s), 1);
        // The "-c" is removed, the double blank before "-s" is collapsed, and the double blank
        // inside the quotes is kept.
        EXPECT_EQ(text.str(), " -D \"A  B\" -s");
    }
}

// A switch wanted absent is absent afterwards, however often it was
// written; one wanted present never lands inside a definition.
TEST(UpdateCompilerSwitches, MeetsTheRecordWhereTheTextIsUnusual) {
    // Each case is also updated a second time, which must change nothing. It is then read back for
    // every field the record does not leave at 255.
    const UpdateCase cases[] = {
        {"a switch written twice goes twice", "-c -s -c", Unset(), " -s ", 1},
        {"both switches of a pair written twice", "-l sel -l no_sel -l sel",
         With([](compSwitchesT& s) { s.listSel = 0; }), " -l no_sel ", 1},
        {"a quoted value without closing quote takes no switch in", "-D \"abc",
         With([](compSwitchesT& s) {
             s.cAbsent = 0;
             s.preproc = 1;
             // The new switches go before the definition, because anything after an unterminated
             // quote would be read as part of its value.
             s.defines = " -D \"abc";
         }),
         " -c -C preproc -D \"abc", 1},
        // A definition whose value holds "-D" stays one definition when the
        // definitions are written anew.
        {"a value holding -D", "-D \"OPTS=-DX\"",
         With([](compSwitchesT& s) { s.defines = " -D \"OPTS=-DX\" -D NEW"; }),
         " -D \"OPTS=-DX\" -D NEW", 1},
        // The preprocessor switch counts in the whole text, definitions
        // included; when the definition that held it is replaced, it is
        // written.
        {"a switch seen only in a replaced definition", "-D \"X=-C preproc Z\"",
         With([](compSwitchesT& s) {
             s.preproc = 1;
             s.defines = " -D Y";
         }),
         " -D Y -C preproc", 1},
    };
    for (const UpdateCase& c : cases) {
        SCOPED_TRACE(c.name);
        CString text(c.before);
        EXPECT_EQ(wSTCompiler::updateCompilerSwitches(&text, c.record), c.changed);
        EXPECT_EQ(text.str(), c.after);
        // The second call proves the first one left a text that already matches the record.
        EXPECT_EQ(wSTCompiler::updateCompilerSwitches(&text, c.record), 0);
        compSwitchesT back;
        wSTCompiler::getCompilerSwitches(text, &back);
        if (c.record.cAbsent != 255) {
            EXPECT_EQ(back.cAbsent, c.record.cAbsent);
        }
        if (c.record.preproc != 255) {
            EXPECT_EQ(back.preproc, c.record.preproc);
        }
        if (c.record.listSel != 255) {
            EXPECT_EQ(back.listSel, c.record.listSel);
        }
        if (!c.record.defines.IsEmpty()) {
            EXPECT_EQ(back.defines, c.record.defines);
        }
    }
}

// The result says whether the text differs from what was passed in, also
// when the edits made on the way cancel out.
TEST(UpdateCompilerSwitches, ResultSaysWhetherTheTextChanged) {
    {
        SCOPED_TRACE("-w no_warn is taken out and put back at the end");
        // -w no_warn is moved to the end where it already was, and the leading blank is untouched,
        // so the text is equal to the input and the result is 0.
        CString text(" -c -w no_warn");
        compSwitchesT s = Unset();
        s.cAbsent = 0;
        s.noWarn = 1;
        EXPECT_EQ(wSTCompiler::updateCompilerSwitches(&text, s), 0);
        EXPECT_EQ(text.str(), " -c -w no_warn");
    }
    {
        SCOPED_TRACE("definition pieces that differ in their blanks are rewritten as they were");
        // Two blanks between the record's definitions make a piece that the
        // collapsed text never holds again.
        CString text("-c");
        compSwitchesT s = Unset();
        s.cAbsent = 0;
        s.defines = " -D A  -D B";
        EXPECT_EQ(wSTCompiler::updateCompilerSwitches(&text, s), 1);
        EXPECT_EQ(text.str(), "-c -D A -D B");
        EXPECT_EQ(wSTCompiler::updateCompilerSwitches(&text, s), 0);
        EXPECT_EQ(text.str(), "-c -D A -D B");
    }
    {
        SCOPED_TRACE("blanks collapsed after an edit count as a change");
        // Removing "-e user" leaves its blank. The double blank after "-c" is collapsed as well,
        // which together gives "-c -s ".
        CString text("-c  -s -e user");
        compSwitchesT s = Unset();
        s.cAbsent = 0;
        s.eUser = 0;
        EXPECT_EQ(wSTCompiler::updateCompilerSwitches(&text, s), 1);
        EXPECT_EQ(text.str(), "-c -s ");
    }
}

TEST(UpdateCompilerSwitches, NullTextIsNoChange) {
    // A null text is accepted and reported as no change.
    EXPECT_EQ(wSTCompiler::updateCompilerSwitches(nullptr, Unset()), 0);
}

TEST(GetGlobalDefaultCompilerSwitches, SetsTheDefaultsAndKeepsTheDefinitions) {
    compSwitchesT s;
    s.defines = " -D KEEP";
    // The -1 values show that the defaults overwrite every warning, cAbsent and listSel, while the
    // definitions are kept.
    for (LONG& w : s.warning)
        w = -1;
    s.cAbsent = s.listSel = -1;
    ASSERT_EQ(wSTCompiler::GetGlobalDefaultCompilerSwitches(&s), S_OK);
    EXPECT_EQ(Render(s),
              "cAbsent=255 noWarn=255 allWarn=255 warning=1,1,1,1,1,1,1,0 listSel=1 sOn=0 "
              "opcSym=255 preproc=0 eLocal=255 eUser=255 langExt=0 progOnce=0 scanTwice=0 "
              "defines=' -D KEEP'");
    // Only a null record is refused, and it gives E_POINTER.
    EXPECT_EQ(wSTCompiler::GetGlobalDefaultCompilerSwitches(nullptr), E_POINTER);
}

class GlobalCompileSwitches : public ::testing::Test {
protected:
    winplat::ComPtr<refproject::RefProject> project = refproject::RefProject::Create();

    compSwitchesT Fetch(HRESULT expected) {
        compSwitchesT s;
        // "untouched" shows whether GetGlobalCompileSwitches replaced the definitions or left
        // them.
        s.defines = "untouched";
        EXPECT_EQ(
            wSTCompiler::GetGlobalCompileSwitches(static_cast<IMC_Project*>(project.Get()), &s),
            expected);
        return s;
    }
};

// These are the values of GetGlobalDefaultCompilerSwitches with the caller's definitions left in
// place. Every host failure below gives exactly this record.
const char* const kDefaults =
    "cAbsent=255 noWarn=255 allWarn=255 warning=1,1,1,1,1,1,1,0 listSel=1 sOn=0 opcSym=255 "
    "preproc=0 eLocal=255 eUser=255 langExt=0 progOnce=0 scanTwice=0 defines='untouched'";

// The record is read from the host text as getCompilerSwitches reads it, with every 2 turned into
// 0. Warnings 0 and 2 to 7 are not named in the text, so they end up 0, as do listSel, langExt,
// progOnce and scanTwice.
TEST_F(GlobalCompileSwitches, ReadsTheHostsTextAndTurnsTwoIntoZero) {
    project->SetGlobalSwitchText("-c -s -w 1_off -C preproc -D A=1");
    EXPECT_EQ(Render(Fetch(S_OK)),
              "cAbsent=0 noWarn=0 allWarn=0 warning=0,0,0,0,0,0,0,0 listSel=0 sOn=1 opcSym=0 "
              "preproc=1 eLocal=0 eUser=0 langExt=0 progOnce=0 scanTwice=0 defines=' -D A=1'");
    // The host is asked once for the settings object and once for its switch text.
    EXPECT_EQ(project->Recorder().Calls(refproject::Op::GetObjectByIdentifier), 1);
    EXPECT_EQ(project->Recorder().Calls(refproject::Op::GetGlobalSwitches), 1);
}

TEST_F(GlobalCompileSwitches, EmptyTextGivesTheEmptyProjectSettings) {
    project->SetGlobalSwitchText("");
    // This record is neither the defaults nor a parse of the empty text: warning 1 is off, listSel
    // is 0, and the definitions are left alone.
    EXPECT_EQ(Render(Fetch(S_OK)),
              "cAbsent=255 noWarn=255 allWarn=255 warning=1,0,1,1,1,1,1,1 listSel=0 sOn=0 "
              "opcSym=255 preproc=0 eLocal=255 eUser=255 langExt=0 progOnce=0 scanTwice=0 "
              "defines='untouched'");
}

TEST_F(GlobalCompileSwitches, HostFailuresLeaveTheDefaults) {
    using refproject::Op;
    const struct {
        const char* name;
        Op op;
        HRESULT hr;
        ULONG ret;
    } cases[] = {
        {"object access fails", Op::GetObjectByIdentifier, E_FAIL, 0},
        {"object access return code", Op::GetObjectByIdentifier, S_OK,
         refproject::RC_UNKNOWN_OBJECT},
        {"switch text fails", Op::GetGlobalSwitches, E_OUTOFMEMORY, 0},
        {"switch text return code", Op::GetGlobalSwitches, S_OK, 3},
    };
    project->SetGlobalSwitchText("-c -s");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case plans one failure, either a failing HRESULT or S_OK with a nonzero return
        // code. Each ends in E_FAIL with the default record.
        project->Recorder().FailOn(c.op, c.hr, c.ret);
        EXPECT_EQ(Render(Fetch(E_FAIL)), kDefaults);
    }
    // A project that does not answer the query for IMC_ProjectObjectAccess also fails with the
    // defaults.
    project->HideInterface(IID_IMC_ProjectObjectAccess);
    EXPECT_EQ(Render(Fetch(E_FAIL)), kDefaults);
}

TEST_F(GlobalCompileSwitches, NullArguments) {
    compSwitchesT s;
    EXPECT_EQ(wSTCompiler::GetGlobalCompileSwitches(nullptr, &s), E_POINTER);
    EXPECT_EQ(
        wSTCompiler::GetGlobalCompileSwitches(static_cast<IMC_Project*>(project.Get()), nullptr),
        E_POINTER);
    // Both null arguments are refused with E_POINTER before the host is called, so the call log
    // stays empty.
    EXPECT_EQ(project->Recorder().CallLog().size(), 0u);
}

} // namespace
