// parameter_descriptor.h - one row of a parameter table: a parameter's name,
// the field that holds its value and how the value is stored there.
//
// The general mechanism behind the fog's own table (fog_params.cpp, which
// keeps that table to itself): the text operations (parameter_values.h,
// parameter_list.h) read and write any field a row designates.
#pragma once

#include <cstdint>

// Type codes of ParameterDescriptor::type: how a parameter's value is stored.
enum : int32_t {
  PARAM_INT32 = 1,     // int32
  PARAM_UINT32 = 2,    // uint32
  PARAM_FLOAT = 3,     // float
  PARAM_DOUBLE = 4,    // double
  PARAM_NAME20 = 5,    // 20 bytes of text
  PARAM_DOUBLE3 = 6,   // three doubles
  PARAM_TEXT = 7,      // `size` bytes of text
  PARAM_INT64 = 8,     // int64
  PARAM_UINT64 = 9,    // uint64
  PARAM_ARRAY = 0x8000 // or-ed in: an array of elements of the base type
};

// One row of a parameter table.
struct ParameterDescriptor {
  const char *name; // all lower case; null ends the table
  void *value;      // the field that holds the value
  int32_t type;     // a type code, possibly with PARAM_ARRAY
  int32_t size;     // PARAM_TEXT only: bytes of the field, terminator included; else 0
  int32_t *count;   // arrays only: where the element count is kept; else null
};
