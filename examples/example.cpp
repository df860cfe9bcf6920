// Uses the installed library the way a host module would: builds a message
// text with its identifier and checks a sequence of HRESULT steps.
#include <ridorezo6.h>

#include <cstdio>

int main() {
    CString text("Fehler beim Schreiben");
    AppendMSGID(text, "MSG", 12);
    if (text != "Fehler beim Schreiben (MSG:12)") {
        std::printf("unexpected text: %s\n", static_cast<const char*>(text));
        return 1;
    }

    cEKMRESULT check{};
    check.functionName = "example";
    check.contextText = "first step";
    check = S_OK;
    check.contextText = "second step";
    HRESULT second = (check = E_OUTOFMEMORY);
    if (second != E_FAIL || check.overall != E_FAIL) {
        std::printf("unexpected result checker state\n");
        return 1;
    }
    // A symbol written as a result-string record and read back.
    CSymbol::Set_SYMBOLTYP_INT("INT");
    CSymbol symbol;
    symbol.Set_BasisESName("M1");
    symbol.Set_Typ("INT");
    CString record;
    symbol.Add(record);
    if (record != "\vM1\v\v\v\vINT\v\v\v\v\vSimple\vNEIN\v\v\v\v\v\v\v\vINT\v\v\v\v1\v\vJA"
                  "\v\v\v\v0\v0\v\v\r") {
        std::printf("unexpected record\n");
        return 1;
    }
    CSymbol copy;
    int pos = 0;
    copy.Read(record, pos);
    if (copy.Get_BasisESName() != "M1" || copy.Get_Typ() != "INT") {
        std::printf("record did not read back\n");
        return 1;
    }

    std::printf("%s\nridorezo6 example: ok\n", static_cast<const char*>(text));
    return 0;
}
