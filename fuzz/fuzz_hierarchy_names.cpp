// The hierarchy name rules on any name: the father is derived in bounded
// time and length, also for brackets that never close; grid and structured
// names keep their simple shapes; the relations between two symbols never
// contradict each other.
#include "CSymbol.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

class Node : public CSymbol {
public:
    using CSymbol::MakeGridName;
    using CSymbol::MakeStructuredName;
    using CSymbol::setFather;

    void Place(std::string_view name, const char* object) {
        Set_BasisESName(CString(name));
        setFather();
        Set_GridName(MakeGridName(Get_BasisESName()));
        Set_StrukturierterName(Get_Vater().IsEmpty() ? Get_BasisESName()
                                                     : Get_Vater() + "." + Get_GridName());
        SetObjectID(object);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Two names, split at the first zero byte.
    const std::size_t split = input.find('\0');
    const std::string_view first = input.substr(0, split);
    const std::string_view second =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    Node a;
    a.Place(first, "{A}");
    const std::size_t n = first.size();
    if (static_cast<std::size_t>(a.Get_Vater().GetLength()) > 2 * n + 1)
        std::abort();

    const CString name(first);
    const CString grid = a.MakeGridName(name);
    if (!name.view().ends_with(grid.view()))
        std::abort();
    const CString structured = a.MakeStructuredName(name);
    const bool bracket = first.find('[') != std::string_view::npos;
    if (static_cast<std::size_t>(structured.GetLength()) != n + (bracket ? 1 : 0))
        std::abort();

    Node b;
    b.Place(second, "{A}");
    // A node is never both parent and descendant of another, and a process
    // image takes no part.
    if (a.IsParent(b) && a.IsNachkomme(b))
        std::abort();
    if (first.starts_with("%") &&
        (a.IsChild() || a.IsBrother(b) || a.IsParent(b) || a.IsNachkomme(b) || b.IsParent(a)))
        std::abort();
    if (a.IsBrother(b) != b.IsBrother(a))
        std::abort();
    return 0;
}
