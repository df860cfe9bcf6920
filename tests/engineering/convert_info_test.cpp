// CConvertInfoHelper: conversion facts in the reference project's storage.
#include "CConvertInfoHelper.h"

#include "IMC_Project.h"
#include "refproject/refproject.h"
#include "test_tmp.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using refproject::Op;
using refproject::RefProject;

// The stream the helper keeps its facts in; tests seed and read it directly through the reference
// project.
constexpr const char* kStream = "wr9t_converter_infos";

// An out text of the helper, released as its contract says.
struct Text {
    // Owns the text with delete[]. nullopt tells "not given" apart from an empty text.
    char* p = nullptr;
    ~Text() { delete[] p; }
    std::optional<std::string> value() const {
        return p ? std::optional<std::string>(p) : std::nullopt;
    }
};

std::string Stream(LONG instances, ULONG major, ULONG minor, const std::string& tmp,
                   const std::string& internal) {
    // The exact bytes InitInfos writes: five keys in this order, each line ended by "\n", as
    // InitInfosWritesFiveLines confirms.
    return "<ORIG_VERSION_MIN>=" + std::to_string(minor) +
           "\n<ORIG_VERSION_MAJ>=" + std::to_string(major) +
           "\n<INSTANCES>=" + std::to_string(instances) + "\n<TMP_FILE>=" + tmp +
           "\n<ORIG_INT_VER>=" + internal + "\n";
}

class ConvertInfo : public ::testing::Test {
protected:
    IUnknown* Project() { return static_cast<IMC_Project*>(project.Get()); }
    std::string Content() { return project->StreamContent(kStream).value_or("<none>"); }
    const std::vector<std::string>& Log() { return project->Recorder().CallLog(); }

    // Each test gets its own project, so streams, flags and call logs do not carry over.
    winplat::ComPtr<RefProject> project = RefProject::Create();
};

TEST_F(ConvertInfo, InitInfosWritesFiveLines) {
    CConvertInfoHelper helper(Project());
    ES_ProjVersion version{4, 2};
    EXPECT_TRUE(helper.InitInfos(version, "C:\\t.tmp", "70.01.00.00"));
    EXPECT_EQ(Content(), "<ORIG_VERSION_MIN>=2\n<ORIG_VERSION_MAJ>=4\n<INSTANCES>=1\n"
                         "<TMP_FILE>=C:\\t.tmp\n<ORIG_INT_VER>=70.01.00.00\n");
    // A write is a create followed by Synchronize(2), with no read first.
    EXPECT_EQ(Log(), (std::vector<std::string>{"CreateProjectStream", "Synchronize(2)"}));
}

TEST_F(ConvertInfo, InitInfosReplacesAnOldStream) {
    // The 600-byte line and the count 7 both vanish: the stream is replaced, and the count
    // restarts at 1.
    project->SetStreamContent(kStream, std::string(600, 'x') + "\n<INSTANCES>=7\n");
    CConvertInfoHelper helper(Project());
    ES_ProjVersion version{3, 0};
    EXPECT_TRUE(helper.InitInfos(version, "", "v"));
    EXPECT_EQ(Content(), Stream(1, 3, 0, "", "v"));
}

TEST_F(ConvertInfo, RoundTrip) {
    CConvertInfoHelper helper(Project());
    ES_ProjVersion written{0xFFFFFFFFu, 17};
    // An unsigned major of 0xFFFFFFFF and a path byte above 0x7F must survive the write and read
    // byte for byte.
    ASSERT_TRUE(helper.InitInfos(written, "/tmp/conv \xE4.tmp", "70.01.00.00"));
    // Cleared so the log below shows only what reading costs.
    project->Recorder().ResetCalls();

    ES_ProjVersion read{0, 0};
    Text tmp, internal;
    helper.GetInfos(read, &tmp.p, &internal.p);
    EXPECT_EQ(read.major, 0xFFFFFFFFu);
    EXPECT_EQ(read.minor, 17u);
    EXPECT_EQ(tmp.value(), "/tmp/conv \xE4.tmp");
    EXPECT_EQ(internal.value(), "70.01.00.00");
    EXPECT_EQ(Log(), (std::vector<std::string>{"Synchronize(2)", "OpenProjectStream"}));

    Text again;
    helper.GetTmpFileName(&again.p);
    EXPECT_EQ(again.value(), "/tmp/conv \xE4.tmp");
}

TEST_F(ConvertInfo, CountsInstancesWithoutBounds) {
    CConvertInfoHelper helper(Project());
    ES_ProjVersion version{4, 2};
    ASSERT_TRUE(helper.InitInfos(version, "t", "i"));
    project->Recorder().ResetCalls();
    // Increment rewrites the whole stream with the count going from 1 to 2.
    helper++;
    EXPECT_EQ(Content(), Stream(2, 4, 2, "t", "i"));
    // A read before, a write and its call with 2 after.
    EXPECT_EQ(Log(), (std::vector<std::string>{"Synchronize(2)", "OpenProjectStream",
                                               "CreateProjectStream", "Synchronize(2)"}));
    helper--;
    helper--;
    EXPECT_EQ(Content(), Stream(0, 4, 2, "t", "i"));
    helper--;
    // Decrement has no floor: 1, 0, then -1.
    EXPECT_EQ(Content(), Stream(-1, 4, 2, "t", "i"));

    project->SetStreamContent(kStream, Stream(INT_MAX, 4, 2, "t", "i"));
    helper++;
    // INT_MAX plus one wraps to INT_MIN.
    EXPECT_EQ(Content(), Stream(INT_MIN, 4, 2, "t", "i"));
}

TEST_F(ConvertInfo, CanReconvertProject) {
    const struct {
        const char* name;
        std::string stream;
        bool expected;
        std::optional<std::string> text;
        ULONG major;
    } cases[] = {
        {"count 0, major 3, no temporary file", Stream(0, 3, 1, "", "70.01.00.00"), true,
         "68.11.00.00", 3},
        {"count 0, major 3, temporary file", Stream(0, 3, 1, "C:\\t.tmp", "70.01.00.00"), true,
         "70.01.00.00", 3},
        {"major compared unsigned", Stream(0, 0xFFFFFFFFu, 1, "x", "70"), true, "70", 0xFFFFFFFFu},
        {"major 2", Stream(0, 2, 1, "", "70"), false, std::nullopt, 2},
        {"count 1", Stream(1, 3, 1, "", "70"), false, std::nullopt, 3},
        {"no count", "<ORIG_VERSION_MAJ>=5\n<TMP_FILE>=\n<ORIG_INT_VER>=7\n", false, std::nullopt,
         99},
    };
    CConvertInfoHelper helper(Project());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        project->SetStreamContent(kStream, c.stream);
        ES_ProjVersion version{99, 99};
        Text text;
        EXPECT_EQ(helper.CanReconvertProject(version, &text.p), c.expected);
        // A false answer leaves the out text null, yet major is still filled from the stream,
        // except where the count is missing.
        EXPECT_EQ(text.value(), c.text);
        EXPECT_EQ(version.major, c.major);
    }
    // Without an out pointer only the answer is given.
    project->SetStreamContent(kStream, Stream(0, 3, 1, "", "70"));
    ES_ProjVersion version{0, 0};
    EXPECT_TRUE(helper.CanReconvertProject(version, nullptr));
}

TEST_F(ConvertInfo, IsReconversionSupported) {
    // Needs no storage; the test compares major unsigned, so 0x80000000 and 0xFFFFFFFF are
    // supported too.
    CConvertInfoHelper helper(nullptr);
    for (ULONG major : {0u, 1u, 2u, 3u, 4u, 0x80000000u, 0xFFFFFFFFu}) {
        ES_ProjVersion version{major, 9};
        EXPECT_EQ(helper.IsReconversionSupported(version), major >= 3) << major;
    }
}

TEST_F(ConvertInfo, ReadsWhatAnotherWriterMayHaveWritten) {
    const struct {
        const char* name;
        std::string stream;
        ULONG major, minor;
        std::optional<std::string> tmp, internal;
    } cases[] = {
        {"keys in any order, comments, empty lines and other keys",
         "# written by hand\n\n<ORIG_INT_VER>=I\n<OTHER>=1\n<TMP_FILE>=T\n<ORIG_VERSION_MAJ>=6\n"
         "<ORIG_VERSION_MIN>=5\n<INSTANCES>=0\n",
         6, 5, "T", "I"},
        {"a key given twice takes its last value",
         "<TMP_FILE>=first\n<TMP_FILE>=second\n<ORIG_VERSION_MAJ>=1\n<ORIG_VERSION_MAJ>=2\n", 2, 77,
         "second", std::nullopt},
        {"numbers as the C library reads them",
         "<ORIG_VERSION_MAJ>=  +12abc\n<ORIG_VERSION_MIN>=x\n<INSTANCES>=-3\n", 12, 0, std::nullopt,
         std::nullopt},
        {"a negative version wraps", "<ORIG_VERSION_MAJ>=-1\n", 0xFFFFFFFFu, 77, std::nullopt,
         std::nullopt},
        {"a line longer than 255 characters ends the reading",
         "<ORIG_VERSION_MAJ>=3\n<TMP_FILE>=" + std::string(245, 'p') + "\n<ORIG_INT_VER>=lost\n", 3,
         77, std::nullopt, std::nullopt},
        {"the longest line that is read",
         "<TMP_FILE>=" + std::string(244, 'p') + "\n<ORIG_INT_VER>=kept\n", 77, 77,
         std::string(244, 'p'), "kept"},
        {"a last line without line feed is not read", "<ORIG_VERSION_MAJ>=8\n<TMP_FILE>=x", 8, 77,
         std::nullopt, std::nullopt},
        {"carriage returns belong to the value", "<TMP_FILE>=t\r\n", 77, 77, "t\r", std::nullopt},
        {"an empty stream", "", 77, 77, std::nullopt, std::nullopt},
        {"binary bytes", std::string("\0\xFF\n", 3) + "<ORIG_VERSION_MAJ>=4\n", 4, 77, std::nullopt,
         std::nullopt},
    };
    CConvertInfoHelper helper(Project());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        project->SetStreamContent(kStream, c.stream);
        // The sentinel 77 shows which fields were left untouched.
        ES_ProjVersion version{77, 77};
        Text tmp, internal;
        helper.GetInfos(version, &tmp.p, &internal.p);
        EXPECT_EQ(version.major, c.major);
        EXPECT_EQ(version.minor, c.minor);
        EXPECT_EQ(tmp.value(), c.tmp);
        EXPECT_EQ(internal.value(), c.internal);
    }
}

// Without INSTANCES the stream is still read, but increment, decrement and ResetTmpFileName write
// nothing, and reconversion is refused with a null text.
TEST_F(ConvertInfo, WithoutInstanceCountNothingIsRewritten) {
    const std::string stream = "<ORIG_VERSION_MAJ>=4\n<TMP_FILE>=t\n<ORIG_INT_VER>=i\n";
    project->SetStreamContent(kStream, stream);
    CConvertInfoHelper helper(Project());

    ES_ProjVersion version{0, 0};
    Text tmp, internal;
    helper.GetInfos(version, &tmp.p, &internal.p);
    EXPECT_EQ(version.major, 4u);
    EXPECT_EQ(tmp.value(), "t");
    EXPECT_EQ(internal.value(), "i");

    helper++;
    helper--;
    helper.ResetTmpFileName();
    EXPECT_EQ(Content(), stream);
    EXPECT_EQ(project->Recorder().Calls(Op::CreateProjectStream), 0);
    Text text;
    EXPECT_FALSE(helper.CanReconvertProject(version, &text.p));
    EXPECT_EQ(text.p, nullptr);
}

// An increment rewrites only when both the temporary path and the internal version are present.
TEST_F(ConvertInfo, IncreaseNeedsBothTexts) {
    CConvertInfoHelper helper(Project());
    for (const std::string stream :
         {"<INSTANCES>=1\n<TMP_FILE>=t\n", "<INSTANCES>=1\n<ORIG_INT_VER>=i\n"}) {
        project->SetStreamContent(kStream, stream);
        helper++;
        EXPECT_EQ(Content(), stream);
    }
}

TEST_F(ConvertInfo, ResetTmpFileName) {
    CConvertInfoHelper helper(Project());
    ES_ProjVersion version{5, 1};
    ASSERT_TRUE(helper.InitInfos(version, "C:\\t.tmp", "i"));
    helper.ResetTmpFileName();
    // Only the path is emptied; the count stays 1 and the versions stay as written.
    EXPECT_EQ(Content(), Stream(1, 5, 1, "", "i"));
}

// With a count, the temporary file is deleted and the stream is rewritten (create plus
// Synchronize) before RemoveElement.
TEST_F(ConvertInfo, RemoveStreamDeletesTheFileRewritesAndRemoves) {
    const auto dir = rztest::ScratchDir();
    const auto file = dir / "conversion.tmp";
    std::ofstream(file) << "temporary";
    CConvertInfoHelper helper(Project());
    ES_ProjVersion version{4, 2};
    ASSERT_TRUE(helper.InitInfos(version, file.c_str(), "i"));
    project->Recorder().ResetCalls();

    helper.RemoveStream();
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(project->HasStream(kStream));
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"Synchronize(2)", "OpenProjectStream",
                                        "CreateProjectStream", "Synchronize(2)", "RemoveElement"}));

    // Nothing left: removing again only asks the storage, which has none.
    project->Recorder().ResetCalls();
    // A second call finds no stream to read, so only the removal is asked.
    helper.RemoveStream();
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"Synchronize(2)", "OpenProjectStream", "RemoveElement"}));
}

// Without a count, the file is kept and nothing is rewritten, but the stream is still removed.
TEST_F(ConvertInfo, RemoveStreamWithoutInstanceCountOnlyRemoves) {
    const auto dir = rztest::ScratchDir();
    const auto file = dir / "kept.tmp";
    std::ofstream(file) << "temporary";
    project->SetStreamContent(kStream, "<TMP_FILE>=" + file.string() + "\n");
    CConvertInfoHelper helper(Project());
    helper.RemoveStream();
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(project->HasStream(kStream));
    EXPECT_EQ(project->Recorder().Calls(Op::CreateProjectStream), 0);
}

TEST_F(ConvertInfo, InitInfosRefusesWhatCouldNotBeReadBack) {
    CConvertInfoHelper helper(Project());
    ES_ProjVersion version{4, 2};
    // The same 256-byte limit applies to the version: "<ORIG_INT_VER>=" is 15 bytes, plus 240,
    // plus the line feed.
    const std::string longest(244, 'p'); // "<TMP_FILE>=" + 244 + "\n" = 256 bytes
    const std::string tooLong(245, 'p');
    const std::string longestVersion(240, 'v'); // "<ORIG_INT_VER>=" + 240 + "\n"
    const std::string tooLongVersion(241, 'v');
    const struct {
        const char* name;
        const char* tmp;
        const char* internal;
        bool written;
    } cases[] = {
        {"longest temporary path", longest.c_str(), "i", true},
        {"longest internal version", "", longestVersion.c_str(), true},
        {"temporary path one too long", tooLong.c_str(), "i", false},
        {"internal version one too long", "", tooLongVersion.c_str(), false},
        {"line feed in the path", "a\nb", "i", false},
        {"line feed in the version", "", "7\n0", false},
        {"no temporary path", nullptr, "i", false},
        {"no internal version", "t", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reseeded per case, so a refusal shows as "old" left unchanged.
        project->SetStreamContent(kStream, "old");
        EXPECT_EQ(helper.InitInfos(version, c.tmp, c.internal), c.written);
        if (!c.written) {
            EXPECT_EQ(Content(), "old");
            continue;
        }
        // What was written reads back whole, and counting works on it.
        helper++;
        ES_ProjVersion back{0, 0};
        Text tmp, internal;
        helper.GetInfos(back, &tmp.p, &internal.p);
        EXPECT_EQ(tmp.value(), c.tmp);
        EXPECT_EQ(internal.value(), c.internal);
        EXPECT_EQ(Content(), Stream(2, 4, 2, c.tmp, c.internal));
    }
}

TEST_F(ConvertInfo, WithoutStorageNothingHappens) {
    // Covers a null pointer and a project without storage alike. Every call does nothing, the
    // version keeps major 4, and the log stays empty.
    project->HideInterface(IID_IMC_ProjectStorage);
    for (IUnknown* given : {static_cast<IUnknown*>(nullptr), Project()}) {
        CConvertInfoHelper helper(given);
        ES_ProjVersion version{4, 2};
        EXPECT_FALSE(helper.InitInfos(version, "t", "i"));
        helper++;
        helper.ResetTmpFileName();
        helper.RemoveStream();
        Text tmp, internal;
        helper.GetInfos(version, &tmp.p, &internal.p);
        EXPECT_EQ(tmp.p, nullptr);
        EXPECT_EQ(version.major, 4u);
        EXPECT_FALSE(helper.CanReconvertProject(version, &internal.p));
    }
    EXPECT_TRUE(Log().empty());
}

TEST_F(ConvertInfo, StorageWithoutItsSideInterfaces) {
    // Without the sync and element interfaces, writing and counting still work, but removal is
    // impossible and no Synchronize is called.
    project->HideInterface(IID_IMC_StorageSync);
    project->HideInterface(IID_IMC_StorageElements);
    CConvertInfoHelper helper(Project());
    ES_ProjVersion version{4, 2};
    ASSERT_TRUE(helper.InitInfos(version, "t", "i"));
    helper++;
    EXPECT_EQ(Content(), Stream(2, 4, 2, "t", "i"));
    helper.RemoveStream();
    EXPECT_TRUE(project->HasStream(kStream)) << "no way to remove it";
    EXPECT_EQ(project->SyncCalls(2), 0);
}

TEST_F(ConvertInfo, FailedCreateStillSynchronizes) {
    // A refused create still ends with Synchronize(2) and leaves no stream.
    project->Recorder().FailOn(Op::CreateProjectStream, STG_E_ACCESSDENIED);
    CConvertInfoHelper helper(Project());
    ES_ProjVersion version{4, 2};
    helper.InitInfos(version, "t", "i");
    EXPECT_FALSE(project->HasStream(kStream));
    EXPECT_EQ(Log(), (std::vector<std::string>{"CreateProjectStream", "Synchronize(2)"}));
}

TEST_F(ConvertInfo, CopiesShareTheStorage) {
    // Each helper holding the project adds one reference. Copy and assignment make three,
    // self-assignment keeps three, and leaving the scope returns to the start.
    const ULONG refs = project->RefCount();
    {
        CConvertInfoHelper first(Project());
        EXPECT_EQ(project->RefCount(), refs + 1);
        CConvertInfoHelper second(first);
        CConvertInfoHelper third(nullptr);
        third = second;
        EXPECT_EQ(project->RefCount(), refs + 3);
        ES_ProjVersion version{4, 2};
        ASSERT_TRUE(first.InitInfos(version, "t", "i"));
        // All copies share one stream: the count 1 written by the first becomes 2 through the
        // third.
        third++;
        Text tmp, internal;
        second.GetInfos(version, &tmp.p, &internal.p);
        EXPECT_EQ(Content(), Stream(2, 4, 2, "t", "i"));
        CConvertInfoHelper& alias = third;
        third = alias;
        EXPECT_EQ(project->RefCount(), refs + 3);
    }
    EXPECT_EQ(project->RefCount(), refs);
}

TEST_F(ConvertInfo, ConversionInfoBit) {
    CConvertInfoHelper helper(nullptr); // the bit does not need the storage
    // Only bit 0x1 of flag word 3 is set and cleared (0x6 to 0x7 and back); word 2 keeps its 0x1.
    project->SetFlagBits(GUID_ProjectSettingsObject, 3, 0x6);
    project->SetFlagBits(GUID_ProjectSettingsObject, 2, 0x1);
    EXPECT_FALSE(helper.IsConversionInfoBitSet(Project()));
    helper.SetConversionInfoBit(Project(), true);
    EXPECT_EQ(project->FlagBits(GUID_ProjectSettingsObject, 3), 0x7u);
    EXPECT_TRUE(helper.IsConversionInfoBitSet(Project()));
    helper.SetConversionInfoBit(Project(), false);
    EXPECT_EQ(project->FlagBits(GUID_ProjectSettingsObject, 3), 0x6u);
    EXPECT_EQ(project->FlagBits(GUID_ProjectSettingsObject, 2), 0x1u);
    EXPECT_FALSE(helper.IsConversionInfoBitSet(Project()));

    helper.SetConversionInfoBit(Project(), true);
    project->Recorder().FailOn(Op::GetFlagBits, S_OK, 5);
    EXPECT_FALSE(helper.IsConversionInfoBitSet(Project()));
    // A failing read answers false once; the next call sees the set bit again.
    project->Recorder().FailOn(Op::GetFlagBits, E_FAIL, 0);
    EXPECT_FALSE(helper.IsConversionInfoBitSet(Project()));
    EXPECT_TRUE(helper.IsConversionInfoBitSet(Project()));
    EXPECT_FALSE(helper.IsConversionInfoBitSet(nullptr));
    helper.SetConversionInfoBit(nullptr, false);
    // Without the flags interface, reading answers false and clearing leaves 0x7 untouched.
    project->HideInterface(IID_IMC_ObjectFlags);
    EXPECT_FALSE(helper.IsConversionInfoBitSet(Project()));
    helper.SetConversionInfoBit(Project(), false);
    EXPECT_EQ(project->FlagBits(GUID_ProjectSettingsObject, 3), 0x7u);
}

} // namespace
