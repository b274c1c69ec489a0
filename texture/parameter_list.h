// parameter_list.h - a host string list of parameter lines read into, and
// written from, the fields of a parameter table.
//
// One member per parameter: the name, one white-space character and the
// value text (parameter_values.h gives the forms). The fog's own table stays
// in fog_params.cpp; these operations take any table.
#pragma once

#include "cad_host.h"
#include "parameter_descriptor.h"

// When `memberText` starts with `name` (ASCII letters compared without case)
// followed by one white-space character, the value text after that
// character; else null. Each compared upper-case letter of the member is
// lower-cased in place first.
char *matchParameterName(char *memberText, const char *name) noexcept;

// For each row of `table` (ending at a null name), walks the list's members
// from last to first and reads each member that names the row into the row's
// field. A member the host cannot hand over is skipped.
void parseParameterList(XelStringList list, const ParameterDescriptor *table) noexcept;

// Appends one member per row of `table` to the list, each its row's line.
// Stops when a line cannot be allocated; returns false then.
bool appendParameterLines(XelStringList list, const ParameterDescriptor *table) noexcept;
