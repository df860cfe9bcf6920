// The conversion-info stream on any content: every read of
// CConvertInfoHelper, and a count increment whose result must read back.
// The stream's temporary file is never deleted here: RemoveStream would
// delete whatever path the input names.
#include "CConvertInfoHelper.h"

#include "IMC_Project.h"
#include "refproject/refproject.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kStream = "wr9t_converter_infos";

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// One GetInfos; the version starts at `sentinel` so that the fields not
// read can be told.
struct Read {
    Read(CConvertInfoHelper& helper, ULONG sentinel) : version{sentinel, sentinel} {
        helper.GetInfos(version, &tmp, &internal);
    }
    ~Read() {
        delete[] tmp;
        delete[] internal;
    }
    ES_ProjVersion version;
    char* tmp = nullptr;
    char* internal = nullptr;
};

bool Same(const char* a, const char* b) {
    return (!a && !b) || (a && b && std::strcmp(a, b) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto project = refproject::RefProject::Create();
    project->SetStreamContent(kStream, std::string(reinterpret_cast<const char*>(data), size));
    CConvertInfoHelper helper(static_cast<IMC_Project*>(project.Get()));

    const Read before(helper, 0xAAAAAAAA);
    const Read probe(helper, 0x55555555);
    const bool majorRead = before.version.major == probe.version.major;
    const bool minorRead = before.version.minor == probe.version.minor;

    char* name = nullptr;
    helper.GetTmpFileName(&name);
    Check(Same(name, before.tmp));
    delete[] name;

    ES_ProjVersion version{0, 0};
    char* internal = nullptr;
    helper.CanReconvertProject(version, &internal);
    delete[] internal;

    const std::string original = project->StreamContent(kStream).value_or("");
    helper++;
    const std::string after = project->StreamContent(kStream).value_or("");
    if (after != original) {
        // Rewritten: the facts read back as they were (a version field
        // that was not there is written as 0), and counting goes on.
        const Read back(helper, 0xAAAAAAAA);
        Check(Same(back.tmp, before.tmp) && Same(back.internal, before.internal));
        Check(back.version.major == (majorRead ? before.version.major : 0));
        Check(back.version.minor == (minorRead ? before.version.minor : 0));
        helper--;
        Check(project->StreamContent(kStream).value_or("") != after);
    }
    helper.ResetTmpFileName();
    return 0;
}
