// The expression engine's public interface: include this one header.
#pragma once

#include "engine/Errors.h"
#include "engine/JExpress.h"
#include "engine/JExpressBuilder.h"
#include "engine/NumberFormat.h"
#include "engine/SymbolTables.h"
