#pragma once
// What the statistics-package fuzz entries share: any bytes written to a scratch file and opened
// as a dataset must give the tables and rows or a db_exception, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "libs/tabrixio/framework/dataset.h"

namespace tabrix::io::fuzz {

// Writes the bytes to a scratch file private to this process and returns its name.
std::string stats_scratch_file(const char* extension, const uint8_t* data, size_t size);
// Opens every table of the dataset and reads a bounded number of its rows.
void walk_dataset(Dataset& dataset);

}  // namespace tabrix::io::fuzz
