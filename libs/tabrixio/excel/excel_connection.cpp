/*
 * Connecting and opening a workbook do nothing except raise error 1601 with the argument "Excel".
 */
#include "libs/tabrixio/excel/excel_connection.h"

#include "libs/tabrixio/framework/io_error_state.h"

namespace tabrix::io {

void XLComConnection::Connect(bool, int) { raise(1601, "Excel"); }

bool XLComConnection::OpenWorkbook(const std::string&, bool, bool, bool, bool, int) { raise(1601, "Excel"); }

}  // namespace tabrix::io
