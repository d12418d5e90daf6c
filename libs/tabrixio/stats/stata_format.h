#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "libs/tabrixio/framework/dataset_factory.h"

namespace tabrix::io {

// 0 for an empty file, else the release byte of the binary layout or the release of a tagged
// file (1500 when the file is neither).
int32_t stata_release_of(const std::string& name);
std::unique_ptr<Dataset> open_stata_dataset(const open_request& request);

}  // namespace tabrix::io
