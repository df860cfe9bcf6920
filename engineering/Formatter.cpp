// The call text of a POE for drag and drop into structured-text source.
#include "wFormatter.h"

#include "winplat/com.h"

#include <string>
#include <string_view>

namespace {

// Frees the parameter list the host handed out, on every exit.
class ParameterList {
public:
    ParameterList() = default;
    ParameterList(const ParameterList&) = delete;
    ParameterList& operator=(const ParameterList&) = delete;
    // Frees each entry's three strings before the array, so the count must never exceed the
    // entries the host allocated.
    ~ParameterList() {
        if (params) {
            for (ULONG i = 0; i < count; ++i) {
                CoTaskMemFree(params[i].paramName);
                CoTaskMemFree(params[i].typeName);
                CoTaskMemFree(params[i].initialValue);
            }
        }
        // Outside the check because CoTaskMemFree does nothing for a null pointer.
        CoTaskMemFree(params);
    }

    ULONG count = 0;
    S_POEParameter* params = nullptr;
};

std::string_view Text(const char* s) {
    return s ? std::string_view(s) : std::string_view();
}

constexpr const char* kLineBreak = "\r\n";

} // namespace

namespace wFormatter {

HRESULT FormatPOEForDragDrop(IMC_POEInterface* poe, ULONG flags, CString name, CString& text) {
    if (!poe)
        return E_POINTER;
    if (name.IsEmpty())
        return E_INVALIDARG;
    text.Empty();

    ParameterList list;
    // Starts nonzero, so a call that never writes it is still rejected below.
    ULONG ret = 0xFFFF;
    const HRESULT hr = poe->GetPOEParameters(name, &list.count, &list.params, &ret);
    if (FAILED(hr)) {
        // Out values of a failed call are not the host's to hand over.
        list.count = 0;
        list.params = nullptr;
        return E_FAIL;
    }
    // A nonzero count with no array is refused before any entry is indexed.
    if (ret != 0 || (list.count > 0 && !list.params))
        return E_FAIL;
    // At least one of the two drag modes must be requested.
    if ((flags & (POE_DRAG_ASSIGN_RESULT | POE_DRAG_CALL)) == 0)
        return E_FAIL;

    const std::string_view poeName = name.view();
    // Signed, so n - 1 is -1 for an empty list and the comparisons below do not wrap.
    const long long n = list.count;
    std::string out(poeName);
    out += '(';
    std::string indentation = "\t";
    long long remaining = n;
    bool first = true;
    // Whether the text ends inside a "//" comment.
    bool endsInComment = false;

    for (long long i = 0; i < n; ++i) {
        const S_POEParameter& param = list.params[i];
        const std::string_view paramName = Text(param.paramName);
        const std::string_view typeName = Text(param.typeName);

        // Only with the assign flag: an output whose name is the POE's own, or empty, is the
        // return value.
        const bool isReturnValue = (flags & POE_DRAG_ASSIGN_RESULT) &&
                                   param.kind == POE_PARAM_OUTPUT &&
                                   (paramName == poeName || paramName.empty());
        if (isReturnValue) {
            --remaining;
            indentation += '\t';
            // The prefix is "myRet" plus the type, so type INT puts "myRetINT := " in front of the
            // name; VOID writes no assignment.
            std::string assignment = "myRet";
            assignment += typeName;
            if (assignment != "myRetVOID") {
                assignment += n > 1 ? " :=\r\n\t" : " := ";
                out.insert(0, assignment);
            }
            continue;
        }

        // The first listed parameter after '(' starts its own indented line, unless it is the last
        // entry.
        if (!out.empty() && out.back() == '(' && i < n - 1) {
            out += kLineBreak;
            out += indentation;
        }

        std::string entry = first ? "" : ",";
        first = false;
        // An unnamed parameter is shown by its type name.
        entry += paramName.empty() ? typeName : paramName;
        const std::string_view initialValue = Text(param.initialValue);
        bool comment = true;
        // Outputs and inputs with an initial value are commented out, for example "// a => ", so
        // only inputs without a default are left to fill in.
        if (param.kind == POE_PARAM_OUTPUT) {
            entry.insert(0, "// ");
            entry += " => ";
        } else if (!initialValue.empty()) {
            entry.insert(0, "// ");
            entry += " := ";
            entry += initialValue;
        } else {
            entry += " := ";
            comment = false;
        }
        out += entry;
        endsInComment = comment;

        if (i < n - 1) {
            out += kLineBreak;
            out += indentation;
            endsInComment = false;
        }
    }

    // The return value is not counted here: with more than one other parameter the parenthesis
    // closes on its own line.
    if (remaining > 1) {
        out += "\r\n);";
    } else {
        // A comment runs to the end of its line: the closing parenthesis
        // after a commented last parameter needs a line of its own.
        if (endsInComment)
            out += kLineBreak;
        out += ");";
    }
    text = CString(std::move(out));
    return S_OK;
}

} // namespace wFormatter
