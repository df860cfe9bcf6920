// The hierarchy of structured variables. A structured variable is shown as
// one record per element, and the records are linked by names alone:
// BasisESName is the server's access path ("s.a[1].b"), Vater the
// structured name of the enclosing node ("s.a.a[1]": the node of an array
// element is named by the array's name and the index), StrukturierterName
// the node's own structured name. Names beginning with "%" are
// process-image addresses and take no part in the hierarchy.
#include "CSymbol.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

bool IsProcessImageName(const CString& name) {
    return !name.IsEmpty() && name[0] == '%';
}

bool IsWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

CString CSymbol::MakeGridName(CString name) {
    int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Mid(dot + 1);
}

CString CSymbol::MakeStructuredName(CString name) {
    int bracket = name.ReverseFind('[');
    if (bracket >= 0)
        name.Insert(bracket, '.');
    return name;
}

// Vater is built from the part of the name before its last separator ("."
// or "["), node by node: a member name is taken with its ".", an indexed
// name "a[i]" becomes the array's node "a" followed by the element's node
// "a[i]" ("a.a[i]").
//
// A "[" that is never closed cannot name an element node. The text from that
// "[" to the last separator is then taken as it stands, and the derivation
// ends there: "a[1.b" gives "a.a[1", "s.t[x.y[2]" gives "s.t.t[x.y". So
// every name has a father, found in time linear in its length.
void CSymbol::setFather() {
    std::string_view name = BasisESName.view();
    const std::size_t lastBracket = name.rfind('[');
    const std::size_t lastDot = name.rfind('.');
    if (lastBracket == std::string_view::npos && lastDot == std::string_view::npos) {
        Vater.Empty();
        return;
    }
    std::size_t end = lastBracket == std::string_view::npos ? lastDot
                      : lastDot == std::string_view::npos   ? lastBracket
                                                            : std::max(lastBracket, lastDot);
    std::string_view rest = name.substr(0, end);
    while (!rest.empty() && IsWhiteSpace(rest.back()))
        rest.remove_suffix(1);

    std::string father;
    while (!rest.empty()) {
        std::size_t at = rest.find_first_of(".[");
        if (at != std::string_view::npos && rest[at] == '.') {
            father.append(rest.substr(0, at + 1));
            rest.remove_prefix(at + 1);
        }
        at = rest.find_first_of(".[");
        if (at == std::string_view::npos) {
            father.append(rest);
            break;
        }
        if (rest[at] == '.')
            continue;
        // An indexed name: the array's node, then the element's node.
        std::string_view array = rest.substr(0, at);
        father.append(array);
        father.push_back('.');
        father.append(array);
        rest.remove_prefix(at);
        std::size_t close = rest.find(']');
        if (close == std::string_view::npos) {
            father.append(rest); // never closed: taken as it stands
            break;
        }
        father.append(rest.substr(0, close + 1));
        rest.remove_prefix(close + 1);
        if (!rest.empty() && rest.front() == '.') {
            father.push_back('.');
            rest.remove_prefix(1);
        }
    }
    Vater = CString(std::move(father));
}

int CSymbol::IsChild() const {
    if (IsProcessImageName(BasisESName))
        return 0;
    return Vater.IsEmpty() ? 0 : 1;
}

int CSymbol::IsExpanded() const {
    return Expanded == "JA" ? 1 : 0;
}

int CSymbol::IsBrother(const CSymbol& other) const {
    if (IsProcessImageName(BasisESName) || IsProcessImageName(other.BasisESName) || Vater.IsEmpty())
        return 0;
    return (Vater == other.Vater && ObjektID == other.ObjektID) ? 1 : 0;
}

int CSymbol::IsParent(const CSymbol& other) const {
    if (IsProcessImageName(BasisESName) || IsProcessImageName(other.BasisESName))
        return 0;
    return (StrukturierterName == other.Vater && ObjektID == other.ObjektID) ? 1 : 0;
}

int CSymbol::IsNachkomme(const CSymbol& other) const {
    if (IsProcessImageName(BasisESName) || IsProcessImageName(other.BasisESName) ||
        Vater.IsEmpty() || ObjektID != other.ObjektID)
        return 0;
    if (StrukturierterName == other.StrukturierterName)
        return 0;
    std::string_view father = Vater.view();
    std::string_view ancestor = other.StrukturierterName.view();
    if (father.substr(0, ancestor.size()) != ancestor)
        return 0;
    return (father.size() == ancestor.size() || father[ancestor.size()] == '.') ? 1 : 0;
}
