#pragma once
#include <string>

// The families of built-in matrix-language functions. Each registers its ids with the function
// dispatch; register_matrix_function_families does all of them once.
void register_matrix_function_families();

void register_statistics_functions();   // whole-object, column and scalar matrix statistics
void register_numeric_functions();      // element-wise numeric, comparison and random functions
void register_routing_functions();      // distribution names routed by argument count
void register_linear_algebra_functions();  // inverse and transpose
void register_running_functions();      // running totals, demeaning, detrending, trends
void register_covariance_functions();   // covariance, correlation and comparison positions
void register_ordering_functions();     // sorts, ranks, standardising, eigen and other transforms
void register_placement_functions();    // placement, extraction, reshaping and products
void register_decomposition_functions(); // solve, pseudo-inverse, quadratic forms, inner products
void register_factorisation_functions(); // SVD, LU, QR, sweeps and the regression table
void register_polynomial_functions();   // polynomial roots
void register_conversion_functions();   // series and groups to matrices, sym forms, table cells
void register_scaling_functions();      // row and column scaling, increments and rank reorderings
void register_selection_functions();    // positions in a range and groups of identical rows
void register_financial_functions();    // annuity rate, values, payment and periods
void register_date_functions();         // date arithmetic, parts, texts, the clock and time zones
void register_text_search_functions();  // text search, lists, range tests, environment, extreme positions
void register_string_functions();       // element-wise text and word-list functions, name tests
void register_environment_functions();  // version, process, current page, pages and sample
void register_shape_functions();        // triangles and concatenation
void register_multivariate_functions();  // multivariate normal and Wishart draws and densities
void register_accuracy_functions();     // relative difference norm and forecast accuracy
void register_creation_functions();     // filled, patterned, random and sequence matrices
void register_program_option_functions();  // the option words a program was run with
void register_listing_functions();      // names of objects, files and folders, words of a file

// What the program knows of itself for @BUILDDATE and the path and setting functions; the
// application installs its answers (a missing one: this library's build date, empty folders,
// mode 0).
struct ProgramFacts {
  const char* (*buildDate)() = nullptr;  // as compilers write it: "Mon dd yyyy"
  std::string (*programFolder)() = nullptr;
  std::string (*tempFolder)() = nullptr;
  int (*paneAndTabMode)() = nullptr;
};
void set_program_facts(const ProgramFacts& facts);
const ProgramFacts& program_facts();
