#pragma once
// Builds the dataset of a format code. Each format registers its constructor (and, where it can
// be recognised from content, a probe) under its code, so the factory needs no header of theirs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "libs/tabrixio/framework/dataset.h"

namespace tabrix::io {

struct open_request {
  int32_t code = -1;
  std::string name;
  int32_t disposition = 0;  // 0 open, 1 create new, 2 open or create, 3 create or truncate
  int32_t mode = 0;         // 0 read only, 1 read and write
  std::string text1, text2, text3;
  int32_t int9 = 0, int10 = 0;
  void* window = nullptr;
  int32_t flag12 = 0, int13 = 0, flag14 = 0, int15 = 0;
};

using dataset_constructor = std::function<std::unique_ptr<Dataset>(const open_request&)>;
using format_probe = std::function<bool(const std::string& name)>;
// Answers the format code a data source (clipboard, data object) offers, or -1.
using data_source_identifier = std::function<int32_t(const std::string& name)>;

void register_dataset_constructor(int32_t code, dataset_constructor constructor);
void register_format_probe(int32_t code, format_probe probe);
void register_data_source_identifier(data_source_identifier identifier);

bool probe_format(int32_t code, const std::string& name);
int32_t identify_data_source(const std::string& name);

// Opens or creates the dataset; raises the format's errors.
std::unique_ptr<Dataset> dataset_open(open_request request);
void delete_dataset(int32_t code, const std::string& name);

}  // namespace tabrix::io
