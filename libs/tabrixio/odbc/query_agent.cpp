#include "libs/tabrixio/odbc/query_agent.h"

#include "libs/tabrixio/framework/io_error_state.h"

namespace tabrix::io {

std::string ms_query_path() { return std::string(); }

bool ms_query_installed() { return !ms_query_path().empty(); }

int run_ms_query(std::string&, std::string&, const std::string&) {
  // Without the program there is no conversation to run.
  if (!ms_query_installed()) raise(1600, "Microsoft Query");
  return 1;
}

}  // namespace tabrix::io
