// ridorezo6: every public header of the library.
#pragma once

#include "AppendMSGID.h"
#include "CLineLexer.h"
#include "CSymbol.h"
#include "ESTypes.h"
#include "IEKMSymboldatenserver.h"
#include "ITypeInfoComponent.h"
#include "cEKMRESULT.h"
#include "ekmtrace.h"
#include "wFunctionsStream.h"
#include "wFunctionsVariant.h"
#include "wFunctionsXX.h"
