/*
 * Ties numeric format codes to functions that take an open_request and return an owning pointer to
 * a new Dataset. A dataset is built when such a function is called, not when it is registered.
 */
#include "libs/tabrixio/stats/stat_formats.h"

#include "libs/tabrixio/framework/dataset_factory.h"
#include "libs/tabrixio/stats/sas_oledb_set.h"
#include "libs/tabrixio/stats/sas_program_file.h"
#include "libs/tabrixio/stats/sasport_file.h"
#include "libs/tabrixio/stats/spss_file.h"
#include "libs/tabrixio/stats/spssport_file.h"
#include "libs/tabrixio/stats/stata_format.h"

namespace tabrix::io {

void register_statistics_formats() {
  // Stata is registered through a named function; the other codes use small lambdas around a
  // constructor.
  register_dataset_constructor(100, open_stata_dataset);
  register_dataset_constructor(101, [](const open_request& r) -> std::unique_ptr<Dataset> {
    return std::make_unique<SpssFile>(r.name, r.disposition, r.mode);
  });
  // The code must match what spssport_file::get_format returns, 102. Here r.disposition becomes
  // the create_mode argument and r.mode becomes writable.
  register_dataset_constructor(102, [](const open_request& r) -> std::unique_ptr<Dataset> {
    return std::make_unique<spssport_file>(r.name, r.disposition, r.mode);
  });
  register_dataset_constructor(103, [](const open_request& r) -> std::unique_ptr<Dataset> {
    return std::make_unique<sasport_file>(r.name, r.disposition, r.mode);
  });
  register_dataset_constructor(116, [](const open_request& r) -> std::unique_ptr<Dataset> {
    return std::make_unique<sas_program_file>(r.name, r.disposition, r.mode);
  });
  register_dataset_constructor(122, [](const open_request& r) -> std::unique_ptr<Dataset> {
    return std::make_unique<SASOleDbSet>(r.name, r.disposition, r.mode);
  });
}

}  // namespace tabrix::io
