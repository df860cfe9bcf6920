// AppendMSGID on 16-bit text when the ANSI code page is UTF-8, where 8-bit
// text can fail to convert.
#include "AppendMSGID.h"

#include "winplat/module.h"

#include <gtest/gtest.h>

#include <string>

TEST(AppendMSGIDUtf8Test, SuffixIsConvertedFromUtf8) {
    _bstr_t text("Fehler");
    wFunctions::AppendMSGID(text, "\xc3\xa4", -1); // "ä" in UTF-8
    EXPECT_EQ(std::u16string(text.view()), u"Fehler (\u00e4:-1)");
}

TEST(AppendMSGIDUtf8Test, UnconvertibleIdRaisesComErrorAndLeavesTextAlone) {
    AFX_MODULE_STATE* before = AfxGetModuleState();
    _bstr_t text("Fehler");
    try {
        wFunctions::AppendMSGID(text, "\xff", 5); // no UTF-8 sequence
        ADD_FAILURE() << "no _com_error raised";
    } catch (const _com_error& e) {
        EXPECT_LT(e.Error(), 0);
    }
    EXPECT_EQ(std::u16string(text.view()), u"Fehler") << "nothing appended";
    EXPECT_EQ(AfxGetModuleState(), before) << "module state restored on the exceptional exit";
}
