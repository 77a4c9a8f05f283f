// Every kind's table of items, so that the frame can expand the host's kind table over them.
#pragma once

#include "module/commands/command_table.h"
#include "module/methods/method_table.h"
#include "module/presentation/presentation_tables.h"
#include "module/relations/relation_tables.h"
#include "module/variables/variable_table.h"
